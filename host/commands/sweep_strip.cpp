#include "host/commands/sweep_strip.h"

#include <algorithm>
#include <ostream>

#include "host/core/command_failure.h"
#include "host/media/png_io.h"

namespace {

// Background between the frames, so neighbouring pictures do not run together.
constexpr int kGap = 2;

const HostParam* FindParam(const std::vector<HostParam>& params, const std::string& name) {
    for (const HostParam& p : params)
        if (p.name == name) return &p;
    return nullptr;
}

void Fill(Image& image, const std::uint8_t rgb[3]) {
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        std::copy_n(rgb, 3, &image.rgba[i]);
        image.rgba[i + 3] = 255;
    }
}

void Place(Image& strip, const Image& frame, int left) {
    for (int y = 0; y < frame.height; ++y)
        std::copy_n(frame.Pixel(0, y), static_cast<std::size_t>(frame.width) * 4,
                    strip.Pixel(left, y));
}

}  // namespace

std::vector<float> SweepValues(const HostParam& param, int steps) {
    std::vector<float> values;
    if (param.type == FF_TYPE_OPTION && !param.options.empty()) {
        for (std::size_t o = 0; o < param.options.size(); ++o) values.push_back(static_cast<float>(o));
        return values;
    }
    if (param.type == FF_TYPE_BOOLEAN) return {0.0f, 1.0f};
    const int n = std::max(steps, 2);
    for (int i = 0; i < n; ++i)
        values.push_back(i == n - 1 ? param.max
                                    : param.min + (param.max - param.min) * static_cast<float>(i) /
                                                      static_cast<float>(n - 1));
    return values;
}

int RenderSweep(const PluginLibrary& plugin, const std::vector<HostParam>& params,
                const hostgl::Api& gl, FrameInput& input, const RenderOptions& o, int frames,
                const BeatMap* music, const std::vector<ParamSetting>& base,
                const Background& background, std::ostream& out) {
    const HostParam* swept = FindParam(params, o.sweep);
    if (!swept) {
        std::string message = "--sweep: no parameter named \"" + o.sweep + "\"";
        const std::vector<std::string> close = CloseMatches(params, o.sweep);
        if (!close.empty()) message += " (did you mean \"" + close.front() + "\"?)";
        return CommandFailed(message);
    }
    if (!o.contactSheet.empty()) return CommandFailed("--sweep writes one strip: drop --contact-sheet");
    if (!EndsWithNoCase(o.output, ".png")) return CommandFailed("--sweep needs --output STRIP.png");

    const std::vector<float> values = SweepValues(*swept, o.sweepSteps);
    const int count = static_cast<int>(values.size());
    Image strip;
    strip.Resize(count * o.width + (count - 1) * kGap, o.height);
    Fill(strip, background.rgb);
    const Image* backdrop = background.image.rgba.empty() ? nullptr : &background.image;

    std::string error;
    Image in, frame;
    for (int step = 0; step < count; ++step) {
        // The swept value goes last, so it wins over the same control in base.
        std::vector<ParamSetting> settings = base;
        settings.push_back({swept->index, values[static_cast<std::size_t>(step)]});
        // A fresh instance for every value: the clocks, and so the moment shown, are the same.
        EffectSession session(plugin, gl);
        if (!session.Start(o.width, o.height, &error)) return CommandFailed(error);
        RenderBeat beat(o, music);
        for (int i = 0; i < frames; ++i)
            if (!RenderRunFrame(session, input, o, i, beat.source(), settings, in, frame, &error))
                return CommandFailed(error);
        out << values[static_cast<std::size_t>(step)] << "\t"
            << plugin.ParamDisplay(session.instance(), swept->index) << "\n";
        session.Stop();
        Place(strip, OverBackground(frame, backdrop, background.rgb), step * (o.width + kGap));
    }
    if (!WritePng(o.output, strip, false, &error)) return CommandFailed(error);
    return 0;
}
