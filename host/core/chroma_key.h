#pragma once
// Keying the host's own input on the GPU, as a streamer keys a camera in front
// of a green cloth: the effect grows its strands from the picture's alpha, so
// an opaque frame needs its backdrop taken out before the effect sees it.
// The two knobs mean what OBS's Chroma Key filter means by them, in its units,
// so a value tuned there works here.
#include <memory>
#include <string>

#include "host/core/host_gl.h"

struct ChromaKey {
    float color[3] = {0.0f, 1.0f, 0.0f};
    // 1 to 1000: how far from the key colour (in hue and saturation, not
    // brightness) a pixel may be and still be taken out.
    float similarity = 400.0f;
    // 1 to 1000: how far beyond that the edge fades from clear to opaque.
    float smoothness = 80.0f;
};

// The knobs' range, as OBS gives it.
constexpr float kKeyKnobMin = 1.0f;
constexpr float kKeyKnobMax = 1000.0f;

// "green", "blue" or "#rrggbb" into key.color; "auto" (see IsAutoKey) leaves
// it for the picture to give. False with a message otherwise.
bool ParseKeyColor(const std::string& text, ChromaKey& key, std::string* error);
// --key auto: the colour (and, unless given, the similarity) comes from the
// first frame's border (key_pick.h).
bool IsAutoKey(const std::string& text);

// A colour without its brightness, where the key measures its distances
// (BT.709 Cb and Cr in video range, as OBS); a distance of 1 is 1000 in the
// knobs' units. Grey is (0, 0).
void KeyChroma(const float rgb[3], float chroma[2]);

// A small GL pass: the uploaded input in, a keyed premultiplied copy out.
// A plain record: Create and Release on the context's thread.
class ChromaKeyPass {
public:
    ChromaKeyPass();
    ~ChromaKeyPass();
    // Builds the program on the current context; lookup finds GL functions by name.
    bool Create(const ChromaKey& key, void* (*lookup)(const char* name), const hostgl::Api& gl,
                std::string* error);
    void Release();
    bool ready() const { return program_ != 0; }
    // The framebuffer holding the last Apply's picture; 0 before the first.
    unsigned framebuffer() const { return framebuffer_; }

    // Draws source (width × height, premultiplied) keyed into the pass's own
    // texture of that size, and returns it. Leaves no program, vertex array,
    // texture or framebuffer bound, and blending as it found it.
    unsigned Apply(unsigned source, int width, int height);

private:
    struct Functions;
    const hostgl::Api* gl_ = nullptr;
    std::unique_ptr<Functions> fn_;
    unsigned program_ = 0;
    unsigned vertexArray_ = 0;
    unsigned texture_ = 0;
    unsigned framebuffer_ = 0;
    int width_ = 0;
    int height_ = 0;
};
