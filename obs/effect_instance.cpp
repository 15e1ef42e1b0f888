#include "obs/effect_instance.h"

#include <cmath>

bool EffectInstance::Start(const PluginLibrary& library, const hostgl::Api& gl,
                           const ExtraGL& extra, int width, int height) {
    Stop();
    library_ = &library;
    gl_ = &gl;
    extra_ = &extra;
    // The effect builds its GL objects here: OBS's bindings must survive that too.
    const GLStateSnapshot state = CaptureGLState(gl);
    ApplyFFGLDefaults(gl, extra, 0, width, height);
    instance_ = library.Instantiate(width, height);
    RestoreGLState(gl, extra, state);
    if (!instance_) return false;
    width_ = width;
    height_ = height;
    sent_.clear();
    return true;
}

void EffectInstance::Stop() {
    if (!gl_) return;
    const GLStateSnapshot state = CaptureGLState(*gl_);
    if (instance_) library_->Deinstantiate(instance_);
    if (framebuffer_) gl_->DeleteFramebuffers(1, &framebuffer_);
    RestoreGLState(*gl_, *extra_, state);
    instance_ = nullptr;
    framebuffer_ = attached_ = 0;
    width_ = height_ = 0;
    sent_.clear();
}

bool EffectInstance::EnsureFramebuffer(unsigned output) {
    if (framebuffer_ && attached_ == output) return true;
    if (!framebuffer_) gl_->GenFramebuffers(1, &framebuffer_);
    gl_->BindFramebuffer(hostgl::FRAMEBUFFER, framebuffer_);
    gl_->FramebufferTexture2D(hostgl::FRAMEBUFFER, hostgl::COLOR_ATTACHMENT0, hostgl::TEXTURE_2D,
                              output, 0);
    attached_ = output;
    if (gl_->CheckFramebufferStatus(hostgl::FRAMEBUFFER) == hostgl::FRAMEBUFFER_COMPLETE)
        return true;
    attached_ = 0;
    return false;
}

bool EffectInstance::Render(const EffectFrame& frame, const std::vector<float>& values) {
    if (!instance_) return false;
    const GLStateSnapshot state = CaptureGLState(*gl_);
    bool ok = EnsureFramebuffer(frame.output);
    if (ok) {
        if (frame.bpm > 0.0f) {
            SetBeatinfoStruct beat{frame.bpm, frame.barPhase};
            library_->CallPtr(FF_SET_BEATINFO, &beat, instance_);
        }
        double seconds = frame.seconds;
        library_->CallPtr(FF_SETTIME, &seconds, instance_);
        sent_.resize(values.size(), std::nanf(""));
        for (std::size_t i = 0; i < values.size(); ++i) {
            // NaN never equals itself: a value is sent once it is first set.
            if (std::isnan(values[i]) || values[i] == sent_[i]) continue;
            library_->SetParam(instance_, static_cast<FFUInt32>(i), values[i]);
            sent_[i] = values[i];
        }
        // The effect draws into the bound HostFBO with the output viewport.
        ApplyFFGLDefaults(*gl_, *extra_, framebuffer_, frame.width, frame.height);
        ok = library_->ProcessFrame(instance_, frame.input, frame.width, frame.height,
                                    framebuffer_) == FF_SUCCESS;
    }
    RestoreGLState(*gl_, *extra_, state);
    return ok;
}
