/*
 * Fills the table of GL functions with one lookup per list entry, and builds a texture-backed
 * framebuffer through that table, so Load must come before MakeColorTarget.
 */
#include "host/core/host_gl.h"

namespace hostgl {

bool Load(Api& api, void* (*lookup)(const char* name)) {
    // A missing entry does not end the loading: the rest are still looked up, and the result is
    // false.
    bool complete = true;
#define HOSTGL_LOAD(result, name, params)                                   \
    api.name = reinterpret_cast<decltype(api.name)>(lookup("gl" #name));    \
    if (!api.name) complete = false;
    HOSTGL_ENTRIES(HOSTGL_LOAD)
#undef HOSTGL_LOAD
    return complete;
}

Enum MakeColorTarget(const Api& gl, int width, int height, Enum internalFormat, Enum type,
                     Uint* texture, Uint* framebuffer) {
    gl.GenTextures(1, texture);
    gl.BindTexture(TEXTURE_2D, *texture);
    gl.TexImage2D(TEXTURE_2D, 0, static_cast<Int>(internalFormat), width, height, 0, RGBA, type,
                  nullptr);
    // The texture has level 0 alone, and GL's initial minifying filter expects mipmaps, so it
    // would be incomplete for sampling without this.
    gl.TexParameteri(TEXTURE_2D, TEXTURE_MIN_FILTER, NEAREST);
    gl.TexParameteri(TEXTURE_2D, TEXTURE_MAG_FILTER, NEAREST);
    gl.BindTexture(TEXTURE_2D, 0);
    gl.GenFramebuffers(1, framebuffer);
    gl.BindFramebuffer(FRAMEBUFFER, *framebuffer);
    gl.FramebufferTexture2D(FRAMEBUFFER, COLOR_ATTACHMENT0, TEXTURE_2D, *texture, 0);
    return gl.CheckFramebufferStatus(FRAMEBUFFER);
}

}  // namespace hostgl
