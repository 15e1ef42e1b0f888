#pragma once
// What every validation check group shares: the headless host (library, GL
// context and calls), and small helpers to drive instances as a host does.
#include <random>
#include <string>
#include <vector>

#include "host/core/frame_driver.h"
#include "host/core/gl_state.h"
#include "host/core/headless_host.h"
#include "host/core/host_target.h"
#include "host/validate/validator.h"

class ValidationContext {
public:
    ValidationContext(const ValidateOptions& options, ValidationReport& report)
        : options(options), report(report), random(options.seed) {}

    bool Open(std::string* error);  // library, GL context, GL calls

    // Scales a count with the strictness: at level 10 it is `top`, at 1 about a tenth.
    int Scaled(int top) const;

    // An RGBA8 input texture holding a keyed test subject, width × height of
    // picture inside a texture of hardware size (padded when larger).
    unsigned MakeInput(int width, int height, int hardwareWidth = 0, int hardwareHeight = 0);
    // A float target, so that non-finite output is visible.
    HostTarget MakeTarget(int width, int height);
    void Release(HostTarget& target);
    void DeleteTexture(unsigned texture);

    // The frame a host sends for input into the whole of target, with no
    // beat, time or parameter change.
    static HostFrame FrameInto(unsigned input, int width, int height, const HostTarget& target,
                               int hardwareWidth = 0, int hardwareHeight = 0);
    // One frame of instance through the host core's frame sequence.
    FFUInt32 Drive(FFInstanceID instance, const HostFrame& frame);
    // Code 17 into target with the viewport set as a host sets it.
    FFUInt32 Frame(FFInstanceID instance, unsigned input, int width, int height, HostTarget& target,
                   int hardwareWidth = 0, int hardwareHeight = 0);
    // A frame that succeeds, draws a finite premultiplied picture and leaves no
    // GL error; otherwise false with failure, or what was wrong, in reason.
    bool CheckedFrame(FFInstanceID instance, unsigned input, int width, int height,
                      HostTarget& target, const std::string& failure, std::string* reason);
    FloatPicture Read(const HostTarget& target);

    // Finite everywhere and premultiplied (colour ≤ alpha within a small slack);
    // the first offending pixel is described in reason.
    static bool ValidPicture(const FloatPicture& picture, std::string* reason);
    // The first GL error pending, as text; empty when none.
    std::string PendingGLError();

    const ValidateOptions& options;
    ValidationReport& report;
    HeadlessHost host;
    PluginLibrary& library = host.library;
    HostGLContext& context = host.context;
    hostgl::Api& gl = host.gl;
    std::vector<HostParam>& params = host.params;
    // The fresh context's state: what every frame must leave behind, but for
    // the viewport and framebuffer the host sets itself.
    GLState defaults;
    std::mt19937 random;
};

// The check groups, in the order they run.
void CheckProtocol(ValidationContext& v);
void CheckGLDiscipline(ValidationContext& v);
void CheckLifecycle(ValidationContext& v);
void CheckFrames(ValidationContext& v);
void CheckParameters(ValidationContext& v);
void CheckRealTime(ValidationContext& v);
