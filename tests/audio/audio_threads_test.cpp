// The audio reader thread against the thread that takes its sound, as the
// view's capture does: built with ThreadSanitizer, any race fails the run.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "host/audio/audio_decode.h"
#include "host/audio/live_beat_tracker.h"
#include "support/generated_audio.h"

namespace {

std::string ClickTrack(const char* name, double seconds) {
    TrackSpec spec;
    spec.seconds = seconds;
    spec.noise = 0.01;
    const std::string path = (std::filesystem::temp_directory_path() /
                              (std::string("silkrun_threads_") + name + ".wav")).string();
    EXPECT_TRUE(WriteWav(path, GenerateTrack(spec)));
    return path;
}

TEST(AudioReaderThread, SoundTakenWhileItArrivesReachesTheTracker) {
    const std::string path = ClickTrack("arrives", 2.0);
    AudioStream stream;
    std::string error;
    ASSERT_TRUE(stream.OpenPlayback(path, kAnalysisRate, &error)) << error;
    LiveBeatTracker tracker;
    ASSERT_TRUE(tracker.Start(kAnalysisRate, &error)) << error;
    std::vector<float> arrived;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Frames at about 100 a second, as the view draws.
    while (stream.Running() && std::chrono::steady_clock::now() < deadline) {
        arrived.clear();
        stream.Take(arrived);
        tracker.Feed(arrived.data(), arrived.size());
        tracker.At(tracker.Time());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    arrived.clear();
    stream.Take(arrived);
    tracker.Feed(arrived.data(), arrived.size());
    EXPECT_NEAR(tracker.Time(), 2.0, 0.05);
    stream.Stop();
    std::filesystem::remove(path);
}

TEST(AudioReaderThread, StoppedWhileReading) {
    const std::string path = ClickTrack("stopped", 5.0);
    for (int delayMs : {0, 5, 50, 300}) {
        AudioStream stream;
        std::string error;
        ASSERT_TRUE(stream.OpenPlayback(path, kAnalysisRate, &error)) << error;
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        std::vector<float> arrived;
        stream.Take(arrived);
        stream.Stop();
        EXPECT_FALSE(stream.Running());
        // Opened again after a stop: the same object, a new reader.
        ASSERT_TRUE(stream.OpenPlayback(path, kAnalysisRate, &error)) << error;
    }
    std::filesystem::remove(path);
}

}  // namespace
