// The beat every front end sends: the bar phase from a tempo and a time, and
// the kinds of beat source without music, frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/core/beat_source.h"
#include "host/core/host_beat.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(BarPhase, FollowsTimeInFourBeatBars) {
    struct Case {
        double seconds, bpm;
        float phase;
    };
    const Case cases[] = {
        {0.0, 120.0, 0.0f},  {0.5, 120.0, 0.25f}, {1.0, 120.0, 0.5f}, {2.0, 120.0, 0.0f},
        {3.5, 120.0, 0.75f}, {1.0, 60.0, 0.25f},  {-0.5, 120.0, 0.75f},
        // No tempo, or nothing sane to work from: the bar's start.
        {3.0, 0.0, 0.0f},    {3.0, -10.0, 0.0f},  {kNaN, 120.0, 0.0f}, {1.0, kNaN, 0.0f},
        {kInf, 120.0, 0.0f}, {1.0, kInf, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(BarPhase(c.seconds, c.bpm), c.phase, 1e-6f) << c.seconds << " s at " << c.bpm;
}

TEST(BarPhase, AJustUnfinishedBarIsTheNextOnesStart) {
    // These doubles are below a whole bar but round to 1.0f.
    for (double bars : {1.0 - 1e-12, 7.0 - 1e-10, std::nextafter(3.0, 0.0)}) {
        ASSERT_EQ(static_cast<float>(bars - std::floor(bars)), 1.0f) << bars;
        EXPECT_EQ(BarPhaseOfBars(bars), 0.0f) << bars;
    }
    EXPECT_EQ(BarPhase(2.0 - 1e-12, 120.0), 0.0f);
    for (double t = 0.0; t < 36000.0; t += 0.37) EXPECT_LT(BarPhase(t, 128.0), 1.0f) << t;
}

TEST(DefaultTempo, IsWhatAHandTempoStartsAt) {
    EXPECT_EQ(kDefaultTempo, 120.0f);
    EXPECT_EQ(FixedTempo().bpm(), kDefaultTempo);
    EXPECT_EQ(FixedTempo().At(0.5)->bpm, kDefaultTempo);
}

struct Frame {
    double t;
    std::optional<HostBeat> want;
};

struct SourceCase {
    std::string name;
    std::function<std::unique_ptr<BeatSource>()> make;
    std::vector<Frame> frames;
};

std::unique_ptr<BeatSource> Tapped() {
    auto tempo = std::make_unique<FixedTempo>(90.0);
    // Four taps half a second apart: 120 BPM.
    for (int i = 0; i < 4; ++i) tempo->Tap(10.0 + 0.5 * i, 1.25 + 0.5 * i);
    tempo->Tap(20.0, 3.25);  // a new series: the tempo kept, the downbeat on this tap
    tempo->Tap(20.1, 3.35);  // 600 BPM: no tempo, ignored
    return tempo;
}

std::unique_ptr<BeatSource> Followed() {
    auto tempo = std::make_unique<FixedTempo>();
    tempo->Follow(HostBeat{128.0f, 0.625f}, 2.0);
    tempo->Follow(HostBeat{900.0f, 0.1f}, 2.0);  // no tempo: ignored
    return tempo;
}

TEST(BeatSources, EachKindGivesItsBeatFrameByFrame) {
    const std::vector<SourceCase> cases = {
        {"host clock", [] { return std::make_unique<HostClockBeat>(); },
         {{0.0, std::nullopt}, {1.5, std::nullopt}}},
        {"typed tempo", [] { return std::make_unique<FixedTempo>(124.0); },
         {{0.0, HostBeat{124.0f, 0.0f}}, {60.0 / 124.0, HostBeat{124.0f, 0.25f}},
          {5.0, HostBeat{124.0f, BarPhase(5.0, 124.0)}}}},
        {"tapped tempo", Tapped,
         {{3.25, HostBeat{120.0f, 0.0f}}, {3.75, HostBeat{120.0f, 0.25f}},
          {4.25 + 2.0, HostBeat{120.0f, 0.5f}}}},
        {"followed beat carried on", Followed,
         {{2.0, HostBeat{128.0f, 0.625f}}, {2.0 + 60.0 / 128.0, HostBeat{128.0f, 0.875f}}}},
    };
    for (const SourceCase& c : cases) {
        std::unique_ptr<BeatSource> source = c.make();
        for (const Frame& f : c.frames) {
            const std::optional<HostBeat> got = source->At(f.t);
            ASSERT_EQ(got.has_value(), f.want.has_value()) << c.name << " at " << f.t;
            if (!got) continue;
            EXPECT_FLOAT_EQ(got->bpm, f.want->bpm) << c.name << " at " << f.t;
            EXPECT_NEAR(got->barPhase, f.want->barPhase, 1e-6f) << c.name << " at " << f.t;
        }
    }
}

}  // namespace
