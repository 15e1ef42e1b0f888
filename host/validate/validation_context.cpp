/*
 * Gives the check groups their common tools: input textures, float targets, single frames and a
 * verdict on the picture drawn. Open comes first, as it fills the host whose library and GL calls
 * the other methods use. A group then makes an input and a target, sends frames, and hands both
 * back through DeleteTexture and Release. CheckedFrame joins the pieces: it drives a frame, reads
 * the target, tests the pixels and asks for a GL error.
 */
#include "host/validate/validation_context.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/core/input_texture.h"
#include "host/media/performer.h"

bool ValidationContext::Open(std::string* error) {
    if (!host.Open(options.library, error)) return false;
    // Captured before any check has drawn, so it describes the untouched context that later states
    // can be compared with.
    defaults = GLState::Capture(gl);
    return true;
}

// The share is the square of level / 10, so cost climbs steeply: a top of 600 gives 6 at level 1,
// 150 at level 5 and 600 at level 10. Levels outside 1 to 10 are clamped, and the result is at
// least 1, so a small top still runs once.
int ValidationContext::Scaled(int top) const {
    const int level = std::clamp(options.strictness, 1, 10);
    return std::max(1, static_cast<int>(std::lround(top * std::pow(level / 10.0, 2.0))));
}

// Only the texture name survives the call; the caller owns it and passes it to DeleteTexture.
unsigned ValidationContext::MakeInput(int width, int height, int hardwareWidth, int hardwareHeight) {
    InputTexture input;
    UploadPicture(gl, MakePerformer(width, height, 0.0), input, hardwareWidth, hardwareHeight);
    return input.texture;
}

HostTarget ValidationContext::MakeTarget(int width, int height) {
    HostTarget target;
    ::MakeTarget(gl, width, height, TargetFormat::kFloats, target, nullptr);
    return target;
}

void ValidationContext::Release(HostTarget& target) { ::Release(gl, target); }

void ValidationContext::DeleteTexture(unsigned texture) {
    if (texture) gl.DeleteTextures(1, &texture);
}

HostFrame ValidationContext::FrameInto(unsigned input, int width, int height,
                                      const HostTarget& target, int hardwareWidth,
                                      int hardwareHeight) {
    HostFrame frame =
        HostFrame::Into(input, width, height, target.framebuffer, target.width, target.height);
    frame.hardwareWidth = hardwareWidth;
    frame.hardwareHeight = hardwareHeight;
    return frame;
}

FFUInt32 ValidationContext::Drive(FFInstanceID instance, const HostFrame& frame) {
    // Holds no parameter values, so it allocates nothing: the real-time
    // checks count the frame's allocations around this call.
    FrameDriver driver(library, gl);
    driver.Attach(instance);
    return driver.Frame(frame);
}

FFUInt32 ValidationContext::Frame(FFInstanceID instance, unsigned input, int width, int height,
                                  HostTarget& target, int hardwareWidth, int hardwareHeight) {
    return Drive(instance, FrameInto(input, width, height, target, hardwareWidth, hardwareHeight));
}

// The steps stop at the first failure, so reason holds one cause. It must not be null, because it
// is written directly. A good frame leaves it empty.
bool ValidationContext::CheckedFrame(FFInstanceID instance, unsigned input, int width, int height,
                                     HostTarget& target, const std::string& failure,
                                     std::string* reason) {
    if (Frame(instance, input, width, height, target) != FF_SUCCESS) {
        *reason = failure;
        return false;
    }
    // The pixels are read before the GL error is fetched, so an error raised by the reading counts
    // as well.
    if (!ValidPicture(Read(target), reason)) return false;
    *reason = PendingGLError();
    return reason->empty();
}

FloatPicture ValidationContext::Read(const HostTarget& target) {
    FloatPicture picture;
    ReadFramebuffer(gl, target.framebuffer, target.width, target.height, picture);
    return picture;
}

bool ValidationContext::ValidPicture(const FloatPicture& p, std::string* reason) {
    // About 0.002, for rounding. With alpha 0.5 a colour of 0.501 passes and 0.503 does not.
    constexpr float kSlack = 1.0f / 512.0f;
    for (std::size_t i = 0; i < p.rgba.size(); i += 4) {
        const float* px = &p.rgba[i];
        const char* fault = nullptr;
        // Alpha is included here. This test has to precede the next one: comparisons with NaN are
        // false, so a NaN would pass as premultiplied.
        for (int c = 0; c < 4 && !fault; ++c)
            if (!std::isfinite(px[c])) fault = "not finite";
        for (int c = 0; c < 3 && !fault; ++c)
            if (px[c] > px[3] + kSlack || px[c] < -kSlack) fault = "not premultiplied";
        if (!fault) continue;
        // Only a failing pixel is worth describing: pictures run to millions of pixels.
        if (reason) {
            // i counts floats, four to a pixel. In a picture 48 wide, i = 400 is pixel 100, which
            // is x = 4, y = 2.
            const int x = static_cast<int>((i / 4) % static_cast<std::size_t>(p.width));
            const int y = static_cast<int>((i / 4) / static_cast<std::size_t>(p.width));
            char where[160];
            std::snprintf(where, sizeof where, "pixel (%d, %d) is (%g, %g, %g, %g)", x, y, px[0],
                          px[1], px[2], px[3]);
            *reason = std::string(where) + ": " + fault;
        }
        return false;
    }
    return true;
}

std::string ValidationContext::PendingGLError() {
    // Reading the error also clears it, so a second call does not report the same one again.
    const unsigned e = gl.GetError();
    if (e == hostgl::NO_ERROR) return "";
    char text[32];
    std::snprintf(text, sizeof text, "GL error 0x%04x", e);
    return text;
}
