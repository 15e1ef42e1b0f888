#pragma once
// An offscreen target: one framebuffer with one colour texture, remade only
// when its size or format changes.
#include "gl/texture.h"

namespace fx {

struct RenderTarget {
    GLuint fbo = 0;  // 0 = no target
    Texture color;

    // Makes a complete target cleared to transparent black; false leaves it empty.
    bool Create(GLint width, GLint height, GLenum internalFormat, GLenum filter, GLenum wrap);
    // Per-frame entry: true when it (re)created the target, false when it was up to date.
    bool Ensure(GLint width, GLint height, GLenum internalFormat, GLenum filter, GLenum wrap);
    // Deletes the framebuffer and the texture.
    void Release();
};

}  // namespace fx
