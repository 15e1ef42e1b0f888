// Two Link sessions in one process, as the view's render and UI threads use
// them: one thread reads the beat each "frame", another proposes tempos, a
// third reads the session for a status line, while Link's own threads find
// the other peer and carry the tempo across. Built with ThreadSanitizer, and
// run only inside the network namespace the Link tests make (Link
// multicasts): any race fails the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "host/core/link_session.h"

namespace {

using Clock = std::chrono::steady_clock;

bool Within(Clock::time_point deadline, const std::function<bool()>& done) {
    while (Clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// Two peers, "the DJ" and "the view", that have found each other; only
// inside the Link tests' namespace (Link multicasts).
class LinkThreads : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("SILKRUN_LINK_NAMESPACE")) GTEST_SKIP() << "only inside the Link tests' namespace";
        std::string error;
        ASSERT_TRUE(dj.Join(128.0, &error)) << error;
        ASSERT_TRUE(view.Join(120.0, &error)) << error;
        ASSERT_TRUE(Within(Clock::now() + std::chrono::seconds(10), [&] { return view.Now().peers > 0; }))
            << "the two sessions never met";
    }
    LinkSession dj, view;
};

TEST_F(LinkThreads, FramesProposalsAndStatusLinesRunTogether) {

    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread render([&] {
        while (!stop) {
            const HeardMusic heard = view.At(0.0);
            if (heard.beat) {
                EXPECT_TRUE(heard.beat->barPhase >= 0.0f && heard.beat->barPhase < 1.0f);
            }
            ++frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::thread status([&] {
        while (!stop) {
            (void)view.Latest();
            (void)view.SinceBeat(0.0);
            (void)LinkTempoLine(view.LatestMoment());
            std::this_thread::sleep_for(std::chrono::milliseconds(7));
        }
    });
    // A tempo proposed by one peer reaches the other.
    view.ProposeTempo(140.0);
    EXPECT_TRUE(Within(Clock::now() + std::chrono::seconds(5), [&] { return std::fabs(dj.Now().bpm - 140.0) < 0.01; }))
        << "the proposal did not reach the other peer: " << dj.Now().bpm;
    dj.ProposeTempo(100.0);
    EXPECT_TRUE(Within(Clock::now() + std::chrono::seconds(5), [&] { return std::fabs(view.Now().bpm - 100.0) < 0.01; }))
        << "the other peer's tempo did not arrive: " << view.Now().bpm;
    // And a while more of frames and status lines beside Link's threads.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    stop = true;
    render.join();
    status.join();
    EXPECT_GT(frames.load(), 10);
}

// The bar a frame is sent is the session's bar at the moment the frame is
// made: against the other peer's bar at that same moment of Link's clock,
// within 5 ms, at the session's tempo and after the other peer changes it.
TEST_F(LinkThreads, TheBarSentIsTheSessionsWithinFiveMilliseconds) {
    for (double bpm : {128.0, 140.0}) {
        // The two may have met on either's first tempo: the DJ sets the session's.
        dj.ProposeTempo(bpm);
        ASSERT_TRUE(Within(Clock::now() + std::chrono::seconds(5),
                           [&] { return std::fabs(view.Now().bpm - bpm) < 0.01; }))
            << "the session's " << bpm << " BPM did not arrive: " << view.Now().bpm;
        double worst = 0.0;
        for (int frame = 0; frame < 100; ++frame) {
            const HeardMusic heard = view.At(0.0);
            const LinkMoment sent = view.LatestMoment();
            const LinkMoment theirs = dj.Now();
            ASSERT_TRUE(heard.beat.has_value());
            // The other peer's beat at the moment the frame read the session.
            const double beat = theirs.beatPhase - (theirs.micros - sent.micros) * 1e-6 * theirs.bpm / 60.0;
            double apart = 4.0 * heard.beat->barPhase - beat;
            apart -= 4.0 * std::round(apart / 4.0);
            worst = std::max(worst, std::fabs(apart) * 60.0 / bpm);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        std::printf("%.0f BPM: the bar sent lies at most %.3f ms from the other peer's\n", bpm, worst * 1e3);
        EXPECT_LT(worst, 0.005) << bpm << " BPM";
    }
}

}  // namespace
