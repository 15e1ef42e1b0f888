#pragma once
// One effect instance driven as a video host drives it: an input texture, the
// host's own framebuffer for the output, and the per-frame call order
// beat, time, parameters, frame.
#include <optional>
#include <string>
#include <vector>

#include "host/core/chroma_key.h"
#include "host/core/frame_driver.h"
#include "host/core/frame_inputs.h"
#include "host/core/host_gl.h"
#include "host/core/host_target.h"
#include "host/core/image.h"
#include "host/core/input_texture.h"
#include "host/core/param_settings.h"
#include "host/core/plugin_library.h"

class EffectSession {
public:
    EffectSession(const PluginLibrary& library, const hostgl::Api& gl)
        : lib_(library), gl_(gl), driver_(library, gl) {}
    EffectSession(const EffectSession&) = delete;
    EffectSession& operator=(const EffectSession&) = delete;
    ~EffectSession() { Stop(); }

    // Code 18 with the output viewport, then the output framebuffer.
    bool Start(int width, int height, std::string* error);
    // Code 19 and the host's GL objects.
    void Stop();

    // Code 23 with the new viewport and an output framebuffer of that size; the
    // instance keeps its state (a live host resizes without starting over).
    bool Resize(int width, int height, std::string* error);

    // Renders input (straight or premultiplied as given: hosts send premultiplied)
    // and reads the premultiplied output back, rows top to bottom.
    bool Render(const Image& input, const FrameInputs& inputs, Image& output, std::string* error);

    // The steps of Render, for hosts that show the output without reading it
    // back: the input into its texture; beat, time, the parameters that
    // changed and the frame into the output framebuffer; the output read back.
    void Upload(const Image& input);
    bool Process(const FrameInputs& inputs, std::string* error);
    void ReadOutput(Image& output);

    // Keys each uploaded input through pass before the effect sees it; null: no key.
    void KeyInput(ChromaKeyPass* pass) { key_ = pass; }
    // The last processed input as the key left it (premultiplied, the
    // uploaded picture's size); false when nothing was keyed yet.
    bool ReadKeyedInput(Image& keyed);

    FFInstanceID instance() const { return instance_; }
    unsigned outputTexture() const { return output_.texture; }
    unsigned framebuffer() const { return output_.framebuffer; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    const PluginLibrary& lib_;
    const hostgl::Api& gl_;
    FrameDriver driver_;
    FFInstanceID instance_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    InputTexture input_;
    HostTarget output_;
    ChromaKeyPass* key_ = nullptr;
};
