/*
 * Runs one plug-in instance from creation to teardown and passes pictures through it. Start
 * creates the instance and its output target; each frame then goes through Upload, Process and
 * ReadOutput, which Render does in one call. Process puts the optional key pass between the
 * uploaded texture and the plug-in. The session holds the library, the GL table and the key pass
 * without owning them, so they must outlive its use of them.
 */
#include "host/core/effect_session.h"

#include <string>

bool EffectSession::Start(int width, int height, std::string* error) {
    Stop();
    // Past the driver's limit the framebuffer cannot exist: say the limit, not the symptom.
    int largest = 0;
    gl_.GetIntegerv(hostgl::MAX_TEXTURE_SIZE, &largest);
    // A limit still at 0 means the query gave nothing, and the check is skipped.
    if (largest > 0 && (width > largest || height > largest)) {
        if (error)
            *error = "the size " + std::to_string(width) + "x" + std::to_string(height) +
                     " is larger than this OpenGL driver allows (" + std::to_string(largest) +
                     " pixels a side)";
        return false;
    }
    width_ = width;
    height_ = height;
    instance_ = lib_.Instantiate(width, height);
    if (!instance_) {
        if (error) *error = "the plug-in could not create an instance (code 18 failed)";
        return false;
    }
    driver_.Attach(instance_);
    if (!MakeTarget(gl_, width, height, TargetFormat::kBytes, output_, error)) {
        // The instance already exists at this point, so Stop gives it back to the plug-in.
        Stop();
        return false;
    }
    return true;
}

void EffectSession::Stop() {
    if (instance_) lib_.Deinstantiate(instance_);
    instance_ = nullptr;
    Release(gl_, output_);
    Release(gl_, input_);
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
    // Recorded only once the plug-in accepts, so a refusal leaves the old size and output target
    // in use.
    width_ = width;
    height_ = height;
    return MakeTarget(gl_, width, height, TargetFormat::kBytes, output_, error);
}

bool EffectSession::Render(const Image& input, const FrameInputs& inputs, Image& output,
                           std::string* error) {
    Upload(input);
    if (!Process(inputs, error)) return false;
    ReadOutput(output);
    return true;
}

void EffectSession::Upload(const Image& input) { UploadPicture(gl_, input, input_); }

bool EffectSession::Process(const FrameInputs& inputs, std::string* error) {
    // The key draws into its own texture of the same size, so the uploaded picture stays as it was
    // and the frame's input dimensions hold either way.
    const unsigned input =
        key_ ? key_->Apply(input_.texture, input_.width, input_.height) : input_.texture;
    const HostFrame frame =
        HostFrame::Into(input, input_.width, input_.height, output_.framebuffer, width_, height_);
    if (driver_.Frame(frame, inputs) != FF_SUCCESS) {
        if (error) *error = "the plug-in failed to process a frame (code 17)";
        return false;
    }
    return true;
}

void EffectSession::ReadOutput(Image& output) {
    ReadFramebuffer(gl_, output_.framebuffer, width_, height_, output);
}

bool EffectSession::ReadKeyedInput(Image& keyed) {
    // A pass that is attached but has not drawn yet reports framebuffer 0, which would otherwise
    // mean reading the default framebuffer.
    if (!key_ || !key_->framebuffer()) return false;
    ReadFramebuffer(gl_, key_->framebuffer(), input_.width, input_.height, keyed);
    return true;
}
