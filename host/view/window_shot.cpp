#include "host/view/window_shot.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/core/image.h"
#include "host/media/frame_output.h"
#include "host/media/png_io.h"

bool WriteWindowShot(const hostgl::Api& gl, int width, int height, const std::string& path,
                     std::string* error) {
    if (!CheckOutputFolder(path, error)) return false;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * 4);
    gl.BindFramebuffer(hostgl::FRAMEBUFFER, 0);
    gl.PixelStorei(hostgl::PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, width, height, hostgl::RGBA, hostgl::UNSIGNED_BYTE, rows.data());
    gl.PixelStorei(hostgl::PACK_ALIGNMENT, 4);
    Image image;
    image.Resize(width, height);
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(rows.data() + static_cast<std::size_t>(height - 1 - y) * stride, stride,
                    image.rgba.data() + static_cast<std::size_t>(y) * stride);
    return WritePng(path, image, false, error);
}
