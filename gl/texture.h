#pragma once
// A 2D texture record: empty (all zero) or one live GL texture.
#include "gl/gl_api.h"

namespace fx {

struct Texture {
    GLuint id = 0;
    GLint width = 0;
    GLint height = 0;
    GLenum internalFormat = 0;

    // Makes the texture (deleting any old one); true when GL reported no error.
    // On false the record may still hold the texture: the caller releases it.
    bool Create(GLint width, GLint height, GLenum internalFormat, GLenum filter, GLenum wrap,
                const void* pixels = nullptr, GLenum pixelFormat = 0, GLenum pixelType = 0,
                bool mipmaps = false);
    // Deletes the texture if there is one and zeroes the record.
    void Release();
};

// Pixel format and type that match an internal format, for uploads without pixels.
void PixelTransferFor(GLenum internalFormat, GLenum& pixelFormat, GLenum& pixelType);

}  // namespace fx
