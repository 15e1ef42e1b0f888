#include "host/core/effect_session.h"

#include <cstring>

namespace {

void FlipRows(const std::uint8_t* src, std::uint8_t* dst, int width, int height) {
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(dst + static_cast<std::size_t>(height - 1 - y) * stride,
                    src + static_cast<std::size_t>(y) * stride, stride);
}

}  // namespace

bool EffectSession::Start(int width, int height, std::string* error) {
    Stop();
    width_ = width;
    height_ = height;
    instance_ = lib_.Instantiate(width, height);
    if (!instance_) {
        if (error) *error = "the plug-in could not create an instance (code 18 failed)";
        return false;
    }
    driver_.Attach(instance_);

    if (hostgl::MakeColorTarget(gl_, width, height, hostgl::RGBA8, hostgl::UNSIGNED_BYTE,
                                &outputTexture_, &framebuffer_) != hostgl::FRAMEBUFFER_COMPLETE) {
        if (error) *error = "the host's output framebuffer is incomplete";
        Stop();
        return false;
    }
    return true;
}

void EffectSession::Stop() {
    if (instance_) lib_.Deinstantiate(instance_);
    instance_ = nullptr;
    if (framebuffer_) gl_.DeleteFramebuffers(1, &framebuffer_);
    if (outputTexture_) gl_.DeleteTextures(1, &outputTexture_);
    if (inputTexture_) gl_.DeleteTextures(1, &inputTexture_);
    framebuffer_ = outputTexture_ = inputTexture_ = 0;
    inputWidth_ = inputHeight_ = 0;
}

bool EffectSession::Resize(int width, int height, std::string* error) {
    if (!instance_) {
        if (error) *error = "no instance to resize";
        return false;
    }
    FFGLViewportStruct viewport{0, 0, static_cast<FFUInt32>(width), static_cast<FFUInt32>(height)};
    if (lib_.CallPtr(FF_RESIZE, &viewport, instance_).UIntValue != FF_SUCCESS) {
        if (error) *error = "the plug-in refused the new size (code 23 failed)";
        return false;
    }
    if (framebuffer_) gl_.DeleteFramebuffers(1, &framebuffer_);
    if (outputTexture_) gl_.DeleteTextures(1, &outputTexture_);
    framebuffer_ = outputTexture_ = 0;
    width_ = width;
    height_ = height;
    if (hostgl::MakeColorTarget(gl_, width, height, hostgl::RGBA8, hostgl::UNSIGNED_BYTE,
                                &outputTexture_, &framebuffer_) != hostgl::FRAMEBUFFER_COMPLETE) {
        if (error) *error = "the host's output framebuffer is incomplete";
        return false;
    }
    return true;
}

bool EffectSession::Render(const Image& input, const FrameInputs& inputs, Image& output,
                           std::string* error) {
    Upload(input);
    if (!Process(inputs, error)) return false;
    ReadOutput(output);
    return true;
}

void EffectSession::Upload(const Image& input) {
    // The picture's top row goes to the top of the texture (GL's rows run upward).
    rows_.resize(input.rgba.size());
    FlipRows(input.rgba.data(), rows_.data(), input.width, input.height);
    if (!inputTexture_ || inputWidth_ != input.width || inputHeight_ != input.height) {
        if (inputTexture_) gl_.DeleteTextures(1, &inputTexture_);
        gl_.GenTextures(1, &inputTexture_);
        gl_.BindTexture(hostgl::TEXTURE_2D, inputTexture_);
        gl_.TexImage2D(hostgl::TEXTURE_2D, 0, static_cast<int>(hostgl::RGBA8), input.width,
                       input.height, 0, hostgl::RGBA, hostgl::UNSIGNED_BYTE, nullptr);
        gl_.TexParameteri(hostgl::TEXTURE_2D, hostgl::TEXTURE_MIN_FILTER, hostgl::LINEAR);
        gl_.TexParameteri(hostgl::TEXTURE_2D, hostgl::TEXTURE_MAG_FILTER, hostgl::LINEAR);
        gl_.TexParameteri(hostgl::TEXTURE_2D, hostgl::TEXTURE_WRAP_S, hostgl::CLAMP_TO_EDGE);
        gl_.TexParameteri(hostgl::TEXTURE_2D, hostgl::TEXTURE_WRAP_T, hostgl::CLAMP_TO_EDGE);
        inputWidth_ = input.width;
        inputHeight_ = input.height;
    }
    gl_.BindTexture(hostgl::TEXTURE_2D, inputTexture_);
    gl_.PixelStorei(hostgl::UNPACK_ALIGNMENT, 1);
    gl_.TexSubImage2D(hostgl::TEXTURE_2D, 0, 0, 0, input.width, input.height, hostgl::RGBA,
                      hostgl::UNSIGNED_BYTE, rows_.data());
    gl_.PixelStorei(hostgl::UNPACK_ALIGNMENT, 4);
    gl_.BindTexture(hostgl::TEXTURE_2D, 0);
}

bool EffectSession::Process(const FrameInputs& inputs, std::string* error) {
    const HostFrame frame =
        HostFrame::Into(inputTexture_, inputWidth_, inputHeight_, framebuffer_, width_, height_);
    if (driver_.Frame(frame, inputs) != FF_SUCCESS) {
        if (error) *error = "the plug-in failed to process a frame (code 17)";
        return false;
    }
    return true;
}

void EffectSession::ReadOutput(Image& output) {
    output.Resize(width_, height_);
    rows_.resize(output.rgba.size());
    gl_.BindFramebuffer(hostgl::FRAMEBUFFER, framebuffer_);
    gl_.PixelStorei(hostgl::PACK_ALIGNMENT, 1);
    gl_.ReadPixels(0, 0, width_, height_, hostgl::RGBA, hostgl::UNSIGNED_BYTE, rows_.data());
    gl_.PixelStorei(hostgl::PACK_ALIGNMENT, 4);
    FlipRows(rows_.data(), output.rgba.data(), width_, height_);
}
