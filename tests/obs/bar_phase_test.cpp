/*
 * Compares BarPhase with a table of clock times and tempos, where a tempo of zero or below gives
 * phase 0.
 */
#include "obs/bar_phase.h"

#include <gtest/gtest.h>

namespace {

struct PhaseCase {
    double seconds, bpm;
    float phase;
};

// At 120 BPM a four-beat bar lasts two seconds.
const PhaseCase kCases[] = {
    {0.0, 120.0, 0.0f},  {0.5, 120.0, 0.25f}, {1.0, 120.0, 0.5f},  {2.0, 120.0, 0.0f},
    {3.5, 120.0, 0.75f}, {1.0, 60.0, 0.25f},  {3.0, 0.0, 0.0f},    {3.0, -10.0, 0.0f},
};

TEST(BarPhase, FollowsTheClockInFourBeatBars) {
    for (const PhaseCase& c : kCases)
        EXPECT_NEAR(BarPhase(c.seconds, c.bpm), c.phase, 1e-6f) << c.seconds << " s at " << c.bpm;
}

TEST(BarPhase, StaysBelowOneOverALongSession) {
    // A bar lasts 1.875 s at 128 BPM, so steps of 0.999 s land all over it.
    for (double t = 0.0; t < 36000.0; t += 0.999)
        EXPECT_LT(BarPhase(t, 128.0), 1.0f);
}

}  // namespace
