#pragma once
// The pictures the filter hands the effect and gets back, as OBS textures: the
// filter's target rendered premultiplied into an OBS render target, redrawn
// byte for byte (no sRGB decoding or encoding) into a plain RGBA8 input, since
// OBS's RGBA targets are sRGB storage that a shader would decode on read while
// the effect expects the bytes; and the RGBA8 output the effect draws into.
// Rebuilt only when the size changes.
#include <graphics/graphics.h>
#include <obs.h>


class SourceCapture {
public:
    // Renders the filter's target at cx x cy into Input(); false when OBS could not.
    bool Capture(obs_source_t* filter, uint32_t cx, uint32_t cy);
    gs_texture_t* Input() const { return gs_texrender_get_texture(input_); }
    gs_texture_t* Output() const { return output_; }
    // Draws Output() as the filter's picture, premultiplied.
    void DrawOutput() const;
    // Frees the textures; needs the graphics context.
    void Release();

private:
    bool Ensure(uint32_t cx, uint32_t cy);

    gs_texrender_t* render_ = nullptr;
    gs_texrender_t* input_ = nullptr;
    gs_texture_t* output_ = nullptr;
    uint32_t cx_ = 0, cy_ = 0;
};

// The GL texture name behind an OBS texture (OBS on OpenGL).
unsigned GLName(gs_texture_t* texture);
