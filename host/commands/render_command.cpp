#include "host/commands/render_command.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <iostream>

#include "host/audio/audio_decode.h"
#include "host/audio/beat_map.h"
#include "host/audio/tempo_estimate.h"
#include "host/commands/progress_bar.h"
#include "host/commands/sweep_strip.h"
#include "host/core/beat_hint.h"
#include "host/core/command_failure.h"
#include "host/core/effect_session.h"
#include "host/core/executable_path.h"
#include "host/core/fixed_step.h"
#include "host/core/headless_host.h"
#include "host/core/look.h"
#include "host/core/preset_lookup.h"
#include "host/media/frame_input.h"
#include "host/media/frame_output.h"

namespace {

// Below this the tempo heard is no more than noise's (white noise scores
// about 0.02 over a whole file).
constexpr float kTempoHeardAtAll = 0.1f;

// The beat of the --audio track, analysed whole before the first frame.
// False (with a warning) leaves the run to the fixed tempo, as without --audio.
bool AnalyseSoundtrack(const std::vector<float>& samples, const std::string& path, BeatMap& map,
                       bool quiet) {
    std::string error;
    if (!BeatMap::Analyse(samples, kAnalysisRate, map, &error)) {
        std::cerr << "fxhost: warning: " << error << "; using the fixed tempo\n";
        return false;
    }
    if (map.empty()) {
        // Noise and hum score a tempo too, at a confidence near 0: no beat.
        const float heard = map.HeardTempo();
        if (!(heard > 0.0f) || map.HeardConfidence() < kTempoHeardAtAll) {
            std::cerr << "fxhost: warning: found no steady beat in " << path << "; using the fixed tempo\n";
            return false;
        }
        // A tempo was heard but not trusted (most often: it or its half or
        // double): saying which tells the user more than "no beat".
        char line[240];
        if (map.HeardConfidence() < kTempoConfident)
            std::snprintf(line, sizeof line, "heard %.1f BPM at confidence %.2f, under %.2f", heard,
                          map.HeardConfidence(), kTempoConfident);
        else
            std::snprintf(line, sizeof line, "heard %.1f BPM, but never sure of it four beats in a row", heard);
        std::cerr << "fxhost: warning: not sure of the beat of " << path << " (" << line
                  << "); using the fixed tempo\n";
        return false;
    }
    if (!quiet) {
        char line[160];
        std::snprintf(line, sizeof line,
                      "fxhost: audio tempo %.1f BPM, confidence %.2f, first beat at %.2f s\n",
                      map.Tempo(), map.Confidence(), map.beats().front());
        std::cerr << line;
    }
    return true;
}

}  // namespace

RenderBeat::RenderBeat(const RenderOptions& o, const BeatMap* music)
    : tempo_(o.bpm > 0.0 ? o.bpm : kDefaultTempo) {
    source_ = o.bpm > 0.0 ? static_cast<BeatSource*>(&tempo_) : &hostClock_;
    if (music) {
        music_.emplace([music](double t) { return HeardOf(music->At(t)); }, tempo_);
        source_ = &*music_;
    }
}

bool RenderRunFrame(EffectSession& session, FrameInput& input, const RenderOptions& o, int i,
                    BeatSource& beat, const std::vector<ParamSetting>& settings, Image& in,
                    Image& out, std::string* error) {
    const double t = i / o.fps;
    const FrameInputs inputs{t, beat.At(t), settings};
    // The seed moves the built-in performer to another point of its sway.
    return input.Next(t + 10.0 * o.seed, o.width, o.height, in, error) &&
           session.Render(in, inputs, out, error);
}

int RunRender(const RenderOptions& options) {
    RenderOptions o = options;
    if (o.width < 0 || o.height < 0 || (o.width == 0) != (o.height == 0))
        return CommandFailed("--size must be positive");
    if (!(o.fps > 0.0)) return CommandFailed("--fps must be positive");
    // 0 means "not given": the whole --audio track, else the default length.
    if (o.seconds < 0.0 || !std::isfinite(o.seconds)) return CommandFailed("--seconds must be positive");
    int frames = o.frames > 0 ? o.frames
                              : std::max(1, static_cast<int>(std::lround(
                                                (o.seconds > 0.0 ? o.seconds : kDefaultSeconds) * o.fps)));
    std::string error;
    if (!o.key.empty() && !ParseKeyColor(o.key, o.chromaKey, &error)) return CommandFailed(error);
    if (o.output.empty() && o.contactSheet.empty())
        return CommandFailed("nothing to write: give --output and/or --contact-sheet");
    for (const std::string& path : {o.output, o.contactSheet})
        if (!path.empty() && !CheckOutputFolder(path, &error)) return CommandFailed(error);

    HeadlessHost host;
    if (!host.Open(o.library, &error)) return CommandFailed(error);
    const std::vector<HostParam>& params = host.params;

    Look resolved;
    if (!o.preset.empty() && !ReadPreset(o.preset, PresetFolders(), params, resolved, &error))
        return CommandFailed(error);
    for (const std::string& a : o.settings)
        if (!ResolveSetting(params, a, resolved, &error)) return CommandFailed(error);
    for (const std::string& warning : resolved.warnings) std::cerr << "fxhost: warning: " << warning << "\n";

    std::string audioPath = o.audio == "input" ? o.input : o.audio;
    if (o.audio == "input" && o.input.empty())
        return CommandFailed("--audio input needs an --input video with a sound track");
    BeatMap beatMap;
    bool followMusic = false;
    if (!audioPath.empty()) {
        std::vector<float> samples;
        // A sound track asked for and not there is a mistake to stop on (a
        // typo in a script), not a run at the fixed tempo that looks fine.
        if (!DecodeAudioFile(audioPath, kAnalysisRate, samples, &error)) {
            std::cerr << "fxhost: " << error << "\n";
            return 2;
        }
        if (o.frames == 0 && !(o.seconds > 0.0)) {
            const double seconds = static_cast<double>(samples.size()) / kAnalysisRate;
            frames = std::max(1, static_cast<int>(std::lround(seconds * o.fps)));
            if (!o.quiet) {
                char line[200];
                std::snprintf(line, sizeof line, "fxhost: rendering the whole track: %.1f s, %d frames\n",
                              seconds, frames);
                std::cerr << line;
            }
        }
        // --bpm wins: the music still goes into the video, at the tempo given.
        if (!(o.bpm > 0.0)) followMusic = AnalyseSoundtrack(samples, audioPath, beatMap, o.quiet);
        ParamDescriptions descriptions;
        if (!descriptions.Load(DescriptionFiles(ExecutableFolder()), host.library.info().uniqueId, &error))
            std::cerr << "fxhost: warning: " << error << "\n";
        const std::string hidden = BeatHiddenHint(descriptions, params, LookValues(params, resolved), true);
        if (!hidden.empty()) std::cerr << "fxhost: warning: " << hidden << "\n";
    }

    std::unique_ptr<FrameInput> input = OpenFrameInput(o.input, o.fps, &error);
    if (!input) return CommandFailed(error);
    // No --size: a picture keeps its own size; the performer draws at any.
    if (o.width == 0) {
        o.width = input->Width() > 0 ? input->Width() : kPerformerWidth;
        o.height = input->Height() > 0 ? input->Height() : kPerformerHeight;
    }

    Background background;
    if (!ParseBackground(o.background, o.width, o.height, background, &error)) return CommandFailed(error);

    // A fixed step makes renders repeatable: the same settings give the same frames.
    SetFixedFrameStep(1.0 / o.fps);

    ChromaKeyPass key;
    if (!o.key.empty() && !key.Create(o.chromaKey, HostGLContext::GetProc, host.gl, &error))
        return CommandFailed(error);
    ChromaKeyPass* keyed = key.ready() ? &key : nullptr;

    const BeatMap* music = followMusic ? &beatMap : nullptr;
    if (!o.sweep.empty())
        return RenderSweep(host.library, params, host.gl, *input, o, frames, music, resolved.settings,
                           background, keyed, std::cout);

    std::unique_ptr<FrameOutput> output;
    if (!o.output.empty()) {
        output = OpenFrameOutput(o.output, o.width, o.height, o.fps, background, &error,
                                 Soundtrack{audioPath, frames / o.fps});
        if (!output) return CommandFailed(error);
    }
    std::unique_ptr<ContactSheet> sheet;
    if (!o.contactSheet.empty())
        sheet = std::make_unique<ContactSheet>(o.contactSheet, o.width, o.height, frames, background);

    EffectSession session(host.library, host.gl);
    session.KeyInput(keyed);
    if (!session.Start(o.width, o.height, &error)) return CommandFailed(error);

    ProgressBar progress(frames, ProgressWanted(o.quiet, o.progress));
    RenderBeat beat(o, music);
    Image in, out;
    for (int i = 0; i < frames; ++i) {
        if (!RenderRunFrame(session, *input, o, i, beat.source(), resolved.settings, in, out, &error))
            return CommandFailed(error);
        if (output && !output->Write(out, i, &error)) return CommandFailed(error);
        if (sheet && sheet->Wants(i)) sheet->Add(out, i);
        progress.Update(i + 1);
    }
    progress.Finish();
    session.Stop();

    if (output && !output->Finish(&error)) return CommandFailed(error);
    if (sheet && !sheet->Finish(&error)) return CommandFailed(error);
    if (!o.quiet) {
        if (!o.output.empty()) std::cerr << "fxhost: wrote " << o.output << "\n";
        if (!o.contactSheet.empty()) std::cerr << "fxhost: wrote " << o.contactSheet << "\n";
    }
    return 0;
}
