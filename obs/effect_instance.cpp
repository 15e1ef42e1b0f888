/*
 * Runs one effect instance inside OBS's GL context without disturbing OBS's own state. Start, Stop
 * and Render each capture the GL state, do their work and restore it, so all three need the
 * context to be current. Start must succeed before Render draws anything, and the library and GL
 * table passed to it are kept as pointers, so they must outlive the instance.
 */
#include "obs/effect_instance.h"

#include "host/core/gl_state.h"

bool EffectInstance::Start(const PluginLibrary& library, const hostgl::Api& gl, int width,
                           int height) {
    Stop();
    library_ = &library;
    gl_ = &gl;
    // The effect builds its GL objects here: OBS's bindings must survive that too.
    const GLState state = GLState::Capture(gl);
    ApplyFFGLDefaults(gl, 0, width, height);
    instance_ = library.Instantiate(width, height);
    // Restored before the null test, so a failed start leaves OBS's state as it was too.
    state.Restore(gl);
    if (!instance_) return false;
    width_ = width;
    height_ = height;
    driver_ = std::make_unique<FrameDriver>(library, gl);
    driver_->Attach(instance_);
    return true;
}

void EffectInstance::Stop() {
    // Null until the first Start, when there is nothing to free.
    if (!gl_) return;
    const GLState state = GLState::Capture(*gl_);
    if (instance_) library_->Deinstantiate(instance_);
    if (framebuffer_) gl_->DeleteFramebuffers(1, &framebuffer_);
    state.Restore(*gl_);
    instance_ = nullptr;
    driver_.reset();
    framebuffer_ = attached_ = 0;
    width_ = height_ = 0;
}

bool EffectInstance::EnsureFramebuffer(unsigned output) {
    // The texture is attached again only when its name changes. attached_ is 0 after a failed
    // check, so the next frame tries again.
    if (framebuffer_ && attached_ == output) return true;
    if (!framebuffer_) gl_->GenFramebuffers(1, &framebuffer_);
    // Changes the framebuffer binding and leaves it so; Render's Restore puts it back.
    gl_->BindFramebuffer(hostgl::FRAMEBUFFER, framebuffer_);
    gl_->FramebufferTexture2D(hostgl::FRAMEBUFFER, hostgl::COLOR_ATTACHMENT0, hostgl::TEXTURE_2D,
                              output, 0);
    attached_ = output;
    if (gl_->CheckFramebufferStatus(hostgl::FRAMEBUFFER) == hostgl::FRAMEBUFFER_COMPLETE)
        return true;
    attached_ = 0;
    return false;
}

bool EffectInstance::Render(const EffectFrame& frame, const FrameInputs& inputs) {
    if (!instance_) return false;
    const GLState state = GLState::Capture(*gl_);
    bool ok = EnsureFramebuffer(frame.output);
    if (ok) {
        // The effect may assume the protocol's defaults on entry, whatever OBS left.
        ApplyFFGLDefaults(*gl_, framebuffer_, frame.width, frame.height);
        const HostFrame f = HostFrame::Into(frame.input, frame.width, frame.height, framebuffer_,
                                            frame.width, frame.height);
        ok = driver_->Frame(f, inputs) == FF_SUCCESS;
    }
    state.Restore(*gl_);
    return ok;
}
