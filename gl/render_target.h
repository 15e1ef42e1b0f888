#pragma once
// An offscreen target: one framebuffer with one colour texture, remade only
// when its size or format changes.
#include "gl/texture.h"

namespace fx {

// What Ensure found or did.
enum class TargetState {
    kKept,      // already at that size and format: contents kept
    kRemade,    // made anew, cleared to transparent black
    kUnusable,  // could not be made: the target is empty, nothing may draw into it
};

struct RenderTarget {
    GLuint fbo = 0;  // 0 = no target
    Texture color;

    // Makes a complete target cleared to transparent black; false leaves it empty.
    bool Create(GLint width, GLint height, GLenum internalFormat, GLenum filter, GLenum wrap);
    // Per-frame entry: keeps an up-to-date target, remakes any other; an
    // unusable target is tried again on every call.
    TargetState Ensure(GLint width, GLint height, GLenum internalFormat, GLenum filter,
                       GLenum wrap);
    // Whether the target can be drawn into and read: Create or Ensure succeeded.
    bool usable() const { return fbo != 0; }
    // Deletes the framebuffer and the texture.
    void Release();
};

}  // namespace fx
