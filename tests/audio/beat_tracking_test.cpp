// The beat trackers on generated music: the live one as a stream in 10 ms
// blocks, the whole-track map offline, against the true beat times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

#include "host/audio/beat_info.h"
#include "host/core/show_core.h"
#include "host/audio/beat_map.h"
#include "host/audio/live_beat_tracker.h"
#include "host/audio/tempo_estimate.h"
#include "host/audio/loudness_rise.h"
#include "support/generated_audio.h"

namespace {

using Sound = TrackSpec::Sound;

double NearestGap(const std::vector<double>& times, double t) {
    double best = 1e9;
    for (double x : times) best = std::min(best, std::fabs(x - t));
    return best;
}

// What the effect sees of a live run: the tempo and phase of every block, and
// the stream times at which the phase crossed a beat.
struct LiveRun {
    std::vector<double> times;
    std::vector<BeatInfo> infos;
    std::vector<double> beatsFired;
    double lockedAt = -1.0;
};

LiveRun RunLive(const GeneratedTrack& track) {
    LiveRun run;
    LiveBeatTracker tracker;
    std::string error;
    EXPECT_TRUE(tracker.Start(track.rate, &error)) << error;
    const std::size_t block = static_cast<std::size_t>(track.rate / 100);
    BeatInfo info;
    // The beat sent as every front end sends it, from what the tracker says.
    struct Told final : MusicTracker {
        const BeatInfo* info;
        explicit Told(const BeatInfo* i) : info(i) {}
        void Hear(const float*, std::size_t, double) override {}
        HeardMusic At(double) const override { return HeardOf(*info); }
        BeatInfo Latest() const override { return *info; }
        double SinceBeat(double) const override { return -1.0; }
    };
    ShowCore music;
    music.SetTempo(kDefaultTempo);
    music.UseMusic(std::make_unique<Told>(&info), track.rate);
    int lastQuarter = -1;
    for (std::size_t at = 0; at + block <= track.samples.size(); at += block) {
        tracker.Feed(track.samples.data() + at, block);
        const double now = tracker.Time();
        info = tracker.At(now);
        const HostBeat sent = music.Frame(now, {}).beat.value();
        EXPECT_TRUE(std::isfinite(sent.bpm) && std::isfinite(sent.barPhase)) << "at " << now;
        EXPECT_TRUE(sent.barPhase >= 0.0f && sent.barPhase < 1.0f) << "at " << now;
        if (info.hasTempo) {
            EXPECT_LE(info.lastBeat, now) << "the last beat is yet to come";
            if (run.lockedAt < 0.0) run.lockedAt = now;
            const int quarter = static_cast<int>(std::floor(info.barPhase * 4.0f));
            if (lastQuarter >= 0 && quarter != lastQuarter) run.beatsFired.push_back(now);
            lastQuarter = quarter;
        }
        run.times.push_back(now);
        run.infos.push_back(info);
    }
    return run;
}

const BeatInfo& InfoAt(const LiveRun& run, double t) {
    const std::size_t i = static_cast<std::size_t>(
        std::lower_bound(run.times.begin(), run.times.end(), t) - run.times.begin());
    return run.infos[std::min(i, run.infos.size() - 1)];
}

// The beats the effect was given from `from` until `to`, and how many of them
// fell on one of `beats` (within 70 ms).
struct GivenOnBeat {
    std::size_t given = 0, on = 0;
};
GivenOnBeat BeatsGivenOn(const LiveRun& run, const std::vector<double>& beats, double from,
                         double to = std::numeric_limits<double>::infinity()) {
    GivenOnBeat counted;
    for (double fired : run.beatsFired)
        if (fired >= from && fired < to) {
            ++counted.given;
            counted.on += NearestGap(beats, fired) <= 0.07;
        }
    return counted;
}

// The first time after `after` from which the live tempo is bpm (within 1)
// and stays within 1.5 of it to the end; -1 if it never is.
double FollowedFrom(const LiveRun& run, double after, double bpm) {
    for (std::size_t i = 0; i < run.times.size(); ++i) {
        if (run.times[i] <= after || std::fabs(run.infos[i].bpm - bpm) >= 1.0) continue;
        bool stays = true;
        for (std::size_t j = i; j < run.times.size() && stays; ++j) stays = std::fabs(run.infos[j].bpm - bpm) < 1.5;
        if (stays) return run.times[i];
    }
    return -1.0;
}

struct TempoCase {
    Sound sound;
    double bpm;
    // A kick on every beat and a snare on every other at 174 is as much a
    // half-time 87: the trackers may stay unsure (the fixed tempo), but must
    // never be sure of the wrong one.
    bool halfAsLikely = false;
};

class TrackedTempo : public ::testing::TestWithParam<TempoCase> {};

// A little noise, a little swing and two silent seconds first.
TrackSpec Realistic(const TempoCase& c) {
    TrackSpec spec;
    spec.sound = c.sound;
    spec.bpm = c.bpm;
    spec.seconds = 16.0;
    spec.intro = 2.0;
    spec.swing = 0.02;
    spec.noise = 0.03;
    return spec;
}

TEST_P(TrackedTempo, LiveTempoPhaseAndLatency) {
    const GeneratedTrack track = GenerateTrack(Realistic(GetParam()));
    const LiveRun run = RunLive(track);
    if (GetParam().halfAsLikely && run.lockedAt < 0.0) {
        std::printf("live %.0f BPM: not sure, the fixed tempo\n", GetParam().bpm);
        return;
    }
    ASSERT_GE(run.lockedAt, 0.0) << "never found the beat";
    EXPECT_LT(run.lockedAt, 2.0 + 6.0) << "found the beat too late";
    for (double t = 10.0; t < 16.0; t += 1.0) {
        const BeatInfo& info = InfoAt(run, t);
        EXPECT_TRUE(info.hasTempo);
        EXPECT_NEAR(info.bpm, GetParam().bpm, 1.0) << "at " << t;
    }
    // Each beat the effect is given while the music plays, against the beat
    // that was played (after the music the held tempo goes on by itself).
    std::vector<double> late;
    for (double fired : run.beatsFired)
        if (fired > 8.0 && fired < track.beats.back() + 30.0 / GetParam().bpm) {
            double nearest = 1e9;
            for (double b : track.beats)
                if (std::fabs(fired - b) < std::fabs(nearest)) nearest = fired - b;
            late.push_back(nearest);
        }
    ASSERT_FALSE(late.empty());
    std::sort(late.begin(), late.end());
    const double median = late[late.size() / 2];
    std::printf("live %.0f BPM: locked %.2f s after the first beat, beat given %+.0f ms (median), "
                "%+.0f..%+.0f ms, tempo %.2f\n",
                GetParam().bpm, run.lockedAt - 2.0, median * 1000, late.front() * 1000,
                late.back() * 1000, InfoAt(run, 15.0).bpm);
    // The live beat arrives within one 10 ms block of its time, give or take
    // the tracker's own scatter.
    EXPECT_LT(std::fabs(median), 0.035);
    EXPECT_LT(late.back(), 0.08);
    EXPECT_GT(late.front(), -0.08);
}

TEST_P(TrackedTempo, OfflineBeatsOnTheirTimes) {
    const GeneratedTrack track = GenerateTrack(Realistic(GetParam()));
    BeatMap map;
    std::string error;
    ASSERT_TRUE(BeatMap::Analyse(track.samples, track.rate, map, &error)) << error;
    if (GetParam().halfAsLikely && map.empty()) {
        std::printf("offline %.0f BPM: not sure, the fixed tempo\n", GetParam().bpm);
        return;
    }
    ASSERT_FALSE(map.empty());
    EXPECT_NEAR(map.Tempo(), GetParam().bpm, 1.0);
    EXPECT_NEAR(map.At(9.0).bpm, GetParam().bpm, 1.0);
    double worst = 0.0;
    for (double b : map.beats()) worst = std::max(worst, NearestGap(track.beats, b));
    std::size_t found = 0, expected = 0;
    for (double b : track.beats)
        if (b > 5.0) {
            ++expected;
            if (NearestGap(map.beats(), b) < 0.02) ++found;
        }
    std::printf("offline %.0f BPM: %.2f BPM, confidence %.2f, first beat %.2f s, worst beat %.1f ms, "
                "%zu of %zu beats\n",
                GetParam().bpm, map.Tempo(), map.Confidence(), map.beats().front(), worst * 1000,
                found, expected);
    EXPECT_LT(worst, 0.02);
    EXPECT_GE(found * 20, expected * 19) << "missed beats";
    // Where the half is as likely, the first stretches may not be sure yet.
    EXPECT_LT(map.beats().front(), 2.0 + (GetParam().halfAsLikely ? 6.0 : 3.0));
}

INSTANTIATE_TEST_SUITE_P(GeneratedMusic, TrackedTempo,
                         ::testing::Values(TempoCase{Sound::kClicks, 90}, TempoCase{Sound::kClicks, 128},
                                           TempoCase{Sound::kClicks, 174}, TempoCase{Sound::kDrums, 90},
                                           TempoCase{Sound::kDrums, 128}, TempoCase{Sound::kDrums, 174, true}),
                         [](const auto& info) {
                             return std::string(info.param.sound == Sound::kClicks ? "Clicks" : "Drums") +
                                    std::to_string(static_cast<int>(info.param.bpm));
                         });

// Hats on the eighths and a bass on the off-beats make a groove nearly as
// periodic at twice its tempo; the snare on beats two and four says which
// is the beat. Where it cannot tell, the trackers must stay unsure rather
// than be sure of the double.
struct GrooveCase {
    double bpm;
    bool settled;  // the backbeat is clear enough to be sure of the tempo
};

class Backbeat : public ::testing::TestWithParam<GrooveCase> {};

TEST_P(Backbeat, SettlesTheBeatOrStaysUnsure) {
    TrackSpec spec;
    spec.sound = Sound::kGroove;
    spec.bpm = GetParam().bpm;
    spec.seconds = 20.0;
    const GeneratedTrack track = GenerateTrack(spec);

    BeatMap map;
    std::string error;
    ASSERT_TRUE(BeatMap::Analyse(track.samples, track.rate, map, &error)) << error;
    std::printf("groove %.0f BPM: offline %.1f BPM, confidence %.2f\n", spec.bpm, map.HeardTempo(),
                map.HeardConfidence());
    if (GetParam().settled) {
        EXPECT_GE(map.HeardConfidence(), kTempoConfident);
    }
    if (map.HeardConfidence() >= kTempoConfident) {
        EXPECT_NEAR(map.HeardTempo(), spec.bpm, 1.0);
    }

    // Live, a tempo may be handed on before its level is settled: the
    // prior's guess between the tempo and its half or double, saying so
    // and naming the other. Never any other tempo.
    const LiveRun run = RunLive(track);
    for (std::size_t i = 0; i < run.infos.size(); ++i) {
        const BeatInfo& info = run.infos[i];
        if (!info.hasTempo) continue;
        if (std::fabs(info.bpm - spec.bpm) <= 2.0) continue;
        EXPECT_TRUE(std::fabs(info.bpm - 2.0 * spec.bpm) <= 2.0 || std::fabs(info.bpm - 0.5 * spec.bpm) <= 2.0)
            << info.bpm << " BPM live at " << run.times[i];
        EXPECT_NEAR(info.otherBpm, spec.bpm, 2.0) << "a guessed level names the other, at " << run.times[i];
    }
    if (GetParam().settled) {
        ASSERT_GE(run.lockedAt, 0.0) << "live never found the beat";
        EXPECT_LT(run.lockedAt, 12.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Grooves, Backbeat, ::testing::Values(GrooveCase{100, true}, GrooveCase{87, false}),
                         [](const auto& info) { return "Groove" + std::to_string(static_cast<int>(info.param.bpm)); });

// A track whose tempo goes from `from` to `to` 10 s in.
TrackSpec ChangingTempo(Sound sound, double from, double to, double seconds, double noise) {
    TrackSpec spec;
    spec.sound = sound;
    spec.bpm = from;
    spec.changeAt = 10.0;
    spec.changedBpm = to;
    spec.seconds = seconds;
    spec.noise = noise;
    return spec;
}

TEST(TempoChange, FollowedWithinAFewBars) {
    const GeneratedTrack track = GenerateTrack(ChangingTempo(Sound::kDrums, 120.0, 140.0, 22.0, 0.02));
    const LiveRun run = RunLive(track);
    EXPECT_NEAR(InfoAt(run, 9.5).bpm, 120.0, 1.0);
    // Four bars at the new tempo is about 7 s.
    const double followed = FollowedFrom(run, 10.0, 140.0);
    std::printf("tempo change 120 -> 140 at 10 s: followed at %.2f s\n", followed);
    ASSERT_GT(followed, 0.0);
    EXPECT_LT(followed - 10.0, 4 * 4 * 60.0 / 140.0);

    BeatMap map;
    std::string error;
    ASSERT_TRUE(BeatMap::Analyse(track.samples, track.rate, map, &error)) << error;
    std::printf("offline: %.2f BPM at 7 s, %.2f at 20.5 s\n", map.At(7.0).bpm, map.At(20.5).bpm);
    EXPECT_NEAR(map.At(7.0).bpm, 120.0, 1.0);
    EXPECT_NEAR(map.At(20.5).bpm, 140.0, 1.0);
}

// Three against two or four against three on the held beat is what a
// dotted figure or a hemiola plays over the same metre: the beat holds
// through such a passage (a dotted-eighth outro was handed on at four thirds
// of its tempo), and is followed only once it has lasted longer than one
// does. Half or double a settled tempo is the same pulse at another level,
// and is never followed (a song went from its 200 to 100 for a minute where
// a figure of three, three and two eighths reads as either).
struct RelatedTempoCase {
    const char* name;
    double from, to;
    bool followed;
};

class RelatedTempo : public ::testing::TestWithParam<RelatedTempoCase> {};

TEST_P(RelatedTempo, HeldThroughAPassage) {
    const RelatedTempoCase& c = GetParam();
    const TrackSpec spec = ChangingTempo(Sound::kDrums, c.from, c.to, 30.0, 0.02);
    const LiveRun run = RunLive(GenerateTrack(spec));
    const double followed = FollowedFrom(run, 10.0, c.to);
    std::printf("%.1f -> %.1f at 10 s: followed from %.2f s\n", c.from, c.to, followed);
    // Through its first 8 s (four bars or more) the held tempo stays, and
    // through all of it at the other level.
    const double heldUntil = c.followed ? 18.0 : spec.seconds;
    for (std::size_t i = 0; i < run.times.size(); ++i) {
        if (run.times[i] <= 9.0 || run.times[i] >= heldUntil) continue;
        ASSERT_NEAR(run.infos[i].bpm, c.from, 1.0) << "at " << run.times[i];
    }
    if (!c.followed) return;
    ASSERT_GT(followed, 0.0);
    EXPECT_LT(followed, 26.0);
}

INSTANTIATE_TEST_SUITE_P(Passages, RelatedTempo,
                         ::testing::Values(RelatedTempoCase{"FourAgainstThree", 140.0, 140.0 * 4.0 / 3.0, true},
                                           RelatedTempoCase{"ThreeAgainstTwo", 150.0, 100.0, true},
                                           RelatedTempoCase{"DoubleTime", 90.0, 180.0, false},
                                           RelatedTempoCase{"HalfTime", 160.0, 80.0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A held tempo that the music leaves for good, for a pulse whose level the
// tracker cannot settle (hats on the eighths at 87 are as much 174), gives
// way to that pulse at one of its levels: never a tempo the music no longer
// plays, nor one it never played.
TEST(HeldTempo, GivesWayWhenTheMusicGoesOnAtAnotherPulse) {
    const LiveRun run = RunLive(GenerateTrack(ChangingTempo(Sound::kGroove, 130.0, 87.0, 36.0, 0.0)));
    ASSERT_NEAR(InfoAt(run, 9.5).bpm, 130.0, 1.0) << "the first tempo is followed";
    const auto isNew = [](float bpm) { return std::fabs(bpm - 87.0f) <= 1.0f || std::fabs(bpm - 174.0f) <= 2.0f; };
    for (std::size_t i = 0; i < run.times.size(); ++i) {
        const BeatInfo& info = run.infos[i];
        if (!info.hasTempo) continue;
        EXPECT_TRUE(std::fabs(info.bpm - 130.0f) <= 1.0f || (run.times[i] > 10.0 && isNew(info.bpm)))
            << info.bpm << " BPM at " << run.times[i];
    }
    const BeatInfo late = InfoAt(run, 25.0);
    EXPECT_TRUE(late.hasTempo && isNew(late.bpm)) << late.bpm << " BPM at 25 s";
}

// The loudness rise hears a sound start out of a rest, not a change of pitch
// at the same level, and a sound that stops is no rise at all.
TEST(LoudnessRise, HearsLevelJumpsOnly) {
    constexpr int kRate = 44100;
    constexpr double kPi = 3.14159265358979323846;
    constexpr double kFrameRate = kRate / 256.0;
    struct Case {
        const char* what;
        double before, after;          // level (sine amplitude) either side of 1 s
        double hzBefore, hzAfter;
        float lowest, highest;         // the largest rise within 30 ms of 1 s, over the tone's RMS
    };
    const Case cases[] = {
        {"a tone out of silence", 0.0, 0.5, 220.0, 220.0, 0.6f, 1.1f},
        {"a new pitch at the same level", 0.5, 0.5, 220.0, 330.0, 0.0f, 0.1f},
        {"a tone that stops", 0.5, 0.0, 220.0, 220.0, 0.0f, 0.0f},
        {"a tone twice as loud", 0.25, 0.5, 220.0, 220.0, 0.3f, 0.6f},
    };
    for (const Case& c : cases) {
        std::vector<float> samples(2 * kRate);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            const bool late = t >= 1.0;
            samples[i] = static_cast<float>((late ? c.after : c.before) *
                                            std::sin(2 * kPi * (late ? c.hzAfter : c.hzBefore) * t));
        }
        const std::size_t frames = static_cast<std::size_t>(2.0 * kFrameRate);
        const std::vector<float> rise = LoudnessRise(samples, kRate, frames, kFrameRate, 0.0);
        ASSERT_EQ(rise.size(), frames);
        float nearest = 0.0f;
        for (std::size_t i = 0; i < frames; ++i) {
            EXPECT_GE(rise[i], 0.0f) << c.what;
            const double t = static_cast<double>(i) / kFrameRate;
            if (std::fabs(t - 1.0) < 0.03) {
                nearest = std::max(nearest, rise[i]);
            } else if (std::fabs(t - 1.0) > 0.1 && t > 0.1) {  // the file's start is a start too
                EXPECT_LT(rise[i], 0.01f) << c.what << " at " << t;
            }
        }
        const float rms = static_cast<float>(0.5 / std::sqrt(2.0));
        EXPECT_GE(nearest / rms, c.lowest) << c.what;
        EXPECT_LE(nearest / rms, c.highest) << c.what;
    }
}

// What beats are placed on: a flat strength is nothing to place beats on, a
// flat or missing rise leaves the strength as it is, and a rise where the
// strength is equal decides between the frames.
TEST(BeatSalience, WeighsTheRiseBesideTheStrength) {
    const std::vector<float> pulses = {0.0f, 2.0f, 0.0f, 2.0f, 0.0f, 2.0f};
    struct Case {
        const char* what;
        std::vector<float> strength, rise;
        bool none;            // nothing to place beats on
        bool firstPulseWins;  // frame 1 stands above frames 3 and 5
    };
    const Case cases[] = {
        {"flat strength", {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}, true, false},
        {"no rise", pulses, {}, false, false},
        {"flat rise", pulses, std::vector<float>(6, 0.3f), false, false},
        {"rise of another length", pulses, {0.0f, 1.0f}, false, false},
        {"rise at the first pulse", pulses, {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}, false, true},
    };
    for (const Case& c : cases) {
        const std::vector<float> salience = BeatSalience(c.strength, c.rise);
        if (c.none) {
            EXPECT_TRUE(salience.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(salience.size(), c.strength.size()) << c.what;
        for (float v : salience) EXPECT_TRUE(std::isfinite(v)) << c.what;
        EXPECT_GT(salience[1], salience[0]) << c.what;
        EXPECT_EQ(salience[1] > salience[3], c.firstPulseWins) << c.what;
        EXPECT_FLOAT_EQ(salience[3], salience[5]) << c.what;
    }
}

// Onset strength frames as the analysis makes them at 44.1 kHz, and a hit
// at frame `at` of that height, fading over the next frame.
constexpr double kOnsetRate = 44100.0 / 256.0;

void PutHit(std::vector<float>& strength, double at, float height) {
    const std::size_t i = static_cast<std::size_t>(std::lround(at));
    strength[i] = height;
    strength[i + 1] = 0.5f * height;
}

// Three notes and a rest on every beat, the first on the beat, whose onsets
// are all but equal (the middle one a little stronger, as a riff's brightest
// note is): the onset strength alone takes the middle note for the beat, and
// the loudness rise out of the rest puts it back on the first.
TEST(BeatMapPhase, RiseOutOfARestStartsTheGroup) {
    constexpr double kBpm = 124.0;
    const double period = 60.0 / kBpm * kOnsetRate;
    const std::size_t frames = static_cast<std::size_t>(16.0 * kOnsetRate);
    std::vector<float> strength(frames, 0.05f), rise(frames, 0.0f);
    std::vector<double> truth;
    for (double beat = 20.0; beat + period < static_cast<double>(frames); beat += period) {
        truth.push_back(beat / kOnsetRate);
        const float heights[] = {1.0f, 1.15f, 1.0f};
        for (int note = 0; note < 3; ++note) PutHit(strength, beat + note * period / 4, heights[note]);
        rise[static_cast<std::size_t>(std::lround(beat))] = 1.0f;
    }
    const struct {
        const char* what;
        std::vector<float> rise;
        double offset;  // where the beats should land, in beats after the first note
    } cases[] = {{"strength alone", {}, 0.25}, {"with the rise", rise, 0.0}};
    for (const auto& c : cases) {
        const BeatMap map = BeatMap::Build(strength, {}, c.rise, kOnsetRate, 0.0);
        ASSERT_GT(map.allBeats().size(), 16u) << c.what;
        EXPECT_NEAR(map.HeardTempo(), kBpm, 1.0) << c.what;
        std::vector<double> expected;
        for (double t : truth) expected.push_back(t + c.offset * 60.0 / kBpm);
        std::size_t on = 0;
        for (double b : map.allBeats()) on += NearestGap(expected, b) < 0.02;
        EXPECT_GE(on * 10, map.allBeats().size() * 9)
            << c.what << ": " << on << " of " << map.allBeats().size() << " beats where expected";
    }
}

// Steady beats with quieter off-beats, then a long stretch where the
// off-beats sound louder than the beats (a bass or a stab on the "and"),
// then as at first. A listener keeps counting the beat through it; the
// whole-track beats must too, not slide half a beat over and back.
TEST(BeatMapPhase, KeptThroughAStretchOfLouderOffBeats) {
    constexpr double kBpm = 128.0, kSeconds = 40.0, kFrom = 12.0, kTo = 26.0;
    const double period = 60.0 / kBpm * kOnsetRate;
    const std::size_t frames = static_cast<std::size_t>(kSeconds * kOnsetRate);
    std::vector<float> strength(frames, 0.2f);
    std::vector<double> truth;
    for (double beat = 20.0; beat + period < static_cast<double>(frames); beat += period) {
        const double t = beat / kOnsetRate;
        truth.push_back(t);
        PutHit(strength, beat, 4.0f);
        PutHit(strength, beat + 0.5 * period, t >= kFrom && t < kTo ? 5.2f : 2.4f);
    }
    const BeatMap map = BeatMap::Build(strength, {}, {}, kOnsetRate, 0.0);
    EXPECT_NEAR(map.HeardTempo(), kBpm, 1.0);
    std::size_t inside = 0, on = 0;
    for (double b : map.allBeats()) {
        if (b < kFrom || b >= kTo) continue;
        ++inside;
        on += NearestGap(truth, b) < 0.03;
    }
    ASSERT_GT(inside, 20u);
    EXPECT_GE(on * 10, inside * 9) << on << " of " << inside << " beats of the loud off-beat stretch on the beat";
}

// Where the beats and the half-beats sound about alike, the first sound of
// the track is a beat; where the half-beats stand out, the track starts on
// an upbeat and they are the beats. A track whose opening is heard on its
// off-beats (the drums come in later) has all its beats on the first sound's
// grid, not only those after the beats slid over, and so does one whose
// beats slide onto the off-beats after the opening.
TEST(BeatMapPhase, FirstSoundSettlesBeatsAndHalfBeatsAlike) {
    constexpr double kBpm = 128.0, kSeconds = 24.0, kIntro = 8.0;
    const double period = 60.0 / kBpm * kOnsetRate;
    const std::size_t frames = static_cast<std::size_t>(kSeconds * kOnsetRate);
    constexpr double kFirst = 20.0;  // the first hit, a beat: the first sound
    const struct {
        const char* what;
        float beat, halfway;            // hit heights
        float introBeat, introHalfway;  // and over the intro
        bool heard;                     // the first sound given
        double offset;                  // where the beats should land, in beats
    } cases[] = {
        {"off-beats a little louder", 4.0f, 4.6f, 4.0f, 4.6f, true, 0.0},
        {"the same, the first sound not known", 4.0f, 4.6f, 4.0f, 4.6f, false, 0.5},
        {"an upbeat start: off-beats twice as loud", 2.0f, 4.0f, 2.0f, 4.0f, true, 0.5},
        {"an intro heard on its off-beats", 4.0f, 1.0f, 1.0f, 8.0f, true, 0.0},
        {"louder off-beats after an intro on the beat", 3.0f, 4.5f, 8.0f, 1.0f, true, 0.0},
    };
    for (const auto& c : cases) {
        std::vector<float> strength(frames, 0.1f);
        std::vector<double> expected;
        for (double beat = kFirst; beat + period < static_cast<double>(frames); beat += period) {
            const bool intro = beat / kOnsetRate < kIntro;
            PutHit(strength, beat, intro ? c.introBeat : c.beat);
            PutHit(strength, beat + 0.5 * period, intro ? c.introHalfway : c.halfway);
            expected.push_back((beat + c.offset * period) / kOnsetRate);
        }
        const double sound = c.heard ? kFirst / kOnsetRate : -1.0;
        const BeatMap map = BeatMap::Build(strength, {}, {}, kOnsetRate, 0.0, sound);
        ASSERT_GT(map.allBeats().size(), 40u) << c.what;
        EXPECT_NEAR(map.HeardTempo(), kBpm, 1.0) << c.what;
        std::size_t on = 0;
        for (double b : map.allBeats()) on += NearestGap(expected, b) < 0.03;
        // The few beats of a slide land between the beats and the half-beats.
        EXPECT_GE(on * 20, map.allBeats().size() * 17)
            << c.what << ": " << on << " of " << map.allBeats().size() << " beats where expected";
        // Where the moved beats meet the others, a beat is neither lost nor doubled.
        const std::vector<double>& beats = map.allBeats();
        for (std::size_t i = 1; i < beats.size(); ++i) {
            const double gap = (beats[i] - beats[i - 1]) * kOnsetRate / period;
            EXPECT_TRUE(gap > 0.7 && gap < 1.3) << c.what << ": a gap of " << gap << " beats at " << beats[i];
        }
    }
}

TEST(BeatMap, FirstSoundIsWhereTheSoundStarts) {
    constexpr int kRate = 44100;
    std::vector<float> samples(kRate, 0.0f);
    EXPECT_LT(BeatMap::FirstSound(samples, kRate), 0.0) << "silence has no first sound";
    // A hum 50 dB under the music does not count; the music from 0.25 s does.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>((i >= kRate / 4 ? 0.5 : 0.0016) * std::sin(0.06 * static_cast<double>(i)));
    EXPECT_NEAR(BeatMap::FirstSound(samples, kRate), 0.25, 0.006);
}

TEST(NoMusic, GivesNoTempo) {
    for (Sound sound : {Sound::kSilence, Sound::kNoise}) {
        TrackSpec spec;
        spec.sound = sound;
        spec.seconds = 12.0;
        const GeneratedTrack track = GenerateTrack(spec);
        const LiveRun run = RunLive(track);
        EXPECT_LT(run.lockedAt, 0.0) << "a tempo from " << (sound == Sound::kNoise ? "noise" : "silence");
        BeatMap map;
        std::string error;
        ASSERT_TRUE(BeatMap::Analyse(track.samples, track.rate, map, &error)) << error;
        EXPECT_TRUE(map.empty());
        EXPECT_FALSE(map.At(6.0).hasTempo);
    }
}

// Onset strength at 172 frames a second with hits at given sixteenths of a
// cycle at 140 BPM, each decaying over four frames.
constexpr double kHitBpm = 140.0, kHitRate = 172.0;
struct Hit {
    int at;  // sixteenths into the cycle
    float level;
};
std::vector<float> StrengthOfHits(const std::vector<Hit>& hits, int cycle, double seconds) {
    const double sixteenth = 15.0 / kHitBpm * kHitRate;
    std::vector<float> strength(static_cast<std::size_t>(seconds * kHitRate), 0.0f);
    for (double start = 0.0; start < static_cast<double>(strength.size()); start += cycle * sixteenth)
        for (const Hit& hit : hits) {
            const std::size_t at = static_cast<std::size_t>(start + hit.at * sixteenth);
            for (std::size_t i = 0; i < 4 && at + i < strength.size(); ++i)
                strength[at + i] = hit.level / static_cast<float>(1 + i);
        }
    return strength;
}

// Patterns that fit a tempo two thirds of the true one better than the true
// one, beat for beat, as song intros play them alone. A tresillo (the first,
// fourth and seventh eighths of each bar) does so only over its first
// seconds, until its bar has been heard; a kick on every dotted quarter
// through two bars does so however long it plays, but its bars do not repeat
// in that tempo's bars. In three, with quiet second and third beats, two
// thirds of the tempo has its half bar and bar on whole bars, but its beat
// falls between the true beats.
TEST(TempoEstimate, NotSureOfTwoThirdsOfTheTempo) {
    const struct {
        const char* what;
        std::vector<Hit> hits;
        int cycle;  // sixteenths
    } kCases[] = {
        {"tresillo", {{0, 8}, {6, 8}, {12, 8}}, 16},
        {"dotted quarters", {{0, 8}, {6, 8}, {12, 8}, {18, 8}, {24, 8}}, 32},
        {"in three", {{0, 8}, {4, 2}, {8, 2}}, 12},
    };
    for (const auto& c : kCases)
        for (double seconds : {2.5, 3.0, 8.0, 12.0}) {
            const std::vector<float> strength = StrengthOfHits(c.hits, c.cycle, seconds);
            const TempoEstimate heard = EstimateTempo(strength.data(), nullptr, strength.size(), kHitRate);
            if (heard.confidence < kTempoConfident) continue;
            const double octaves = std::log2(heard.bpm / kHitBpm);
            EXPECT_LT(std::fabs(octaves - std::round(octaves)), std::log2(1.04))
                << c.what << ": sure (" << heard.confidence << ") of " << heard.bpm << " BPM over " << seconds << " s";
        }
}

// Even eighths under a figure of dotted quarters (an accent on every third
// eighth through two bars, three, three, three, three, three and one) fit two
// thirds of the tempo, a beat of three eighths, about as well as the tempo
// itself. The eighths halve only the true beat. Two songs grouped so were
// heard at two thirds of their tempo over their whole length.
TEST(TempoEstimate, EvenEighthsUnderDottedQuartersKeepTheirTempo) {
    std::vector<Hit> hits;
    for (int at = 0; at < 32; at += 2) hits.push_back({at, at % 6 == 0 && at < 30 ? 8.0f : 3.0f});
    for (double seconds : {8.0, 12.0, 20.0}) {
        const std::vector<float> strength = StrengthOfHits(hits, 32, seconds);
        const TempoEstimate heard = EstimateTempo(strength.data(), nullptr, strength.size(), kHitRate);
        EXPECT_LT(std::fabs(std::log2(heard.bpm / kHitBpm)), std::log2(1.04))
            << "over " << seconds << " s: " << heard.bpm << " BPM (" << heard.confidence << ")";
    }
}

// One hit a bar, with only a faint sound between, as a sparse intro plays
// it, fits every tempo whose beats divide the bar: nothing heard says which
// is the beat. Two songs' intros were heard as sure of half their tempo
// (nothing sounds halfway between its beats) and handed it on live for up
// to 44 s; where the hit is a snare, it passed for a backbeat of that half
// tempo as well.
TEST(TempoEstimate, NotSureOfOneHitABar) {
    for (const bool snare : {false, true})
        for (double seconds : {4.0, 8.0, 12.0}) {
            const std::vector<float> strength = StrengthOfHits({{0, 8}, {8, 1}}, 16, seconds);
            const std::vector<float> snareHits = StrengthOfHits({{0, 8}}, 16, seconds);
            const TempoEstimate heard =
                EstimateTempo(strength.data(), snare ? snareHits.data() : nullptr, strength.size(), kHitRate);
            EXPECT_LT(heard.confidence, kTempoConfident)
                << (snare ? "a snare" : "a kick") << " a bar over " << seconds << " s: " << heard.bpm << " BPM";
        }
}

TEST(HeldTempo, SurvivesSilenceAndNoise) {
    TrackSpec spec;
    spec.bpm = 128.0;
    spec.seconds = 10.0;
    spec.noise = 0.01;
    GeneratedTrack track = GenerateTrack(spec);
    // The music stops after 10 s: 4 s of silence, then 4 s of noise.
    track.samples.resize(static_cast<std::size_t>(18 * track.rate), 0.0f);
    std::mt19937 random(3);
    std::normal_distribution<float> white(0.0f, 0.3f);
    for (std::size_t i = static_cast<std::size_t>(14 * track.rate); i < track.samples.size(); ++i)
        track.samples[i] = white(random);
    const LiveRun run = RunLive(track);
    for (double t : {12.0, 17.9}) {
        EXPECT_TRUE(InfoAt(run, t).hasTempo);
        EXPECT_NEAR(InfoAt(run, t).bpm, 128.0, 1.0) << "at " << t;
    }
}

// Where the live beat falls when the music stops being plain: a few beats
// that stress the off-beats, a break, or a new start half a beat later.
struct PhaseCase {
    const char* name;
    double from, to;   // seconds of the clicks that are edited
    double shift;      // moved by this many beats; -1: silence, then noise
    bool moves;        // the beat should follow the shift (else it holds)
    double checkFrom;  // the beats given from here to the end are checked
};

class LivePhase : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(LivePhase, HoldsOrFollows) {
    const PhaseCase& c = GetParam();
    TrackSpec spec;
    spec.bpm = 120.0;
    spec.seconds = 30.0;
    spec.noise = 0.01;
    GeneratedTrack track = GenerateTrack(spec);
    const double period = 60.0 / spec.bpm;
    const std::vector<float> played = track.samples;
    const std::size_t from = static_cast<std::size_t>(c.from * track.rate);
    const std::size_t to = static_cast<std::size_t>(c.to * track.rate);
    std::mt19937 random(5);
    std::normal_distribution<float> white(0.0f, 0.3f);
    for (std::size_t i = from; i < to; ++i) {
        if (c.shift < 0.0) {
            track.samples[i] = i < (from + to) / 2 ? 0.0f : white(random);
        } else {
            const std::size_t back = static_cast<std::size_t>(c.shift * period * track.rate);
            track.samples[i] = played[i - back];
        }
    }
    std::vector<double> expected = track.beats;
    if (c.moves)
        for (double& b : expected)
            if (b >= c.from) b += c.shift * period;

    const LiveRun run = RunLive(track);
    const GivenOnBeat counted = BeatsGivenOn(run, expected, c.checkFrom, spec.seconds);
    const std::size_t off = counted.given - counted.on;
    std::printf("%s: %zu of %zu beats given from %.1f s are off the beat\n", c.name, off, counted.given, c.checkFrom);
    EXPECT_GT(counted.given, 0u);
    EXPECT_EQ(off, 0u);
}

// At 120 BPM, 30 s. Six beats on the off-beats (a fill) are not a new beat,
// nor is what the tracker hears through 10 s of silence and 10 s of noise;
// music that goes on half a beat later is, within a few seconds.
INSTANTIATE_TEST_SUITE_P(
    Edits, LivePhase,
    ::testing::Values(PhaseCase{"off-beat fill", 8.0, 11.0, 0.5, false, 8.0},
                      PhaseCase{"break", 6.0, 26.0, -1.0, false, 6.0},
                      PhaseCase{"restart half a beat later", 8.0, 30.0, 0.5, true, 13.0}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ' || ch == '-') ch = '_';
        return name;
    });

// Where the live beat falls on a groove whose off-beat bass is five times as
// loud, so that it sounds about as strong on its off-beats as on its beats:
// left to the onsets, the beat fell on the off-beats. The first sound (the
// first beat, at the stream's start or after silence) says which are the
// beats, and the beat stays there while the two sound alike; without that it
// slid back to the off-beats within a few seconds. Where the beats stand
// out, a first sound half a beat early (a pickup) moves nothing. Music that
// stops and starts again half a beat over is followed: within the 2 s any
// new phase takes where its beats stand out, and by its own first sound
// where they do not, at the same tempo or another.
struct SoundCase {
    const char* name;
    double bass;       // the off-beat bass's gain
    double silence;    // before the music
    bool pickup;       // a hit half a beat before the first beat
    double stopAt;     // the music stops here for about a second, then starts again half a beat over; <0: never
    double bassAgain;  // and from there the bass's gain
    double bpmAgain;   // and its tempo
};

TEST(LiveBeatPhase, FirstSoundSettlesBeatsAndHalfBeatsAlike) {
    constexpr double kBpm = 128.0, kSeconds = 24.0;
    const double period = 60.0 / kBpm;
    const SoundCase cases[] = {
        {"at the stream's start", 5.0, 0.0, false, -1.0, 5.0, kBpm},
        {"after silence", 5.0, 1.3, false, -1.0, 5.0, kBpm},
        {"beats that stand out, after a pickup", 0.3, 1.3, true, -1.0, 0.3, kBpm},
        {"stopped and started half a beat over", 5.0, 0.0, false, 10.0, 1.0, kBpm},
        {"stopped and started half a beat over, alike again", 5.0, 0.0, false, 10.0, 5.0, kBpm},
        {"stopped and started at another tempo, alike again", 5.0, 0.0, false, 10.0, 5.0, 118.0},
    };
    for (int rate : {44100, 48000}) {
        for (const SoundCase& c : cases) {
            const std::string what = std::string(c.name) + " at " + std::to_string(rate) + " Hz";
            TrackSpec spec;
            spec.sound = Sound::kGroove;
            spec.bpm = kBpm;
            spec.seconds = kSeconds;
            spec.intro = c.silence;
            spec.bass = c.bass;
            spec.rate = rate;
            GeneratedTrack track = GenerateTrack(spec);
            const auto at = [&](double t) { return static_cast<std::size_t>(t * rate); };
            if (c.pickup)  // the first off-beat's sound, half a beat early
                for (std::size_t i = 0; i < at(0.1); ++i)
                    track.samples[at(c.silence - 0.5 * period) + i] = track.samples[at(c.silence + 0.5 * period) + i];
            double checkFrom = 0.0;
            if (c.stopAt >= 0.0) {
                // A second of silence, then the groove from its start with its
                // beats half a beat over the beats held through the stop.
                const double restart = std::ceil((c.stopAt + 1.0) / period) * period + 0.5 * period;
                TrackSpec again = spec;
                again.bass = c.bassAgain;
                again.bpm = c.bpmAgain;
                again.seconds = kSeconds - restart;
                const GeneratedTrack second = GenerateTrack(again);
                std::fill(track.samples.begin() + static_cast<long>(at(c.stopAt)), track.samples.end(), 0.0f);
                std::copy(second.samples.begin(), second.samples.end(), track.samples.begin() + static_cast<long>(at(restart)));
                std::vector<double> beats;
                for (double b : track.beats)
                    if (b < c.stopAt) beats.push_back(b);
                for (double b : second.beats) beats.push_back(restart + b);
                track.beats = beats;
                // Followed within the 2 s any new phase takes, or once the
                // new music's first sound has chosen (3 s, and a new tempo
                // held); not the 8 s the first sound's phase holds out for.
                checkFrom = restart + (c.bpmAgain == kBpm ? 4.0 : 7.0);
            }
            const LiveRun run = RunLive(track);
            ASSERT_GE(run.lockedAt, 0.0) << what;
            const auto [given, on] = BeatsGivenOn(run, track.beats, std::max(checkFrom, run.lockedAt + 1.0));
            EXPECT_GT(given, 10u) << what;
            EXPECT_GE(on * 10, given * 9) << what << ": " << on << " of " << given << " beats on the beat";
        }
    }
}

// Long after the music started, a stretch whose off-beats sound louder than
// its beats (a bass on the "and" pushed up) may move the beat onto them; once
// the two sound alike again, the beat goes back to the one the music started
// on, counted on through the stretch.
TEST(LiveBeatPhase, BackOnTheFirstSoundsBeatAfterLouderOffBeats) {
    constexpr double kBpm = 128.0, kSeconds = 52.0, kLoudFrom = 20.0, kLoudTo = 32.0, kCheckFrom = 40.0;
    TrackSpec spec;
    spec.sound = Sound::kGroove;
    spec.bpm = kBpm;
    spec.seconds = kSeconds;
    spec.bass = 5.0;
    GeneratedTrack track = GenerateTrack(spec);
    TrackSpec loud = spec;
    loud.bass = 30.0;
    const GeneratedTrack louder = GenerateTrack(loud);
    // The same groove on the same beats: only the bass's gain differs, cut
    // in at bar lines.
    const double bar = 4.0 * 60.0 / kBpm;
    const auto at = [&](double t) { return static_cast<long>(std::round(t / bar) * bar * track.rate); };
    std::copy(louder.samples.begin() + at(kLoudFrom), louder.samples.begin() + at(kLoudTo),
              track.samples.begin() + at(kLoudFrom));
    const LiveRun run = RunLive(track);
    ASSERT_GE(run.lockedAt, 0.0);
    const auto [given, on] = BeatsGivenOn(run, track.beats, kCheckFrom);
    EXPECT_GT(given, 15u);
    EXPECT_GE(on * 10, given * 9) << on << " of " << given << " beats on the beat";
}

// A groove that opens with a loud stab a third of a beat after each beat:
// the few beats heard when the tracker first locks put the beat on the
// stabs, but the music started on the beat, and the beats given from the
// lock on are on it.
TEST(LiveBeatPhase, OnTheFirstSoundsGridFromTheLock) {
    constexpr double kBpm = 128.0, kStabBars = 2.0;
    TrackSpec spec;
    spec.sound = Sound::kGroove;
    spec.bpm = kBpm;
    spec.seconds = 16.0;
    GeneratedTrack track = GenerateTrack(spec);
    // The groove a quarter as loud as the stabs over it.
    for (float& v : track.samples) v *= 0.25f;
    const double period = 60.0 / kBpm;
    for (double beat = 0.0; beat < kStabBars * 4.0 * period; beat += period) {
        const std::size_t from = static_cast<std::size_t>((beat + period / 3.0) * track.rate);
        for (std::size_t i = 0; i < static_cast<std::size_t>(0.03 * track.rate); ++i)
            track.samples[from + i] += 0.9f * std::sin(0.35f * static_cast<float>(i)) * std::exp(-static_cast<float>(i) / 300.0f);
    }
    const LiveRun run = RunLive(track);
    ASSERT_GE(run.lockedAt, 0.0);
    ASSERT_GE(run.beatsFired.size(), 8u);
    for (std::size_t k = 0; k < 8; ++k)
        EXPECT_LE(NearestGap(track.beats, run.beatsFired[k]), 0.07) << "beat " << k << " at " << run.beatsFired[k];
}

// A slow groove with swung eighths: at the double of its tempo, the tempo
// listeners tap, the gaps are long and short by turns, and only every other
// beat repeats. It is one pulse, and the live beat locks on it at one of
// its levels, on the beat.
TEST(LiveBeatPhase, SwungEighthsLockAtOneOfTheirLevels) {
    constexpr double kBpm = 64.0, kSeconds = 24.0;
    TrackSpec spec;
    spec.sound = Sound::kGroove;
    spec.bpm = kBpm;
    spec.swing = 0.17;
    spec.seconds = kSeconds;
    const GeneratedTrack track = GenerateTrack(spec);
    const LiveRun run = RunLive(track);
    ASSERT_GE(run.lockedAt, 0.0) << "never found the beat";
    EXPECT_LT(run.lockedAt, 8.0);
    for (std::size_t i = 0; i < run.infos.size(); ++i) {
        const BeatInfo& info = run.infos[i];
        if (!info.hasTempo) continue;
        const auto near = [&info](double level) { return std::fabs(info.bpm / level - 1.0) <= 0.04; };
        EXPECT_TRUE(near(kBpm) || near(2.0 * kBpm)) << info.bpm << " BPM at " << run.times[i];
    }
    // At the double, the points halfway between the beats are beats too.
    std::vector<double> points;
    for (std::size_t i = 0; i + 1 < track.beats.size(); ++i)
        points.insert(points.end(), {track.beats[i], 0.5 * (track.beats[i] + track.beats[i + 1])});
    const auto [given, on] = BeatsGivenOn(run, points, run.lockedAt + 2.0, track.beats.back());
    EXPECT_GT(given, 8u);
    EXPECT_GE(on * 10, given * 9) << on << " of " << given << " beats on the beat";
}

// The tracker's states as music takes it through them: nothing until it is
// sure of a pulse, then tentative, locked; a change of tempo is relocking
// before the new beat is locked; the music stopping is holding, the beat
// running on at the tempo held.
TEST(LiveStates, FollowTheMusicThroughAChangeAndAStop) {
    using State = LiveBeatTracker::State;
    TrackSpec spec = ChangingTempo(Sound::kDrums, 120.0, 150.0, 22.0, 0.02);
    GeneratedTrack track = GenerateTrack(spec);
    // Then silence, longer than the tracker hears at once.
    track.samples.resize(track.samples.size() + static_cast<std::size_t>(10 * track.rate), 0.0f);
    LiveBeatTracker tracker;
    std::string error;
    ASSERT_TRUE(tracker.Start(track.rate, &error)) << error;
    std::vector<State> seen;
    std::vector<double> when;
    const std::size_t block = static_cast<std::size_t>(track.rate / 100);
    for (std::size_t at = 0; at + block <= track.samples.size(); at += block) {
        tracker.Feed(track.samples.data() + at, block);
        if (seen.empty() || seen.back() != tracker.state()) {
            seen.push_back(tracker.state());
            when.push_back(tracker.Time());
        }
    }
    std::string told;
    for (std::size_t i = 0; i < seen.size(); ++i)
        told += std::to_string(static_cast<int>(seen[i])) + "@" + std::to_string(when[i]) + " ";
    // In this order, each at least once (a passing state may come and go).
    const State order[] = {State::kListening, State::kTentative, State::kLocked, State::kRelocking,
                           State::kLocked, State::kHolding};
    std::size_t next = 0;
    for (State s : seen)
        if (next < std::size(order) && s == order[next]) ++next;
    EXPECT_EQ(next, std::size(order)) << told;
    EXPECT_EQ(seen.back(), State::kHolding) << told;
    const BeatInfo held = tracker.At(tracker.Time());
    EXPECT_TRUE(held.hasTempo);
    EXPECT_NEAR(held.bpm, 150.0, 1.5) << "the new tempo runs on through the stop";
    // Relocking starts only after the change.
    for (std::size_t i = 0; i < seen.size(); ++i) {
        if (seen[i] == State::kRelocking) {
            EXPECT_GT(when[i], 10.0) << told;
        }
    }
}

TEST(RateAndBlocks, AnyRateAndBlockSize) {
    for (int rate : {22050, 48000}) {
        TrackSpec spec;
        spec.bpm = 128.0;
        spec.rate = rate;
        spec.seconds = 12.0;
        spec.noise = 0.01;
        const GeneratedTrack track = GenerateTrack(spec);
        LiveBeatTracker tracker;
        std::string error;
        ASSERT_TRUE(tracker.Start(rate, &error)) << error;
        // Odd block sizes, as a capture device delivers them.
        for (std::size_t at = 0, n = 1; at < track.samples.size(); at += n, n = n * 7 % 1999 + 1)
            tracker.Feed(track.samples.data() + at, std::min(n, track.samples.size() - at));
        EXPECT_NEAR(tracker.Time(), 12.0, 1e-3);
        const BeatInfo info = tracker.At(tracker.Time());
        EXPECT_TRUE(info.hasTempo) << rate;
        EXPECT_NEAR(info.bpm, 128.0, 1.0) << rate;
    }
}

TEST(Tap, MakesTheNearestBeatTheDownbeat) {
    TrackSpec spec;
    spec.bpm = 120.0;
    spec.seconds = 10.0;
    spec.noise = 0.01;
    const GeneratedTrack track = GenerateTrack(spec);
    LiveBeatTracker tracker;
    std::string error;
    ASSERT_TRUE(tracker.Start(track.rate, &error)) << error;
    tracker.Feed(track.samples.data(), track.samples.size());
    ASSERT_TRUE(tracker.At(tracker.Time()).hasTempo);
    // A tap a little after the beat at 8.5 s: that beat starts the bar.
    tracker.Tap(8.52);
    const float phase = tracker.At(9.0).barPhase;
    EXPECT_NEAR(phase, 0.25f, 0.02f);
}

}  // namespace
