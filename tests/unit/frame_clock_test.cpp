// The frame step and the beat position, driven by a fake monotonic clock and
// the fixed-step environment variable; never by real time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "framework/beat_tracker.h"
#include "framework/frame_clock.h"
#include "support/scoped_env.h"

namespace {

constexpr const char* kFixedDtVariable = "FXQIM_FIXED_DT";
constexpr double kNominal = 1.0 / 60.0;
constexpr float kNominalF = 0.016666668f;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

double g_fakeNow = 0.0;
double FakeNow() { return g_fakeNow; }

// Every test starts with the fake clock, no fixed step and the setting unread,
// and leaves the process as it found it.
class ClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixedDt_.emplace(kFixedDtVariable, nullptr);
        fx::ResetFixedStepForTesting();
        fx::SetMonotonicClockForTesting(&FakeNow);
        g_fakeNow = 0.0;
    }

    void TearDown() override {
        fx::SetMonotonicClockForTesting(nullptr);
        fixedDt_.reset();
        fx::ResetFixedStepForTesting();
    }

    static void SetFixedDt(const char* text) {
        if (text)
            setenv(kFixedDtVariable, text, 1);
        else
            unsetenv(kFixedDtVariable);
    }

    fx::FrameStep Step(double now) {
        g_fakeNow = now;
        return clock_.Advance();
    }

    fx::FrameClock clock_;

private:
    std::optional<testenv::ScopedEnv> fixedDt_;
};

// ---------------------------------------------------------------------------
// Monotonic steps.

struct StepCase {
    const char* label;
    std::vector<double> readings;  // clock seconds at each processed frame
    std::vector<double> steps;     // expected step of each frame
};

std::ostream& operator<<(std::ostream& os, const StepCase& c) { return os << c.label; }

class MonotonicStep : public ClockTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(MonotonicStep, StepsAndTime) {
    const StepCase& c = GetParam();
    ASSERT_EQ(c.readings.size(), c.steps.size());
    double time = 0.0;
    for (std::size_t f = 0; f < c.readings.size(); ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const fx::FrameStep s = Step(c.readings[f]);
        time += c.steps[f];
        EXPECT_EQ(s.step, c.steps[f]);
        EXPECT_EQ(s.dt, static_cast<float>(c.steps[f]));
        EXPECT_EQ(s.time, time);
        EXPECT_GE(s.dt, 0.0f);
        EXPECT_LE(s.dt, 0.1f);
    }
}

const StepCase kStepCases[] = {
    {"FirstFrameIsNominal", {37.25}, {kNominal}},
    {"ClockOriginIsARealReading", {0.0, 0.0625}, {kNominal, 0.0625}},
    {"GapIsTheStep", {1.0, 1.0625, 1.09375}, {kNominal, 0.0625, 0.03125}},
    {"TwoSecondPauseIsCapped", {10.0, 12.0}, {kNominal, 0.1}},
    {"EqualReadingsGiveZero", {4.0, 4.0, 4.0}, {kNominal, 0.0, 0.0}},
    {"BackwardsClockIsNominal", {5.0, 4.0, 4.0625}, {kNominal, kNominal, 0.0625}},
    {"NaNReadingIsNominal", {1.0, kNaN}, {kNominal, kNominal}},
    // The unreadable reading is kept, so the gap to it is unknown too.
    {"AfterNaNReadingStillNominal", {1.0, kNaN, 2.0, 2.0625}, {kNominal, kNominal, kNominal, 0.0625}},
};

INSTANTIATE_TEST_SUITE_P(Clock, MonotonicStep, ::testing::ValuesIn(kStepCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ClockTest, FirstFrameValues) {
    const fx::FrameStep s = Step(3.0);
    EXPECT_EQ(s.dt, kNominalF);
    EXPECT_EQ(s.time, 1.0 / 60.0);
}

TEST_F(ClockTest, CappedStepIsExactlyATenth) {
    Step(1.0);
    EXPECT_EQ(Step(3.0).dt, 0.1f);
    EXPECT_EQ(Step(3.1000001).dt, 0.1f);
}

// ---------------------------------------------------------------------------
// FXQIM_FIXED_DT, read once at the first processed frame.

struct FixedCase {
    const char* label;
    const char* text;  // null: not set
    std::optional<double> step;  // the fixed step, or none when the clock is used
};

std::ostream& operator<<(std::ostream& os, const FixedCase& c) { return os << c.label; }

class FixedStep : public ClockTest, public ::testing::WithParamInterface<FixedCase> {};

TEST_P(FixedStep, SelectsTheStep) {
    const FixedCase& c = GetParam();
    SetFixedDt(c.text);
    // The clock moves by a distinct amount so a fixed step cannot pass for it.
    const double readings[] = {2.0, 2.0625, 2.0625, 1.0};
    const double clockSteps[] = {kNominal, 0.0625, 0.0, kNominal};
    double time = 0.0;
    for (int f = 0; f < 4; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const fx::FrameStep s = Step(readings[f]);
        const double expected = c.step ? *c.step : clockSteps[f];
        time += expected;
        EXPECT_EQ(s.step, expected);
        EXPECT_EQ(s.dt, static_cast<float>(expected));
        EXPECT_EQ(s.time, time);
    }
}

const FixedCase kFixedCases[] = {
    {"Fixed002", "0.02", 0.02},
    {"FixedAboveCapIsCapped", "0.5", 0.1},
    {"LeadingNumberIsTaken", "0.04seconds", 0.04},
    {"Zero", "0", std::nullopt},
    {"Negative", "-1", std::nullopt},
    {"Word", "fast", std::nullopt},
    {"Empty", "", std::nullopt},
    {"Unset", nullptr, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Environment, FixedStep, ::testing::ValuesIn(kFixedCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ClockTest, FixedStepTimeGrowsByTheStep) {
    SetFixedDt("0.02");
    for (int f = 1; f <= 50; ++f) {
        const fx::FrameStep s = Step(0.0);
        EXPECT_EQ(s.dt, 0.02f);
        EXPECT_NEAR(s.time, 0.02 * f, 1e-12);
    }
}

TEST_F(ClockTest, VariableChangedAfterFirstFrameHasNoEffect) {
    SetFixedDt("0.02");
    Step(1.0);
    SetFixedDt("0.05");
    EXPECT_EQ(Step(1.0).dt, 0.02f);
    // The setting is process-wide: a new instance's clock keeps it too.
    fx::FrameClock other;
    EXPECT_EQ(other.Advance().dt, 0.02f);
    unsetenv(kFixedDtVariable);
    EXPECT_EQ(Step(1.0).dt, 0.02f);
}

TEST_F(ClockTest, VariableSetAfterFirstFrameIsNotPickedUp) {
    Step(1.0);
    SetFixedDt("0.02");
    EXPECT_EQ(Step(1.0625).dt, 0.0625f);
}

// ---------------------------------------------------------------------------
// Beat position, fed by the clock's step as the framework feeds it.

class BeatTest : public ClockTest {
protected:
    fx::BeatState Frame(double now) { return beat_.Update(Step(now).step); }

    fx::BeatTracker beat_;
};

TEST_F(BeatTest, FreeRunsAtTwoBeatsPerSecondAt120) {
    // Sixteen frames a second, exact in binary, so every beat edge is sharp.
    constexpr double kFrame = 1.0 / 16.0;
    const fx::BeatState first = Frame(1.0);
    EXPECT_DOUBLE_EQ(first.beatPos, 1.0 / 30.0);
    double previous = first.beatPos;
    for (int k = 1; k <= 80; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        const fx::BeatState s = Frame(1.0 + k * kFrame);
        EXPECT_NEAR(s.beatPos - previous, 0.125, 1e-12);
        // beatPos = 1/30 + k/8 crosses a whole beat every eighth frame, a bar
        // every thirty-second.
        EXPECT_EQ(s.newBeat, k % 8 == 0);
        EXPECT_EQ(s.newBar, k % 32 == 0);
        EXPECT_NEAR(s.barPhase, std::fmod(s.beatPos, 4.0) / 4.0, 1e-6);
        previous = s.beatPos;
    }
    // Eighty frames make five seconds: ten beats.
    EXPECT_NEAR(previous - first.beatPos, 80.0 / 16.0 * 2.0, 1e-9);
}

TEST_F(BeatTest, UnusableTempoIsIgnored) {
    for (float tempo : {1000.0f, 1.0f, 0.0f, -120.0f, 5000.0f,
                        std::numeric_limits<float>::quiet_NaN(),
                        std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(tempo);
        beat_.SetHostBeat(tempo, 0.0f);
        EXPECT_EQ(beat_.tempo(), 120.0f);
    }
}

TEST_F(BeatTest, TempoJustInsideTheLimitsIsAccepted) {
    for (float tempo : {999.9f, 1.001f, 87.5f}) {
        beat_.SetHostBeat(tempo, 0.0f);
        EXPECT_EQ(beat_.tempo(), tempo);
    }
}

TEST_F(BeatTest, AcceptedTempoDrivesTheFreeBeat) {
    beat_.SetHostBeat(90.0f, 0.0f);
    Frame(1.0);
    const double before = Frame(1.0625).beatPos;
    EXPECT_NEAR(Frame(1.125).beatPos - before, 90.0 * 0.0625 / 60.0, 1e-12);
}

struct PhaseCase {
    float sent;
    double beatPos;  // after a host phase of 0.25 on the frame before
};

TEST_F(BeatTest, BarPhaseIsReducedIntoOneBar) {
    const PhaseCase cases[] = {
        {2.75f, 3.0},
        {-0.25f, 3.0},
        {0.75f, 3.0},
        {1.0f, 0.0},
        {-1e-9f, 0.0},  // rounds to a whole bar, not to a phase of 1
    };
    for (const PhaseCase& c : cases) {
        SCOPED_TRACE(c.sent);
        fx::BeatTracker beat;
        beat.SetHostBeat(120.0f, 0.5f);
        beat.Update(kNominal);
        beat.SetHostBeat(120.0f, 0.25f);
        beat.Update(kNominal);  // now following the host
        beat.SetHostBeat(120.0f, c.sent);
        const fx::BeatState s = beat.Update(kNominal);
        EXPECT_EQ(s.beatPos, c.beatPos);
        EXPECT_GE(s.barPhase, 0.0f);
        EXPECT_LT(s.barPhase, 1.0f);
    }
}

TEST_F(BeatTest, NonFiniteBarPhaseIsIgnored) {
    beat_.SetHostBeat(120.0f, 0.25f);
    Frame(1.0);
    beat_.SetHostBeat(120.0f, 0.5f);
    EXPECT_EQ(Frame(1.0625).beatPos, 2.0);
    beat_.SetHostBeat(120.0f, std::numeric_limits<float>::quiet_NaN());
    const fx::BeatState s = Frame(1.125);
    EXPECT_EQ(s.beatPos, 2.0);
    EXPECT_FALSE(s.newBeat);
}

struct HostFrame {
    float phase;
    double beatPos;
    bool newBeat;
    bool newBar;
};

TEST_F(BeatTest, FollowsTheHostsBarPhase) {
    // The first frame still runs freely; the phase's first move hands the beat
    // to the host, and the wrap from 0.75 to 0 counts a bar.
    const HostFrame frames[] = {
        {0.0f, 1.0 / 30.0, false, false},
        {0.25f, 1.0, true, false},
        {0.5f, 2.0, true, false},
        {0.75f, 3.0, true, false},
        {0.0f, 4.0, true, true},
        {0.0f, 4.0, false, false},  // a standing phase holds the beat still
        {0.0f, 4.0, false, false},
        {0.5f, 6.0, true, false},
        {0.0f, 4.0, true, false},   // exactly half a bar back is no wrap, but a beat change
        {0.75f, 7.0, true, false},
        {0.24f, 8.96, true, true},  // just over half a bar back wraps
    };
    double now = 1.0;
    for (std::size_t f = 0; f < std::size(frames); ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        beat_.SetHostBeat(120.0f, frames[f].phase);
        const fx::BeatState s = Frame(now);
        now += kNominal;
        EXPECT_NEAR(s.beatPos, frames[f].beatPos, 1e-6);
        EXPECT_EQ(s.newBeat, frames[f].newBeat);
        EXPECT_EQ(s.newBar, frames[f].newBar);
    }
}

TEST_F(BeatTest, PhaseMovingBackCountsNoBar) {
    beat_.SetHostBeat(120.0f, 0.1f);
    Frame(1.0);
    beat_.SetHostBeat(120.0f, 0.3f);
    const fx::BeatState ahead = Frame(1.0625);
    beat_.SetHostBeat(120.0f, 0.2f);
    const fx::BeatState back = Frame(1.125);
    EXPECT_NEAR(back.beatPos - ahead.beatPos, -0.4, 1e-6);
    EXPECT_FALSE(back.newBar);
    // 1.2 back to 0.8 crosses a whole beat, and any change of the count is a beat.
    EXPECT_TRUE(back.newBeat);
}

TEST_F(BeatTest, FirstFrameNeverFlags) {
    struct Start {
        float tempo;
        float phase;
        double step;
    };
    // Without a previous frame there is nothing to compare with, whatever the
    // tempo, phase or step of the first one.
    const Start starts[] = {{120.0f, 0.0f, kNominal}, {999.0f, 0.99f, 0.1}, {120.0f, 0.75f, 0.1}};
    for (const Start& start : starts) {
        fx::BeatTracker beat;
        beat.SetHostBeat(start.tempo, start.phase);
        const fx::BeatState s = beat.Update(start.step);
        EXPECT_FALSE(s.newBeat);
        EXPECT_FALSE(s.newBar);
    }
}

}  // namespace
