#pragma once
// `fxhost render --sweep NAME`: what one control does, as a strip. The same run
// is rendered once for each of the control's values, from its minimum to its
// maximum, on a fresh instance each time, and the last frames are laid side by
// side over the background, each with the plug-in's text for its value under it.
#include <string>
#include <vector>

#include "host/commands/render_command.h"
#include "host/core/effect_session.h"
#include "host/media/frame_input.h"
#include "host/media/frame_output.h"

// The values a sweep shows: every option of an option list, off and on for a
// toggle, otherwise `steps` values evenly from the minimum to the maximum.
std::vector<float> SweepValues(const HostParam& param, int steps);

// One picture of a sweep: the settings that make it and the value's text.
struct SweepStep {
    std::vector<ParamSetting> settings;
    std::string value;  // "0.25", or "#rrggbb" for a colour
    bool colour;
};

// The steps of a sweep: SweepValues, except for a colour (its red part named,
// with green and blue after it), which goes round the colour wheel in
// `steps` colours.
std::vector<SweepStep> SweepSteps(const std::vector<HostParam>& params, const HostParam& param,
                                  int steps);

// Renders the strip into options.output (a PNG), each frame with the beat of
// music (null: the fixed tempo, if any) and the input keyed through key (null:
// as it is), and prints one line per frame, "value<TAB>the plug-in's text for
// it", to out; progress and "wrote" go to standard error, as render's do.
// Returns the exit code.
int RenderSweep(const PluginLibrary& plugin, const std::vector<HostParam>& params,
                const hostgl::Api& gl, FrameInput& input, const RenderOptions& options,
                int frames, const WholeTrackMusic* music, const std::vector<float>& samples,
                const std::vector<Modulation>& mappings, const std::vector<ParamSetting>& base,
                const Background& background, ChromaKeyPass* key, std::ostream& out);
