#pragma once
// One effect instance driven frame by frame in the order video hosts use:
// tempo and bar phase, time, the parameters that changed since the last
// frame, then the frame into the host's framebuffer with its viewport set.
// Every front end (render, view, validate, bench, the OBS filter) drives its
// frames through this one sequence.
#include <cmath>
#include <optional>
#include <vector>

#include "host/core/frame_inputs.h"
#include "host/core/host_beat.h"
#include "host/core/host_gl.h"
#include "host/core/plugin_library.h"

struct HostFrame {
    std::optional<HostBeat> beat;  // code 38 when set
    std::optional<double> time;    // code 20 when set, in seconds
    unsigned input = 0;            // the input texture; 0 for none
    int inputWidth = 0, inputHeight = 0;
    int hardwareWidth = 0, hardwareHeight = 0;  // the texture's own size when larger
    unsigned framebuffer = 0;      // the host's framebuffer for the output
    int width = 0, height = 0;     // the output viewport's size
    int viewportX = 0, viewportY = 0;  // and where it starts

    // input, inputWidth × inputHeight, into the whole of a width × height
    // framebuffer; no beat or time until the caller adds them.
    static HostFrame Into(unsigned input, int inputWidth, int inputHeight, unsigned framebuffer,
                          int width, int height);
};

class FrameDriver {
public:
    FrameDriver(const PluginLibrary& library, const hostgl::Api& gl) : lib_(library), gl_(gl) {}

    // A new instance to drive: nothing is known to be set on it yet.
    void Attach(FFInstanceID instance);
    FFInstanceID instance() const { return instance_; }

    // The value of each parameter, by index, NaN for one this host never set.
    // Kept until changed; sent with the next frame only where it changed.
    void Set(int index, float value);

    // One frame: the calls above, in order; the answer of code 17.
    FFUInt32 Frame(const HostFrame& frame);
    // A front end's frame: its controls set, then frame with its beat and time.
    FFUInt32 Frame(HostFrame frame, const FrameInputs& inputs);

private:
    const PluginLibrary& lib_;
    const hostgl::Api& gl_;
    FFInstanceID instance_ = nullptr;
    std::vector<float> wanted_;
    std::vector<float> sent_;
};
