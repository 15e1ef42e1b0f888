/*
 * Creates one 2D texture with its storage, filters and wrap mode, and records its size and format.
 * Create works on unit 0 and puts back the active unit, that unit's binding and the unpack
 * alignment before it returns.
 */
#include "gl/texture.h"

namespace fx {

// Formats not listed, GL_RGBA8 among them, get RGBA bytes; half-float formats are paired with
// GL_FLOAT, which GL converts.
void PixelTransferFor(GLenum internalFormat, GLenum& pixelFormat, GLenum& pixelType) {
    switch (internalFormat) {
        case GL_R8: pixelFormat = GL_RED; pixelType = GL_UNSIGNED_BYTE; return;
        case GL_RG8: pixelFormat = GL_RG; pixelType = GL_UNSIGNED_BYTE; return;
        case GL_R16F:
        case GL_R32F: pixelFormat = GL_RED; pixelType = GL_FLOAT; return;
        case GL_RG16F:
        case GL_RG32F: pixelFormat = GL_RG; pixelType = GL_FLOAT; return;
        case GL_RGBA16F:
        case GL_RGBA32F: pixelFormat = GL_RGBA; pixelType = GL_FLOAT; return;
        default: pixelFormat = GL_RGBA; pixelType = GL_UNSIGNED_BYTE; return;
    }
}

bool Texture::Create(GLint w, GLint h, GLenum format, GLenum filter, GLenum wrap,
                     const void* pixels, GLenum pixelFormat, GLenum pixelType, bool mipmaps) {
    Release();
    if (w <= 0 || h <= 0) return false;

    // Leave the caller's active unit and unit-0 binding as they were.
    GLint savedUnit = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &savedUnit);
    glActiveTexture(GL_TEXTURE0);
    GLint savedTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &savedTexture);

    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // GL checks format and type even when no pixels are given, so the zero defaults must be
    // replaced. With pixels, the caller's pair is used as passed.
    if (!pixels) PixelTransferFor(format, pixelFormat, pixelType);

    // Rows of single-byte texels need not be 4-byte aligned.
    GLint savedAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &savedAlignment);
    // A GL_R8 row 5 texels wide is 5 bytes; at alignment 4, GL would step 8 bytes per row and read
    // past tightly packed data.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), w, h, 0, pixelFormat, pixelType,
                 pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, savedAlignment);

    if (mipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
        // With mipmaps, filter governs magnification only; minification is always trilinear.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrap));

    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(savedTexture));
    glActiveTexture(static_cast<GLenum>(savedUnit));

    // Filled in even when GL reported an error, so that the caller can still Release the texture.
    width = w;
    height = h;
    internalFormat = format;
    return glGetError() == GL_NO_ERROR;
}

void Texture::Release() {
    if (id) glDeleteTextures(1, &id);
    id = 0;
    width = 0;
    height = 0;
    internalFormat = 0;
}

}  // namespace fx
