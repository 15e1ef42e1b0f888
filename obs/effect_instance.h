#pragma once
// One effect instance on a context another program owns: a framebuffer object
// on the program's output texture is the effect's HostFBO, and each frame is
// the host core's frame sequence inside a capture and restore of the
// program's GL state.
#include <memory>
#include <vector>

#include "host/core/frame_driver.h"
#include "host/core/frame_inputs.h"
#include "host/core/host_gl.h"
#include "host/core/plugin_library.h"

struct EffectFrame {
    unsigned input = 0;   // premultiplied RGBA, rows bottom to top
    unsigned output = 0;  // RGBA8 texture of the same size
    int width = 0, height = 0;
};

class EffectInstance {
public:
    EffectInstance() = default;
    EffectInstance(const EffectInstance&) = delete;
    EffectInstance& operator=(const EffectInstance&) = delete;

    // Code 18 for a width x height output; false when the effect refused.
    bool Start(const PluginLibrary& library, const hostgl::Api& gl, int width, int height);
    // Code 19 and the framebuffer; safe when not started. Needs the context.
    void Stop();
    bool Started() const { return instance_ != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Renders one frame with its time, beat and controls. Only controls that
    // changed since the last frame are sent.
    bool Render(const EffectFrame& frame, const FrameInputs& inputs);

private:
    bool EnsureFramebuffer(unsigned output);

    const PluginLibrary* library_ = nullptr;
    const hostgl::Api* gl_ = nullptr;
    std::unique_ptr<FrameDriver> driver_;
    FFInstanceID instance_ = nullptr;
    int width_ = 0, height_ = 0;
    unsigned framebuffer_ = 0;
    unsigned attached_ = 0;  // the texture the framebuffer draws into
};
