#pragma once
// The GL state OBS relies on across a filter, captured before the effect runs
// and put back after it. OBS's GL back end remembers what it bound (framebuffer,
// program, textures, samplers, blend) and does not bind again what it believes
// is bound, so anything left changed would corrupt the next draws of the scene.
#include "host/core/host_gl.h"

// Calls the host table lacks, found once per process.
struct ExtraGL {
    void(HOSTGL_APIENTRY* BlendFuncSeparate)(hostgl::Enum, hostgl::Enum, hostgl::Enum,
                                             hostgl::Enum) = nullptr;
    void(HOSTGL_APIENTRY* BlendEquationSeparate)(hostgl::Enum, hostgl::Enum) = nullptr;
};
// Null when a call is missing.
const ExtraGL* ExtraCalls(void* (*lookup)(const char*));

struct GLStateSnapshot {
    static constexpr int kUnits = 8;  // the units an effect may bind

    int drawFramebuffer = 0, readFramebuffer = 0;
    int viewport[4] = {0, 0, 0, 0};
    int scissorBox[4] = {0, 0, 0, 0};
    bool scissor = false, blend = false, srgb = false;
    bool depth = false, stencil = false, cull = false;
    int blendSrcRgb = 0, blendDstRgb = 0, blendSrcAlpha = 0, blendDstAlpha = 0;
    int blendEquationRgb = 0, blendEquationAlpha = 0;
    hostgl::Boolean colourMask[4] = {1, 1, 1, 1};
    int program = 0, vertexArray = 0, arrayBuffer = 0;
    int activeTexture = 0;
    int textures[kUnits] = {};
    int samplers[kUnits] = {};
    int packAlignment = 4, unpackAlignment = 4;
    int packBuffer = 0, unpackBuffer = 0;  // OBS streams uploads through these
};

GLStateSnapshot CaptureGLState(const hostgl::Api& gl);
// The state an FFGL effect may assume on entry (the protocol's defaults), with
// the framebuffer and viewport given: OBS's own need not match it.
void ApplyFFGLDefaults(const hostgl::Api& gl, const ExtraGL& extra, unsigned framebuffer,
                       int width, int height);
void RestoreGLState(const hostgl::Api& gl, const ExtraGL& extra, const GLStateSnapshot& state);
