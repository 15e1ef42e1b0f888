// The music's levels and the mappings on real recordings: lmms-common's drum
// samples and loops, fetched by the short beat evaluation into the build tree
// (skipped where the package could not be had).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "host/audio/audio_decode.h"
#include "host/core/live_music.h"
#include "host/core/show_core.h"
#include "host/core/track_playback.h"
#include "host/core/whole_track_music.h"
#include "support/run_program.h"
#include "support/virtual_display.h"

namespace {

namespace fs = std::filesystem;

const fs::path kEval = BEAT_EVAL_DIR;
const fs::path kDrums = kEval / "lmms/usr/share/lmms/samples/drums";

std::vector<float> Decode(const fs::path& path, int rate = kAnalysisRate) {
    std::vector<float> samples;
    std::string error;
    EXPECT_TRUE(DecodeAudioFile(path.string(), rate, samples, &error)) << error;
    return samples;
}

// Adds a sample into a track at a time.
void Place(std::vector<float>& track, const std::vector<float>& sample, double at, float gain) {
    const std::size_t first = static_cast<std::size_t>(std::lround(at * kAnalysisRate));
    for (std::size_t i = 0; i < sample.size() && first + i < track.size(); ++i)
        track[first + i] += gain * sample[i];
}

// When each level first crosses `threshold` from below, hop by hop.
std::vector<double> Rises(const std::vector<float>& track, Level level, float threshold) {
    MusicLevels levels;
    levels.Start(kAnalysisRate);
    std::vector<LevelValues> hops;
    levels.Feed(track.data(), track.size(), hops);
    std::vector<double> rises;
    for (std::size_t i = 0; i < hops.size(); ++i) {
        const float was = i > 0 ? hops[i - 1][static_cast<std::size_t>(level)] : 0.0f;
        const float now = hops[i][static_cast<std::size_t>(level)];
        if (was < threshold && now >= threshold) rises.push_back((i + 1) * MusicLevels::kHopSeconds);
    }
    return rises;
}

class RecordedMusic : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kDrums / "kick01.ogg") || !fs::exists(kEval / "house_loop01.wav"))
            GTEST_SKIP() << "lmms-common's samples are not in " << kEval;
    }
};

// Real kicks with real closed hats between them: the bass rises on each kick
// within 30 ms, and never on a hat.
TEST_F(RecordedMusic, BassRisesWithinThirtyMillisecondsOfEachKick) {
    const std::vector<float> kick = Decode(kDrums / "kick01.ogg");
    const std::vector<float> hat = Decode(kDrums / "hihat_closed01.ogg");
    const std::vector<float> snare = Decode(kDrums / "snare01.ogg");
    std::vector<float> track(static_cast<std::size_t>(8.0 * kAnalysisRate), 0.0f);
    std::vector<double> kicks;
    for (double t = 0.5; t < 7.5; t += 0.5) {
        kicks.push_back(t);
        Place(track, kick, t, 0.8f);
        Place(track, hat, t + 0.25, 0.6f);
        // A snare on the backbeat of every second bar: loud, but above the bass.
        if (static_cast<int>(std::lround(t * 2.0)) % 4 == 3) Place(track, snare, t + 0.25, 0.7f);
    }
    const std::vector<double> rises = Rises(track, Level::kBass, 0.6f);
    ASSERT_EQ(rises.size(), kicks.size());
    for (std::size_t i = 0; i < kicks.size(); ++i) {
        EXPECT_GE(rises[i], kicks[i]) << "kick " << i;
        EXPECT_LE(rises[i] - kicks[i], 0.030) << "kick " << i;
    }
}

// A recorded house loop (4 beats in 1.690 s, a kick on each): the bass rises
// once a beat, a beat apart, and the hits envelope jumps on the kicks too.
TEST_F(RecordedMusic, BassAndHitsFollowTheKicksOfARecordedLoop) {
    const std::vector<float> track = Decode(kEval / "house_loop01.wav");
    const double beat = 1.690 / 4.0;
    const double beats = static_cast<double>(track.size()) / kAnalysisRate / beat;
    const std::vector<double> bass = Rises(track, Level::kBass, 0.6f);
    ASSERT_GE(static_cast<double>(bass.size()), beats - 1.0);
    ASSERT_LE(static_cast<double>(bass.size()), beats + 1.0);
    for (std::size_t i = 1; i < bass.size(); ++i) EXPECT_NEAR(bass[i] - bass[i - 1], beat, 0.03) << i;
    const std::vector<double> hits = Rises(track, Level::kHits, 0.9f);
    for (double kick : bass)
        EXPECT_TRUE(std::any_of(hits.begin(), hits.end(), [kick](double h) { return std::fabs(h - kick) < 0.03; }))
            << "no hit near the kick at " << kick;
}

std::vector<HostParam> GlowOnly() {
    HostParam glow;
    glow.name = "Glow";
    glow.type = FF_TYPE_STANDARD;
    glow.defaultValue = 0.1f;
    return {glow};
}

// The values a front end sends for Glow, mapped to the bass, at `fps` frames a second.
std::vector<float> GlowAt(double fps, ShowCore& core, const std::function<void(double)>& play, int frames) {
    Modulation m;
    std::string error;
    EXPECT_TRUE(ParseModulation(GlowOnly(), "Glow=bass:0.8:5:150", m, &error)) << error;
    core.SetModulations({m}, GlowOnly());
    std::vector<float> glow;
    for (int i = 0; i < frames; ++i) {
        const double t = i / fps;
        play(t);
        glow.push_back(core.Frame(t, {}).controls.at(0).value);
    }
    return glow;
}

// Render (the whole track analysed, played frame by frame), the view (the
// file played in step with its clock into a live tracker) and OBS (10 ms
// packets at 48 kHz, each stamped when it arrives) send the same values for
// the same sound at the same time, within one frame.
TEST_F(RecordedMusic, RenderViewAndObsSendTheSameValues) {
    const std::vector<float> track = Decode(kEval / "house_loop01.wav");
    const int frames = static_cast<int>(track.size() * 30 / kAnalysisRate) - 1;
    // Render is also asked ten times a frame, to know its values between frames.
    constexpr int kFine = 10;

    ShowCore render;
    auto whole = std::make_unique<WholeTrackMusic>();
    std::string error;
    ASSERT_TRUE(whole->Analyse(track, kAnalysisRate, &error)) << error;
    render.UseMusic(std::move(whole), kAnalysisRate);
    TrackPlayback renderTrack(track, kAnalysisRate);
    const std::vector<float> rendered =
        GlowAt(30.0 * kFine, render, [&](double t) { renderTrack.PlayTo(t, render); }, frames * kFine);

    ShowCore view;
    auto live = std::make_unique<LiveMusic>();
    ASSERT_TRUE(live->Start(kAnalysisRate, &error)) << error;
    view.UseMusic(std::move(live), kAnalysisRate);
    TrackPlayback viewTrack(track, kAnalysisRate);
    const std::vector<float> viewed = GlowAt(30.0, view, [&](double t) { viewTrack.PlayTo(t, view); }, frames);

    const std::vector<float> at48 = [&] {
        // The same loop at the rate OBS mixes at.
        return Decode(kEval / "house_loop01.wav", 48000);
    }();
    ShowCore obs;
    auto heard = std::make_unique<LiveMusic>();
    ASSERT_TRUE(heard->Start(48000, &error)) << error;
    obs.UseMusic(std::move(heard), 48000);
    std::size_t sent = 0;
    const std::vector<float> obsValues = GlowAt(30.0, obs, [&](double t) {
        // Packets of 480 samples arrive as they finish playing.
        while ((sent + 480) / 48000.0 <= t + 1e-9 && sent + 480 <= at48.size()) {
            obs.Hear(at48.data() + sent, 480, (sent + 480) / 48000.0);
            sent += 480;
        }
    }, frames);

    // What analysing at another rate (48 kHz in OBS) moves a level by.
    constexpr float kSlack = 0.05f;
    float lowest = 1.0f, highest = 0.0f;
    for (std::size_t i = 1; i + 1 < viewed.size(); ++i) {
        // Render's values from one frame before to one frame after.
        const auto from = rendered.begin() + static_cast<std::ptrdiff_t>((i - 1) * kFine);
        const auto to = rendered.begin() + static_cast<std::ptrdiff_t>((i + 1) * kFine + 1);
        const float lo = *std::min_element(from, to) - kSlack, hi = *std::max_element(from, to) + kSlack;
        lowest = std::min(lowest, rendered[i * kFine]);
        highest = std::max(highest, rendered[i * kFine]);
        EXPECT_TRUE(viewed[i] >= lo && viewed[i] <= hi) << "view, frame " << i << ": " << viewed[i];
        EXPECT_TRUE(obsValues[i] >= lo && obsValues[i] <= hi) << "OBS, frame " << i << ": " << obsValues[i];
    }
    // And the mapping moves Glow a long way with the kicks.
    EXPECT_LT(lowest, 0.45f);
    EXPECT_GT(highest, 0.8f);
}

// What a render with a mapping on a recorded loop writes: the frames, and
// the values its modulation log says were sent.
struct MappedRender {
    std::string frames;                // the PAM stream, byte for byte
    std::vector<double> glow;          // per frame: the last mapping's value
};

MappedRender RenderLoop(const fs::path& work, const std::vector<std::string>& extra) {
    fs::create_directories(work);
    std::vector<std::string> argv = {FXHOST_PATH, "render", SILKRUN_PLUGIN_PATH, "--audio",
                                     (kEval / "house_loop01.wav").string(), "--seconds", "4", "--size", "96x64",
                                     "--output", (work / "frames.pam").string(), "--quiet",
                                     "--modulation-log", (work / "log.csv").string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    const testrun::Outcome run = testrun::RunProgram(argv, work);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    MappedRender r;
    r.frames = testrun::ReadBytes(work / "frames.pam");
    std::istringstream log(testrun::ReadBytes(work / "log.csv"));
    std::string line;
    std::getline(log, line);  // the header
    while (std::getline(log, line)) r.glow.push_back(std::stod(line.substr(line.rfind(',') + 1)));
    return r;
}

// The same mapping renders the same frames twice; the control it maps moves
// with the kicks, and the frames differ from the run without it.
TEST_F(RecordedMusic, AMappingRendersTheSameTwiceAndMovesWithTheMusic) {
    const fs::path work = fs::path(BEAT_EVAL_DIR) / "mapped-render";
    const std::vector<std::string> mapped = {"--modulate", "Glow=bass:0.8:5:150"};
    const MappedRender once = RenderLoop(work / "once", mapped);
    const MappedRender again = RenderLoop(work / "again", mapped);
    const MappedRender plain = RenderLoop(work / "plain", {});
    ASSERT_FALSE(once.frames.empty());
    EXPECT_TRUE(once.frames == again.frames) << "a mapped render is not repeatable";
    EXPECT_FALSE(once.frames == plain.frames) << "the mapping changed no frame";
    ASSERT_EQ(once.glow.size(), 120u);
    // A kick a beat (about 13 frames at 30 fps): each second, Glow both rises
    // far above its own value (0.12) and falls back towards it.
    for (std::size_t from = 15; from + 30 <= once.glow.size(); from += 30) {
        const auto begin = once.glow.begin() + static_cast<std::ptrdiff_t>(from);
        EXPECT_GT(*std::max_element(begin, begin + 30), 0.8) << "second from frame " << from;
        EXPECT_LT(*std::min_element(begin, begin + 30), 0.5) << "second from frame " << from;
    }
}

// The view, playing a recorded loop, hands on its tempo at the true tempo or
// its half or double within 8 beats of the loop's start, and never another.
TEST_F(RecordedMusic, TheViewFollowsARecordedLoopWithinEightBeats) {
    constexpr double kLoopBpm = 142.0;  // house_loop01: 4 beats in 1.690 s
    constexpr double kLevels[] = {0.5, 1.0, 2.0};
    VirtualDisplay display;
    std::string error;
    ASSERT_TRUE(display.Start(800, 600, &error)) << error;
    const fs::path work = fs::path(BEAT_EVAL_DIR) / "view_follows_loop";
    fs::create_directories(work);
    const fs::path script = work / "script.txt";
    std::ofstream(script) << "wait 180\nquit\n";
    const testrun::Outcome run = testrun::RunProgram(
        {FXHOST_PATH, "view", "--size", "160x90", "--window", "560x400", "--fps", "30", "--audio",
         (kEval / "house_loop01.wav").string(), "--script", script.string()},
        work, display.name());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string mark = "audio tempo ";
    std::size_t told = 0;
    for (std::size_t at = run.err.find(mark); at != std::string::npos; at = run.err.find(mark, at + 1), ++told) {
        const double bpm = std::atof(run.err.c_str() + at + mark.size());
        const std::size_t when = run.err.find(" at ", at);
        ASSERT_NE(when, std::string::npos) << run.err;
        const double seconds = std::atof(run.err.c_str() + when + 4);
        // Within 4 % of the tempo, its half or its double.
        const bool allowed = std::any_of(std::begin(kLevels), std::end(kLevels), [bpm](double level) {
            return std::fabs(bpm - level * kLoopBpm) <= 0.04 * level * kLoopBpm;
        });
        EXPECT_TRUE(allowed) << bpm << " BPM at " << seconds << " s";
        if (told == 0) {
            EXPECT_LE(seconds * kLoopBpm / 60.0, 8.0) << "first told at " << seconds << " s";
        }
    }
    EXPECT_GT(told, 0u) << run.err;
}

}  // namespace
