#pragma once
// The GL state a host hands an FFGL effect and must find again afterwards:
// captured before the effect runs and restored after it by a host on a
// context another program owns (OBS remembers what it bound and never binds
// again what it believes is bound), and compared with what the effect left
// by the validator. One table in gl_state.cpp says, field by field, how each
// is read, put back and named; capture, restore and compare all walk it.
#include <string>
#include <vector>

#include "host/core/host_gl.h"

struct GLState {
    static constexpr int kUnits = 8;  // the texture units an effect may bind

    int drawFramebuffer = 0, readFramebuffer = 0;
    int viewport[4] = {0, 0, 0, 0};
    int scissor = 0;
    int scissorBox[4] = {0, 0, 0, 0};
    int blend = 0;
    int blendEquation[2] = {0, 0};     // rgb, alpha
    int blendFunction[4] = {0, 0, 0, 0};  // src rgb, dst rgb, src alpha, dst alpha
    int depth = 0, stencil = 0, cull = 0;
    int colourMask[4] = {1, 1, 1, 1};
    int packAlignment = 4, unpackAlignment = 4;
    int packBuffer = 0, unpackBuffer = 0;  // OBS streams uploads through these
    int srgb = 0;
    int program = 0, vertexArray = 0, arrayBuffer = 0;
    int activeTexture = 0;
    int textures[kUnits] = {};
    int arrayTextures[kUnits] = {};
    int samplers[kUnits] = {};

    // Reads every field from the current context.
    static GLState Capture(const hostgl::Api& gl);
    // Puts every field back.
    void Restore(const hostgl::Api& gl) const;
    // One line per field that differs in now ("blending was (1), now (0)").
    std::vector<std::string> Differences(const GLState& now) const;
};

// The state an FFGL effect may assume on entry (the protocol's defaults), with
// the framebuffer bound and the viewport set: a host's own need not match it.
void ApplyFFGLDefaults(const hostgl::Api& gl, unsigned framebuffer, int width, int height);
