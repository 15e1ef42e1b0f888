/*
 * Makes, frees and reads back framebuffers. MakeTarget hands the new GL object names to a
 * HostTarget, which keeps them until Release deletes them. Both ReadFramebuffer overloads size
 * their output first and then share ReadRows, which writes straight into that storage and flips
 * it.
 */
#include "host/core/host_target.h"

#include <algorithm>

using namespace hostgl;

namespace {

// Reads RGBA rows of Texel into out (already sized), turning GL's bottom-up
// rows into top-down ones in place.
template <typename Texel>
void ReadRows(const Api& gl, unsigned framebuffer, int width, int height, Enum type,
              std::vector<Texel>& out) {
    int previous = 0;
    gl.GetIntegerv(READ_FRAMEBUFFER_BINDING, &previous);
    gl.BindFramebuffer(READ_FRAMEBUFFER, framebuffer);
    gl.PixelStorei(PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, width, height, RGBA, type, out.data());
    gl.PixelStorei(PACK_ALIGNMENT, 4);
    gl.BindFramebuffer(READ_FRAMEBUFFER, static_cast<Uint>(previous));
    // Counted in Texel elements, not bytes: a width of 640 gives 2560 for either type.
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    // Stopping at half the height swaps each pair once. With height 5, rows 0 and 4 and rows 1 and
    // 3 change places, and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        Texel* top = out.data() + static_cast<std::size_t>(y) * stride;
        std::swap_ranges(top, top + stride,
                         out.data() + static_cast<std::size_t>(height - 1 - y) * stride);
    }
}

}  // namespace

bool MakeTarget(const Api& gl, int width, int height, TargetFormat format, HostTarget& target,
                std::string* error) {
    // Frees what the record already holds, so a target can be remade at a new size without
    // leaking. After an incomplete status the new objects stay in it until the next Release.
    Release(gl, target);
    const bool floats = format == TargetFormat::kFloats;
    const Enum status = MakeColorTarget(gl, width, height, floats ? RGBA32F : RGBA8,
                                        floats ? FLOAT : UNSIGNED_BYTE, &target.texture,
                                        &target.framebuffer);
    gl.BindFramebuffer(FRAMEBUFFER, 0);
    target.width = width;
    target.height = height;
    if (status == FRAMEBUFFER_COMPLETE) return true;
    if (error) *error = "the host's output framebuffer is incomplete";
    return false;
}

void Release(const Api& gl, HostTarget& target) {
    if (target.framebuffer) gl.DeleteFramebuffers(1, &target.framebuffer);
    if (target.texture) gl.DeleteTextures(1, &target.texture);
    // Zeroed names make a second Release do nothing.
    target = HostTarget{};
}

void ReadFramebuffer(const Api& gl, unsigned framebuffer, int width, int height, Image& out) {
    out.Resize(width, height);
    ReadRows(gl, framebuffer, width, height, UNSIGNED_BYTE, out.rgba);
}

void ReadFramebuffer(const Api& gl, unsigned framebuffer, int width, int height,
                     FloatPicture& out) {
    out.width = width;
    out.height = height;
    // Widening before multiplying keeps a large picture's element count from overflowing int.
    out.rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0.0f);
    ReadRows(gl, framebuffer, width, height, FLOAT, out.rgba);
}
