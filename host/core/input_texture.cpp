/*
 * Copies a picture into a GL texture by way of a staging buffer that holds the rows in flipped
 * order. The InputTexture record carries the texture, its size and the buffer from one upload to
 * the next, so a run of pictures of one size reuses them. Both functions make GL calls, so the
 * context that owns the texture must be current.
 */
#include "host/core/input_texture.h"

#include <algorithm>
#include <cstring>

using namespace hostgl;

void UploadPicture(const Api& gl, const Image& picture, InputTexture& input, int textureWidth,
                   int textureHeight) {
    const int tw = std::max(picture.width, textureWidth);
    const int th = std::max(picture.height, textureHeight);
    const std::size_t stride = static_cast<std::size_t>(tw) * 4;
    const std::size_t pictureStride = static_cast<std::size_t>(picture.width) * 4;
    // Padding has to be zeroed again each time, as the buffer may still hold an older picture.
    // Without padding the loop below overwrites every byte, so a resize will do.
    if (tw != picture.width || th != picture.height)
        input.staging.assign(stride * static_cast<std::size_t>(th), 0);
    else
        input.staging.resize(stride * static_cast<std::size_t>(th));
    // With a height of 3, row 0 goes to staging row 2 and row 2 to row 0; padding rows end up
    // above the picture.
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(input.staging.data() + static_cast<std::size_t>(picture.height - 1 - y) * stride,
                    picture.rgba.data() + static_cast<std::size_t>(y) * pictureStride,
                    pictureStride);

    if (!input.texture || input.width != tw || input.height != th) {
        if (input.texture) gl.DeleteTextures(1, &input.texture);
        gl.GenTextures(1, &input.texture);
        gl.BindTexture(TEXTURE_2D, input.texture);
        gl.TexImage2D(TEXTURE_2D, 0, static_cast<int>(RGBA8), tw, th, 0, RGBA, UNSIGNED_BYTE,
                      nullptr);
        gl.TexParameteri(TEXTURE_2D, TEXTURE_MIN_FILTER, LINEAR);
        gl.TexParameteri(TEXTURE_2D, TEXTURE_MAG_FILTER, LINEAR);
        gl.TexParameteri(TEXTURE_2D, TEXTURE_WRAP_S, CLAMP_TO_EDGE);
        gl.TexParameteri(TEXTURE_2D, TEXTURE_WRAP_T, CLAMP_TO_EDGE);
        input.width = tw;
        input.height = th;
    }
    gl.BindTexture(TEXTURE_2D, input.texture);
    gl.PixelStorei(UNPACK_ALIGNMENT, 1);
    gl.TexSubImage2D(TEXTURE_2D, 0, 0, 0, tw, th, RGBA, UNSIGNED_BYTE, input.staging.data());
    // Unpack alignment belongs to the context, not the texture, so GL's default of 4 is put back.
    gl.PixelStorei(UNPACK_ALIGNMENT, 4);
    gl.BindTexture(TEXTURE_2D, 0);
}

void Release(const Api& gl, InputTexture& input) {
    if (input.texture) gl.DeleteTextures(1, &input.texture);
    input.texture = 0;
    input.width = input.height = 0;
}
