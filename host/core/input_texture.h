#pragma once
// The texture a host hands an effect as its input, and the one way a picture
// gets into it.
#include <cstdint>
#include <vector>

#include "host/core/host_gl.h"
#include "host/core/image.h"

struct InputTexture {
    unsigned texture = 0;  // 0: none yet
    int width = 0;         // the texture's size, which may exceed the picture's
    int height = 0;
    std::vector<std::uint8_t> staging;  // rows as GL takes them, kept between uploads
};

// Puts picture (rows top to bottom) into the lower-left corner of the
// texture, rows bottom up as GL reads them. A texture size larger than the
// picture (a host rounding up to the hardware's sizes) leaves transparent
// black around it; 0 means the picture's own size. The texture is made, or
// made again, only when that size changes.
void UploadPicture(const hostgl::Api& gl, const Image& picture, InputTexture& input,
                   int textureWidth = 0, int textureHeight = 0);

// Deletes the texture; safe on an empty record.
void Release(const hostgl::Api& gl, InputTexture& input);
