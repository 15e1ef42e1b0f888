// The capture device's reader thread against the thread that takes its sound,
// as the view's capture does: built with ThreadSanitizer, any race fails the
// run. The device is ALSA's default, made for the test a file of drums played
// through ALSA's file plugin (PulseAudio pointed nowhere, so it is passed over).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "host/audio/audio_decode.h"
#include "host/audio/live_beat_tracker.h"
#include "support/generated_audio.h"
#include "support/scoped_env.h"

namespace {

namespace fs = std::filesystem;

constexpr double kBpm = 120.0;
// What ALSA hands ffmpeg unless asked otherwise: 48 kHz stereo 16-bit.
constexpr int kDeviceRate = 48000;

class CaptureDevice : public ::testing::Test {
protected:
    CaptureDevice()
        : dir_(fs::temp_directory_path() /
               ("silkrun_capture_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        fs::create_directories(dir_);
        TrackSpec spec;
        spec.sound = TrackSpec::Sound::kDrums;
        spec.bpm = kBpm;
        spec.seconds = 8.0;
        spec.rate = kDeviceRate;
        const GeneratedTrack track = GenerateTrack(spec);
        std::ofstream raw(dir_ / "drums.raw", std::ios::binary);
        for (float s : track.samples) {
            const auto v = static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
            raw.write(reinterpret_cast<const char*>(&v), sizeof v);  // left
            raw.write(reinterpret_cast<const char*>(&v), sizeof v);  // right
        }
        std::ofstream(dir_ / ".asoundrc") << "pcm.!default {\n"
                                             "  type file\n"
                                             "  slave.pcm \"null\"\n"
                                             "  file \"/dev/null\"\n"
                                             "  infile \"" << (dir_ / "drums.raw").string() << "\"\n"
                                             "  format \"raw\"\n"
                                             "}\n";
    }
    ~CaptureDevice() override { fs::remove_all(dir_); }

    const fs::path dir_;
    // ALSA reads ~/.asoundrc; ffmpeg inherits both.
    const testenv::ScopedEnv home_{"HOME", dir_.c_str()};
    const testenv::ScopedEnv pulse_{"PULSE_SERVER", ("unix:" + (dir_ / "no-pulse").string()).c_str()};
};

TEST_F(CaptureDevice, SoundTakenWhileItArrivesReachesTheTracker) {
    AudioStream stream;
    std::string error;
    ASSERT_TRUE(stream.OpenCapture(kAnalysisRate, &error)) << error;
    LiveBeatTracker tracker;
    ASSERT_TRUE(tracker.Start(kAnalysisRate, &error)) << error;
    std::vector<float> arrived;
    BeatInfo beat;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Frames at about 100 a second, as the view draws, until six seconds of
    // the drums have been heard.
    while (tracker.Time() < 6.0 && stream.Running() && std::chrono::steady_clock::now() < deadline) {
        arrived.clear();
        stream.Take(arrived);
        tracker.Feed(arrived.data(), arrived.size());
        beat = tracker.At(tracker.Time());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stream.Stop();
    ASSERT_GE(tracker.Time(), 6.0) << "the device sent too little";
    // Sound lost or shuffled between the threads would not keep the beat.
    ASSERT_TRUE(beat.hasTempo);
    EXPECT_NEAR(beat.bpm, kBpm, 2.0);
}

TEST_F(CaptureDevice, StoppedWhileReading) {
    for (int delayMs : {0, 5, 50, 300}) {
        SCOPED_TRACE(delayMs);
        AudioStream stream;
        std::string error;
        ASSERT_TRUE(stream.OpenCapture(kAnalysisRate, &error)) << error;
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        std::vector<float> arrived;
        stream.Take(arrived);
        stream.Stop();
        EXPECT_FALSE(stream.Running());
        // Opened again after a stop: the same object, a new reader.
        ASSERT_TRUE(stream.OpenCapture(kAnalysisRate, &error)) << error;
    }
}

}  // namespace
