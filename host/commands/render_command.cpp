#include "host/commands/render_command.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <iostream>

#include "host/audio/audio_decode.h"
#include "host/audio/beat_map.h"
#include "host/core/modulation.h"
#include "host/audio/tempo_estimate.h"
#include "host/commands/progress_bar.h"
#include "host/commands/sweep_strip.h"
#include "host/core/beat_hint.h"
#include "host/core/command_failure.h"
#include "host/core/effect_session.h"
#include "host/platform/platform.h"
#include "host/core/fixed_step.h"
#include "host/core/headless_host.h"
#include "host/core/key_coverage.h"
#include "host/core/key_pick.h"
#include "host/core/look.h"
#include "host/core/look_modulations.h"
#include "host/core/preset_lookup.h"
#include "host/media/frame_input.h"
#include "host/media/frame_output.h"

namespace {

// Below this the tempo heard is no more than noise's (white noise scores
// about 0.02 over a whole file).
constexpr float kTempoHeardAtAll = 0.1f;

// What a run without a sure beat does instead, as the warnings end: the
// effect's own bar, at the tempo an effect starts at, until --bpm gives one.
std::string FixedTempoSaid() {
    char said[120];
    std::snprintf(said, sizeof said, "; using the fixed tempo, the effect's own %.0f BPM (--bpm sets another)",
                  kDefaultTempo);
    return said;
}

// The beat of the --audio track, analysed whole before the first frame.
// False (with a warning) leaves the run to the fixed tempo, as without --audio.
bool AnalyseSoundtrack(const std::vector<float>& samples, const std::string& path, WholeTrackMusic& music,
                       bool quiet) {
    std::string error;
    if (!music.Analyse(samples, kAnalysisRate, &error)) {
        std::cerr << "fxhost: warning: " << error << FixedTempoSaid() << "\n";
        return false;
    }
    const BeatMap& map = music.map();
    if (map.empty()) {
        // Noise and hum score a tempo too, at a confidence near 0: no beat.
        const float heard = map.HeardTempo();
        if (!(heard > 0.0f) || map.HeardConfidence() < kTempoHeardAtAll) {
            std::cerr << "fxhost: warning: found no steady beat in " << path << FixedTempoSaid() << "\n";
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
                  << ")" << FixedTempoSaid() << "\n";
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

RenderShow::RenderShow(const RenderOptions& o, const WholeTrackMusic* music, std::vector<float> samples,
                       std::vector<Modulation> mappings, const std::vector<HostParam>& params)
    : track_(std::move(samples), kAnalysisRate) {
    // The tempo was checked when the options were read.
    if (o.bpm > 0.0) core_.SetTempo(o.bpm);
    if (music || !track_.samples().empty()) {
        core_.UseMusic(std::make_unique<WholeTrackMusic>(music ? *music : WholeTrackMusic()), kAnalysisRate);
        // --bpm wins, and a track with no sure beat leaves the tempo: the
        // sound still moves what is mapped to it.
        core_.SetFollowing(music != nullptr && !(o.bpm > 0.0));
    }
    core_.SetModulations(std::move(mappings), params);
}

FrameInputs RenderShow::Frame(double t, const std::vector<ParamSetting>& settings) {
    track_.PlayTo(t, core_);
    FrameInputs inputs = core_.Frame(t, settings);
    if (log_) {
        char cell[32];
        std::snprintf(cell, sizeof cell, "%.6f", t);
        *log_ << cell;
        // The columns LogTo names: each level a control can follow.
        for (const ModulationSource& s : ModulationSources()) {
            if (!s.fromMusic) continue;
            std::snprintf(cell, sizeof cell, ",%.6f", core_.levels()[static_cast<std::size_t>(s.level)]);
            *log_ << cell;
        }
        for (const Modulation& m : core_.modulations().mappings()) {
            float value = 0.0f;
            for (const ParamSetting& c : inputs.controls)
                if (c.index == m.index) value = c.value;
            std::snprintf(cell, sizeof cell, ",%.6f", value);
            *log_ << cell;
        }
        *log_ << "\n";
    }
    return inputs;
}

void RenderShow::LogTo(std::ostream* log) {
    log_ = log;
    if (!log_) return;
    *log_ << "time";
    for (const ModulationSource& s : ModulationSources())
        if (s.fromMusic) *log_ << "," << s.name;
    for (const Modulation& m : core_.modulations().mappings()) *log_ << "," << ModulationText(m);
    *log_ << "\n";
}

bool RenderRunFrame(EffectSession& session, FrameInput& input, const RenderOptions& o, int i,
                    RenderShow& show, const std::vector<ParamSetting>& settings, Image& in,
                    Image& out, std::string* error) {
    const double t = i / o.fps;
    const FrameInputs inputs = show.Frame(t, settings);
    // The seed moves the built-in performer to another point of its sway.
    return input.Next(t + 10.0 * o.seed, o.width, o.height, in, error) &&
           session.Render(in, inputs, out, error);
}

int RunRender(const RenderOptions& options) {
    RenderOptions o = options;
    if (o.width < 0 || o.height < 0 || (o.width == 0) != (o.height == 0))
        return UsageMistake("--size must be positive");
    if (!(o.fps > 0.0)) return UsageMistake("--fps must be positive");
    // 0 means "not given": the whole video or --audio track, else the default length.
    if (o.seconds < 0.0 || !std::isfinite(o.seconds)) return UsageMistake("--seconds must be positive");
    int frames = o.frames > 0 ? o.frames
                              : std::max(1, static_cast<int>(std::lround(
                                                (o.seconds > 0.0 ? o.seconds : kDefaultSeconds) * o.fps)));
    std::string error;
    if (!o.key.empty() && !ParseKeyColor(o.key, o.chromaKey, &error)) return UsageMistake(error);
    if (o.output.empty() && o.contactSheet.empty())
        return UsageMistake("nothing to write: give --output and/or --contact-sheet");
    for (const std::string& path : {o.output, o.contactSheet})
        if (!path.empty() && !CheckOutputFolder(path, &error)) return UsageMistake(error);

    HeadlessHost host;
    if (!host.Open(o.library, &error)) {
        std::cerr << "fxhost: " << error << "\n";
        return host.FailureStatus();
    }
    const std::vector<HostParam>& params = host.params;

    Look resolved;
    std::vector<Modulation> mappings;
    if (!ReadGivenLook(params, o.preset, o.settings, o.modulate, resolved, mappings, &error))
        return UsageMistake(error);
    for (const std::string& warning : resolved.warnings) std::cerr << "fxhost: warning: " << warning << "\n";

    std::unique_ptr<FrameInput> input = OpenFrameInput(o.input, o.fps, &error);
    if (!input) return UsageMistake(error);
    // No --size: a picture keeps its own size; the performer draws at any.
    if (o.width == 0) {
        o.width = input->Width() > 0 ? input->Width() : kPerformerWidth;
        o.height = input->Height() > 0 ? input->Height() : kPerformerHeight;
    }
    // A video runs its whole length unless told otherwise, as a track does,
    // and wins over a track: the pictures are what is being made, and a clip
    // held on its last frame looks broken where cut music does not.
    const bool wholeVideo = o.frames == 0 && !(o.seconds > 0.0) && input->Seconds() > 0.0;
    if (wholeVideo) {
        frames = std::max(1, static_cast<int>(std::lround(input->Seconds() * o.fps)));
        if (!o.quiet) {
            char line[200];
            std::snprintf(line, sizeof line, "fxhost: rendering the whole video: %.1f s, %d frames%s\n",
                          input->Seconds(), frames,
                          o.audio.empty() || o.audio == "input"
                              ? ""
                              : "; the --audio track is cut to it (or ends before it)");
            std::cerr << line;
        }
    }

    std::string audioPath = o.audio == "input" ? o.input : o.audio;
    if (o.audio == "input" && o.input.empty())
        return UsageMistake("--audio input needs an --input video with a sound track");
    WholeTrackMusic analysed;
    bool followMusic = false;
    std::vector<float> samples;
    if (!audioPath.empty()) {
        // A sound track asked for and not there is a mistake to stop on (a
        // typo in a script), not a run at the fixed tempo that looks fine.
        if (!DecodeAudioFile(audioPath, kAnalysisRate, samples, &error)) {
            std::cerr << "fxhost: " << error << "\n";
            return 2;
        }
        if (o.frames == 0 && !(o.seconds > 0.0) && !wholeVideo) {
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
        if (!(o.bpm > 0.0)) followMusic = AnalyseSoundtrack(samples, audioPath, analysed, o.quiet);
        ParamDescriptions descriptions;
        if (!descriptions.Load(DescriptionFiles(platform::ExecutableFolder()), host.library.info().uniqueId, &error))
            std::cerr << "fxhost: warning: " << error << "\n";
        const std::string hidden = BeatHiddenHint(descriptions, params, LookValues(params, resolved), true);
        if (!hidden.empty()) std::cerr << "fxhost: warning: " << hidden << "\n";
    }

    Background background;
    if (!ParseBackground(o.background, o.width, o.height, background, &error)) return UsageMistake(error);

    // A fixed step makes renders repeatable: the same settings give the same frames.
    SetFixedFrameStep(1.0 / o.fps);

    if (IsAutoKey(o.key)) {
        // An opening of its own: the run's input starts at its first frame still.
        std::unique_ptr<FrameInput> first = OpenFrameInput(o.input, o.fps, &error);
        Image picture;
        if (!first || !first->Next(10.0 * o.seed, o.width, o.height, picture, &error) ||
            !PickKeyFromBorder(picture, o.chromaKey, o.keySimilarityGiven, &error))
            return UsageMistake(error);
        if (!o.quiet) std::cerr << "fxhost: --key auto picked " << KeyText(o.chromaKey) << "\n";
    }
    ChromaKeyPass key;
    if (!o.key.empty() && !key.Create(o.chromaKey, HostGLContext::GetProc, host.gl, &error))
        return CommandFailed(error);
    ChromaKeyPass* keyed = key.ready() ? &key : nullptr;

    const WholeTrackMusic* music = followMusic ? &analysed : nullptr;
    if (!o.sweep.empty())
        return RenderSweep(host.library, params, host.gl, *input, o, frames, music, samples, mappings,
                           resolved.settings, background, keyed, std::cout);

    std::unique_ptr<FrameOutput> output;
    if (!o.output.empty()) {
        output = OpenFrameOutput(o.output, o.width, o.height, o.fps, background, &error,
                                 Soundtrack{audioPath, frames / o.fps});
        // What it refuses is what was asked: a format it cannot tell, an odd size.
        if (!output) return UsageMistake(error);
    }
    std::unique_ptr<ContactSheet> sheet;
    if (!o.contactSheet.empty())
        sheet = std::make_unique<ContactSheet>(o.contactSheet, o.width, o.height, frames, background);

    EffectSession session(host.library, host.gl);
    session.KeyInput(keyed);
    if (!session.Start(o.width, o.height, &error)) return CommandFailed(error);

    ProgressBar progress(frames, ProgressWanted(o.quiet, o.progress));
    RenderShow show(o, music, std::move(samples), std::move(mappings), params);
    std::ofstream log;
    if (!o.modulationLog.empty()) {
        log.open(o.modulationLog);
        if (!log) return CommandFailed("cannot write " + o.modulationLog);
        show.LogTo(&log);
    }
    Image in, out;
    for (int i = 0; i < frames; ++i) {
        if (!RenderRunFrame(session, *input, o, i, show, resolved.settings, in, out, &error))
            return CommandFailed(error);
        if (i == 0 && keyed) {
            const std::string coverage = KeyCoverageOfLastFrame(session, in);
            if (!coverage.empty()) std::cerr << "fxhost: warning: " << coverage << "\n";
        }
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
