/*
 * Keeps two lists indexed by parameter, the wanted values and the last ones sent, and before each
 * frame sends only where they differ. Set changes what is wanted and calls nothing in the plug-in;
 * Frame does that, so Attach must come first to supply the instance.
 */
#include "host/core/frame_driver.h"

HostFrame HostFrame::Into(unsigned input, int inputWidth, int inputHeight, unsigned framebuffer,
                          int width, int height) {
    HostFrame frame;
    frame.input = input;
    frame.inputWidth = inputWidth;
    frame.inputHeight = inputHeight;
    frame.framebuffer = framebuffer;
    frame.width = width;
    frame.height = height;
    return frame;
}

void FrameDriver::Attach(FFInstanceID instance) {
    instance_ = instance;
    // Resetting only the sent values makes a new instance receive whatever was set before it,
    // since NaN compares unequal to any number.
    sent_.assign(wanted_.size(), std::nanf(""));
}

void FrameDriver::Set(int index, float value) {
    if (index < 0) return;
    const auto i = static_cast<std::size_t>(index);
    if (i >= wanted_.size()) {
        // Both lists grow together so one index fits both. Setting index 5 first leaves 0 to 4 as
        // NaN, which Frame skips.
        wanted_.resize(i + 1, std::nanf(""));
        sent_.resize(i + 1, std::nanf(""));
    }
    wanted_[i] = value;
}

FFUInt32 FrameDriver::Frame(HostFrame frame, const FrameInputs& inputs) {
    for (const ParamSetting& s : inputs.controls) Set(static_cast<int>(s.index), s.value);
    frame.beat = inputs.beat;
    frame.time = inputs.time;
    return Frame(frame);
}

FFUInt32 FrameDriver::Frame(const HostFrame& f) {
    if (f.beat) {
        SetBeatinfoStruct beat{f.beat->bpm, f.beat->barPhase};
        lib_.CallPtr(FF_SET_BEATINFO, &beat, instance_);
    }
    if (f.time) {
        double seconds = *f.time;
        lib_.CallPtr(FF_SETTIME, &seconds, instance_);
    }
    for (std::size_t i = 0; i < wanted_.size(); ++i) {
        // NaN never equals itself: a value is sent once it is first set.
        if (std::isnan(wanted_[i]) || wanted_[i] == sent_[i]) continue;
        lib_.SetParam(instance_, static_cast<FFUInt32>(i), wanted_[i]);
        sent_[i] = wanted_[i];
    }
    // A binding or viewport changed during the calls above is overwritten here, before the plug-in
    // draws.
    gl_.BindFramebuffer(hostgl::FRAMEBUFFER, f.framebuffer);
    gl_.Viewport(f.viewportX, f.viewportY, f.width, f.height);
    return lib_.ProcessFrame(instance_, f.input, f.inputWidth, f.inputHeight, f.framebuffer,
                             f.hardwareWidth, f.hardwareHeight);
}
