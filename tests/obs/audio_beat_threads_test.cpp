// The filter's beat from an OBS audio source, driven as OBS drives it: libobs
// started for real (audio only; its hotkeys want an X display, so it gets an
// Xvfb of its own), a source of the test's that hands OBS packets on a thread
// of its own, OBS calling the filter's capture callback on that thread, and
// the render thread asking for the beat while the settings switch the source.
// Built with ThreadSanitizer: any race fails the run.
#include <gtest/gtest.h>
#include <obs-module.h>
#include <obs.h>
#include <util/platform.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "obs/audio_beat.h"
#include "support/generated_audio.h"
#include "support/virtual_display.h"

namespace {

constexpr const char* kSourceId = "silkrun_test_music";
constexpr uint32_t kRate = 48000;
constexpr uint32_t kPacket = kRate / 100;  // 10 ms, as OBS's own sources send
constexpr double kBpm = 120.0;

// libobs, started once for the whole run, with the test's source kind.
class ObsAudio : public ::testing::Environment {
public:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(display_.Start(64, 64, &error)) << error;
        setenv("DISPLAY", display_.name().c_str(), 1);
        ASSERT_TRUE(obs_startup("en-US", nullptr, nullptr));
        obs_audio_info audio{};
        audio.samples_per_sec = kRate;
        audio.speakers = SPEAKERS_STEREO;
        ASSERT_TRUE(obs_reset_audio(&audio));
        obs_source_info info{};
        info.id = kSourceId;
        info.type = OBS_SOURCE_TYPE_INPUT;
        info.output_flags = OBS_SOURCE_AUDIO;
        info.get_name = [](void*) { return "Silkrun test music"; };
        info.create = [](obs_data_t*, obs_source_t* source) -> void* { return source; };
        info.destroy = [](void*) {};
        obs_register_source(&info);
    }
    void TearDown() override {
        // Sources are destroyed on a thread of OBS's: done before it shuts down.
        obs_wait_for_destroy_queue();
        obs_shutdown();
        display_.Stop();
    }

private:
    VirtualDisplay display_;
};

const auto* const kObs = ::testing::AddGlobalTestEnvironment(new ObsAudio);

GeneratedTrack Drums() {
    TrackSpec spec;
    spec.sound = TrackSpec::Sound::kDrums;
    spec.bpm = kBpm;
    spec.seconds = 8.0;
    spec.rate = static_cast<int>(kRate);
    return GenerateTrack(spec);
}

// A source's own thread sending a looped track to OBS in stereo packets, a few
// times faster than it plays so that the tracker finds the tempo quickly.
class Player {
public:
    Player(obs_source_t* source, const GeneratedTrack& track)
        : source_(source), track_(track), thread_([this] { Run(); }) {}
    ~Player() {
        stop_ = true;
        thread_.join();
    }

private:
    void Run() {
        std::vector<float> left(kPacket), right(kPacket);
        uint64_t timestamp = os_gettime_ns();
        std::size_t at = 0;
        while (!stop_) {
            for (uint32_t i = 0; i < kPacket; ++i, at = (at + 1) % track_.samples.size()) {
                left[i] = track_.samples[at];
                right[i] = 0.5f * track_.samples[at];
            }
            obs_source_audio packet{};
            packet.data[0] = reinterpret_cast<const uint8_t*>(left.data());
            packet.data[1] = reinterpret_cast<const uint8_t*>(right.data());
            packet.frames = kPacket;
            packet.speakers = SPEAKERS_STEREO;
            packet.format = AUDIO_FORMAT_FLOAT_PLANAR;
            packet.samples_per_sec = kRate;
            packet.timestamp = timestamp;
            obs_source_output_audio(source_, &packet);
            timestamp += 1000000000ull * kPacket / kRate;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    obs_source_t* source_;
    const GeneratedTrack& track_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The render thread's side: asks for the beat (and the properties' status now
// and then) as frames are drawn, until `done` holds or time runs out.
HeardMusic RenderUntil(AudioBeat& beat, const std::function<bool(const HeardMusic&)>& done,
                       double seconds) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    HeardMusic heard;
    for (int frame = 0; std::chrono::steady_clock::now() < deadline; ++frame) {
        heard = beat.Hear(os_gettime_ns());
        if (frame % 10 == 0) beat.Status();
        if (done(heard)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    return heard;
}

bool OnTheBeat(const HeardMusic& m) {
    return m.heard && m.beat && std::fabs(m.beat->bpm - kBpm) < 2.0;
}
bool NotHeard(const HeardMusic& m) { return !m.heard; }

// A source of the test's kind, removed from OBS at the end.
struct MusicSource {
    explicit MusicSource(const std::string& name)
        : source(obs_source_create(kSourceId, name.c_str(), nullptr, nullptr)) {}
    ~MusicSource() {
        obs_source_remove(source);
        obs_source_release(source);
    }
    obs_source_t* const source;
};

const GeneratedTrack& TheDrums() {
    static const GeneratedTrack drums = Drums();
    return drums;
}

TEST(ObsAudioBeat, TheRenderThreadHearsTheTempoWhileAudioArrives) {
    MusicSource music("Drums");
    AudioBeat beat(os_gettime_ns);
    beat.Follow("Drums");
    Player player(music.source, TheDrums());
    const HeardMusic heard = RenderUntil(beat, OnTheBeat, 30.0);
    ASSERT_TRUE(heard.heard);
    ASSERT_TRUE(heard.beat.has_value());
    EXPECT_NEAR(heard.beat->bpm, kBpm, 2.0);
    EXPECT_NE(beat.Status().find("BPM"), std::string::npos) << beat.Status();
}

// What takes the filter back to its fixed tempo while the source plays on,
// and what brings the beat back (nothing, for a source removed).
struct Interruption {
    const char* name;
    std::function<void(AudioBeat&, obs_source_t*, const std::string&)> interrupt;
    std::function<void(AudioBeat&, obs_source_t*, const std::string&)> resume;
};

TEST(ObsAudioBeat, InterruptedWhileAudioArrives) {
    const Interruption cases[] = {
        {"muted", [](AudioBeat&, obs_source_t* s, const std::string&) { obs_source_set_muted(s, true); },
         [](AudioBeat&, obs_source_t* s, const std::string&) { obs_source_set_muted(s, false); }},
        {"no source chosen", [](AudioBeat& b, obs_source_t*, const std::string&) { b.Follow(""); },
         [](AudioBeat& b, obs_source_t*, const std::string& n) { b.Follow(n); }},
        {"another source chosen",
         [](AudioBeat& b, obs_source_t*, const std::string&) { b.Follow("Nothing by this name"); },
         [](AudioBeat& b, obs_source_t*, const std::string& n) { b.Follow(n); }},
        {"removed", [](AudioBeat&, obs_source_t* s, const std::string&) { obs_source_remove(s); },
         nullptr},
    };
    for (const Interruption& c : cases) {
        SCOPED_TRACE(c.name);
        // A source of its own each: a removed one lingers under its name.
        MusicSource music(c.name);
        obs_source_t* source = music.source;
        AudioBeat beat(os_gettime_ns);
        beat.Follow(c.name);
        {
            Player player(source, TheDrums());
            ASSERT_TRUE(OnTheBeat(RenderUntil(beat, OnTheBeat, 30.0)));
            // The interruption comes from the settings' thread, as a user's would.
            std::thread([&] { c.interrupt(beat, source, c.name); }).join();
            EXPECT_TRUE(NotHeard(RenderUntil(beat, NotHeard, 5.0)));
            EXPECT_NE(beat.Status().find("fixed tempo"), std::string::npos) << beat.Status();
            if (c.resume) {
                std::thread([&] { c.resume(beat, source, c.name); }).join();
                EXPECT_TRUE(OnTheBeat(RenderUntil(beat, OnTheBeat, 30.0)));
            }
        }
    }
}

TEST(ObsAudioBeat, SwitchedOnAndOffWhileAudioArrives) {
    const std::string name = "Switched drums";
    MusicSource music(name);
    AudioBeat beat(os_gettime_ns);
    Player player(music.source, TheDrums());
    std::atomic<bool> switching{true};
    // The settings' thread: "Beat from" switched between the source,
    // none and one that does not exist, as fast as a user never could.
    std::thread settings([&] {
        const std::string choices[] = {name, "", name, "Nothing by this name"};
        for (std::size_t i = 0; switching; ++i) {
            beat.Follow(choices[i % 4]);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        beat.Follow(name);
    });
    RenderUntil(beat, [](const HeardMusic&) { return false; }, 1.5);
    switching = false;
    settings.join();
    EXPECT_TRUE(OnTheBeat(RenderUntil(beat, OnTheBeat, 30.0)));
}

}  // namespace
