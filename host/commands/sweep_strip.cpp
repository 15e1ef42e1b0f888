/*
 * Turns one control's range into a labelled strip of pictures. SweepSteps first reduces the
 * control to a list of settings with their text, and the length of that list fixes the strip's
 * size before anything is rendered. RenderSweep then runs the whole frame sequence once per step,
 * pastes the last frame into its slot and prints the step's line. The PNG is written after the
 * loop, so a step that fails writes no strip, though lines already printed stay.
 */
#include "host/commands/sweep_strip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "host/commands/progress_bar.h"
#include "host/core/command_failure.h"
#include "host/core/key_coverage.h"
#include "host/core/param_controls.h"
#include "host/core/param_settings.h"
#include "host/media/png_io.h"
#include "host/media/text_label.h"

namespace {

// Background between the frames, so neighbouring pictures do not run together.
constexpr int kGap = 2;

// Labels grow with the pictures, so they read the same at any size.
int LabelScale(int tileWidth) { return std::clamp(tileWidth / 120, 1, 4); }

// Light text on a dark background, dark on a light one.
void LabelColour(const std::uint8_t background[3], std::uint8_t rgb[3]) {
    // The weights add up to 256, so the result stays within 0 to 255. Mid grey, 128 in each
    // channel, gives exactly 128, which is not above the threshold, and so gets light ink.
    const int luma = (54 * background[0] + 183 * background[1] + 19 * background[2]) / 256;
    std::fill_n(rgb, 3, static_cast<std::uint8_t>(luma > 128 ? 24 : 230));
}

void Fill(Image& image, const std::uint8_t rgb[3]) {
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        std::copy_n(rgb, 3, &image.rgba[i]);
        image.rgba[i + 3] = 255;
    }
}

// Does no clipping: the caller must have sized strip so that the frame fits at left.
void Place(Image& strip, const Image& frame, int left) {
    for (int y = 0; y < frame.height; ++y)
        std::copy_n(frame.Pixel(0, y), static_cast<std::size_t>(frame.width) * 4,
                    strip.Pixel(left, y));
}

}  // namespace

std::vector<float> SweepValues(const HostParam& param, int steps) {
    std::vector<float> values;
    // An option list ignores steps: its values are the positions 0, 1, 2 and so on. With no
    // options listed it is swept as a range.
    if (param.type == FF_TYPE_OPTION && !param.options.empty()) {
        for (std::size_t o = 0; o < param.options.size(); ++o) values.push_back(static_cast<float>(o));
        return values;
    }
    if (param.type == FF_TYPE_BOOLEAN) return {0.0f, 1.0f};
    // At least two, which also keeps the n - 1 divisor above zero. From 0 to 1 in 5 steps gives 0,
    // 0.25, 0.5, 0.75 and 1; the last is taken from param.max itself, so rounding cannot miss it.
    const int n = std::max(steps, 2);
    for (int i = 0; i < n; ++i)
        values.push_back(i == n - 1 ? param.max
                                    : param.min + (param.max - param.min) * static_cast<float>(i) /
                                                      static_cast<float>(n - 1));
    return values;
}

std::vector<SweepStep> SweepSteps(const std::vector<HostParam>& params, const HostParam& param,
                                  int steps) {
    std::vector<SweepStep> out;
    // The index doubles as a position in params, so params must be in index order without holes.
    const std::size_t red = param.index;
    if (param.type == FF_TYPE_RED && red + 2 < params.size() &&
        params[red + 1].type == FF_TYPE_GREEN && params[red + 2].type == FF_TYPE_BLUE) {
        // Round the colour wheel at full brightness, a little short of pure,
        // as people pick colours.
        const int n = std::max(steps, 2);
        for (int i = 0; i < n; ++i) {
            // Divided by n, not n - 1, because hue 1 is red again and would repeat the first
            // picture. Step 0 has ramps 1, 0, 0, which become 255, 51, 51, or #ff3333.
            const float hue = static_cast<float>(i) / static_cast<float>(n);
            float rgb[3];
            char hex[8];
            for (int c = 0; c < 3; ++c) {
                const float h = std::fmod(hue + static_cast<float>(c) * 2.0f / 3.0f, 1.0f);
                const float ramp = std::clamp(std::fabs(h * 6.0f - 3.0f) - 1.0f, 0.0f, 1.0f);
                // Snapped to whole 255ths so that the value sent is the one the hex text names.
                rgb[c] = std::round((0.2f + 0.8f * ramp) * 255.0f) / 255.0f;
            }
            std::snprintf(hex, sizeof hex, "#%02x%02x%02x", static_cast<int>(rgb[0] * 255.0f + 0.5f),
                          static_cast<int>(rgb[1] * 255.0f + 0.5f),
                          static_cast<int>(rgb[2] * 255.0f + 0.5f));
            SweepStep step{{}, hex, true};
            for (FFUInt32 c = 0; c < 3; ++c) step.settings.push_back({param.index + c, rgb[c]});
            out.push_back(step);
        }
        return out;
    }
    for (float v : SweepValues(param, steps)) {
        std::ostringstream text;
        text << v;
        out.push_back({{{param.index, v}}, text.str(), false});
    }
    return out;
}

int RenderSweep(const PluginLibrary& plugin, const std::vector<HostParam>& params,
                const hostgl::Api& gl, FrameInput& input, const RenderOptions& o, int frames,
                const WholeTrackMusic* music, const std::vector<float>& samples,
                const std::vector<Modulation>& mappings, const std::vector<ParamSetting>& base,
                const Background& background, ChromaKeyPass* key, std::ostream& out) {
    const HostParam* swept = FindParam(params, o.sweep);
    if (!swept) {
        std::string message = "--sweep: no parameter named \"" + o.sweep + "\"";
        const std::vector<std::string> close = CloseMatches(params, o.sweep);
        if (!close.empty()) message += " (did you mean \"" + close.front() + "\"?)";
        return UsageMistake(message);
    }
    if (!o.contactSheet.empty()) return UsageMistake("--sweep writes one strip: drop --contact-sheet");
    if (!EndsWithNoCase(o.output, ".png")) return UsageMistake("--sweep needs --output STRIP.png");

    const std::vector<SweepStep> steps = SweepSteps(params, *swept, o.sweepSteps);
    const int count = static_cast<int>(steps.size());
    const int scale = LabelScale(o.width);
    const int band = kLabelLineHeight * scale + kGap;
    Image strip;
    // Gaps lie between pictures only: five at 320 wide need 5 * 320 + 4 * 2 = 1608, and the last
    // starts at 4 * 322 = 1288. The options must already hold the real size, as a 0 x 0 default is
    // not resolved here.
    strip.Resize(count * o.width + (count - 1) * kGap, o.height + band);
    Fill(strip, background.rgb);
    std::uint8_t ink[3];
    LabelColour(background.rgb, ink);
    const Image* backdrop = background.image.rgba.empty() ? nullptr : &background.image;

    std::string error;
    Image in, frame;
    ProgressBar progress(count * frames, ProgressWanted(o.quiet, o.progress));
    for (int step = 0; step < count; ++step) {
        const SweepStep& sweepStep = steps[static_cast<std::size_t>(step)];
        // The swept value goes last, so it wins over the same control in base.
        std::vector<ParamSetting> settings = base;
        settings.insert(settings.end(), sweepStep.settings.begin(), sweepStep.settings.end());
        // A fresh instance for every value: the clocks, and so the moment shown, are the same.
        EffectSession session(plugin, gl);
        session.KeyInput(key);
        if (!session.Start(o.width, o.height, &error)) return CommandFailed(error);
        // New for each step, since a show runs once from frame 0; samples is copied in because the
        // next step needs it again.
        RenderShow show(o, music, samples, mappings, params);
        // Each frame overwrites the one before, so the final one remains for the strip. frames
        // must be at least 1, or frame would still hold the previous step's picture.
        for (int i = 0; i < frames; ++i) {
            if (!RenderRunFrame(session, input, o, i, show, settings, in, frame, &error))
                return CommandFailed(error);
            if (step == 0 && i == 0 && key) {
                const std::string coverage = KeyCoverageOfLastFrame(session, in);
                if (!coverage.empty()) std::cerr << "fxhost: warning: " << coverage << "\n";
            }
            progress.Update(step * frames + i + 1);
        }
        // A colour's parts show as numbers: its own text is the colour.
        const std::string shown = sweepStep.colour
                                      ? sweepStep.value
                                      : plugin.ParamDisplay(session.instance(), swept->index);
        out << sweepStep.value << "\t" << shown << "\n";
        // Stopped only after ParamDisplay has read the text from the live instance.
        session.Stop();
        const int left = step * (o.width + kGap);
        Place(strip, OverBackground(frame, backdrop, background.rgb), left);
        DrawLabel(strip, left, o.height + kGap, o.width, shown, scale, ink);
    }
    progress.Finish();
    if (!WritePng(o.output, strip, false, &error)) return CommandFailed(error);
    if (!o.quiet) std::cerr << "fxhost: wrote " << o.output << "\n";
    return 0;
}
