/*
 * Builds mono test tracks by adding short synthesised drum, bass and pad sounds into one float
 * buffer, and keeps the time of each beat beside it. StyleByName fills a spec, GenerateTrack turns
 * it into samples and beat times, and WriteWav stores the samples. The helpers add to what the
 * buffer holds and stop at its end, so sounds can overlap or be cut short there. The sum may pass
 * full scale until WriteWav clamps it. One random engine with a fixed seed runs through the
 * helpers, so an added or dropped noise sound also changes the noise drawn after it.
 */
#include "support/generated_audio.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>

namespace {

constexpr double kPi = 3.14159265358979323846;

// One hit starting at sample `start`: a click is a short 1 kHz blip; the kit
// is a falling-pitch kick on every beat, a noise snare on beats 2 and 4 and a
// quiet closed hi-hat on the off-beats.
void AddHit(std::vector<float>& out, int rate, double at, TrackSpec::Sound sound, int beat,
            std::mt19937& random) {
    std::normal_distribution<float> white(0.0f, 1.0f);
    const std::size_t start = static_cast<std::size_t>(at * rate);
    const std::size_t length = static_cast<std::size_t>(0.15 * rate);
    for (std::size_t i = 0; i < length && start + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double v;
        if (sound == TrackSpec::Sound::kClicks) {
            v = 0.8 * std::sin(2 * kPi * 1000 * t) * std::exp(-t * 60);
        } else {
            // The factor on t falls from 145 towards 55, which gives the drop in pitch.
            v = 0.8 * std::sin(2 * kPi * (55 + 90 * std::exp(-t * 30)) * t) * std::exp(-t * 14);
            // beat counts from 0 here, so the odd values 1 and 3 are beats 2 and 4 of the bar.
            if (beat % 2 == 1) v += 0.35 * white(random) * std::exp(-t * 25);
        }
        out[start + i] += static_cast<float>(v);
    }
}

void AddHat(std::vector<float>& out, int rate, double at, std::mt19937& random) {
    std::normal_distribution<float> white(0.0f, 1.0f);
    const std::size_t start = static_cast<std::size_t>(at * rate);
    float last = 0.0f;
    for (std::size_t i = 0; i < static_cast<std::size_t>(0.03 * rate) && start + i < out.size(); ++i) {
        const float w = white(random);
        // A first difference: noise with its weight in the highs.
        out[start + i] += 0.06f * (w - last) * static_cast<float>(std::exp(-static_cast<double>(i) / rate * 120));
        last = w;
    }
}

void AddKick(std::vector<float>& out, int rate, double at, double level) {
    const std::size_t start = static_cast<std::size_t>(at * rate);
    for (std::size_t i = 0; i < static_cast<std::size_t>(0.25 * rate) && start + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The bracket is the phase in cycles. Its slope, 50 + 87.5 * exp(-35 t), is the pitch:
        // 137.5 Hz at the hit, settling at 50 Hz.
        out[start + i] += static_cast<float>(level * std::sin(2 * kPi * (50 * t + 2.5 * (1 - std::exp(-t * 35)))) *
                                             std::exp(-t * 12));
    }
}

void AddSnare(std::vector<float>& out, int rate, double at, double level, std::mt19937& random) {
    std::normal_distribution<float> white(0.0f, 1.0f);
    const std::size_t start = static_cast<std::size_t>(at * rate);
    for (std::size_t i = 0; i < static_cast<std::size_t>(0.2 * rate) && start + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The tone dies away faster (30) than the noise (18), so the rattle outlasts the body.
        const double body = 0.5 * std::sin(2 * kPi * 185 * t) * std::exp(-t * 30);
        out[start + i] += static_cast<float>(level * (body + 0.5 * white(random) * std::exp(-t * 18)));
    }
}

// A plucked bass note: a sawtooth-ish tone that dies away over the note.
void AddBass(std::vector<float>& out, int rate, double at, double length, double hz, double level) {
    const std::size_t start = static_cast<std::size_t>(at * rate);
    for (std::size_t i = 0; i < static_cast<std::size_t>(length * rate) && start + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double tone = std::sin(2 * kPi * hz * t) + 0.4 * std::sin(4 * kPi * hz * t) +
                            0.2 * std::sin(6 * kPi * hz * t);
        // The last factor ramps up over the first 2.5 ms (1/400 s), so the note does not start
        // with a click of its own.
        out[start + i] += static_cast<float>(level * tone * std::exp(-t * 6) * std::min(1.0, t * 400));
    }
}

// A soft chord held through a break: three sines that swell in and out.
void AddPad(std::vector<float>& out, int rate, double from, double seconds) {
    const std::size_t start = static_cast<std::size_t>(from * rate);
    for (std::size_t i = 0; i < static_cast<std::size_t>(seconds * rate) && start + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // Half a sine over the whole length: zero at both ends, full in the middle. With zero
        // seconds the loop never runs, so nothing is divided by zero.
        const double swell = std::sin(kPi * t / seconds);
        out[start + i] += static_cast<float>(0.08 * swell * (std::sin(2 * kPi * 220 * t) + std::sin(2 * kPi * 277 * t) +
                                                            std::sin(2 * kPi * 330 * t)));
    }
}

// Bars of a groove: kick on 1, the "and" of 2 and on 3; snare on 2 and 4;
// hats on every eighth; the bass on the off-beats. Beats numbered from the start of the music.
void AddGrooveBeat(std::vector<float>& out, const TrackSpec& spec, double at, double period, int beat,
                   double level, std::mt19937& random) {
    const int inBar = beat % 4;
    // Straight eighths fall at 0.5 of the beat; a swing of 0.17 moves them to 0.67, the last third
    // of a triplet.
    const double offBeat = at + (0.5 + spec.swing) * period;
    // A level below 1 drops the kick and snare entirely and scales only the bass; the hats keep
    // their loudness.
    const bool quiet = level < 1.0;
    // Beats 15, 31 and so on: the last of each 16, counted from 0.
    const bool inFill = spec.fills && beat % 16 == 15;
    if (!quiet) {
        if (inBar == 0 || inBar == 2) AddKick(out, spec.rate, at, 0.7);
        if (inBar == 1) AddKick(out, spec.rate, offBeat, 0.5);
        if (inBar == 1 || inBar == 3) AddSnare(out, spec.rate, at, 0.45, random);
        // Three more snares at the sixteenths after the beat, growing louder: 0.28, 0.36, 0.44.
        if (inFill)
            for (int k = 1; k < 4; ++k) AddSnare(out, spec.rate, at + k * period / 4, 0.2 + 0.08 * k, random);
    }
    AddHat(out, spec.rate, at, random);
    AddHat(out, spec.rate, offBeat, random);
    static const double kRoots[] = {55.0, 55.0, 65.4, 49.0};
    // One root per bar, repeating after four bars: beat 9 is in bar 2, so 65.4 Hz. Without swing
    // the note ends at 0.95 of the beat, just before the next kick or snare.
    AddBass(out, spec.rate, offBeat, 0.45 * period, kRoots[(beat / 4) % 4], 0.18 * spec.bass * level);
}

}  // namespace

// Resets the whole spec first, tempo and rate included, so a caller sets its own values after this
// call. An unknown name also leaves the spec reset.
bool StyleByName(const std::string& name, TrackSpec& spec) {
    spec = TrackSpec();
    spec.seconds = 20.0;
    spec.noise = 0.005;
    spec.sound = TrackSpec::Sound::kGroove;
    if (name == "clicks" || name == "drums") {
        spec.sound = name == "clicks" ? TrackSpec::Sound::kClicks : TrackSpec::Sound::kDrums;
        spec.swing = 0.02;
        spec.noise = 0.03;
        spec.intro = 2.0;
    } else if (name == "noisy") {
        // As a microphone in the room hears it: a noise floor, a little
        // swing, and two seconds before the music.
        spec.noise = 0.05;
        spec.swing = 0.02;
        spec.intro = 2.0;
    } else if (name == "swing") {
        spec.swing = 0.17;
    } else if (name == "fills") {
        spec.fills = true;
    } else if (name == "change") {
        spec.changeAt = 10.0;
        spec.changedBpm = -1.0;  // set from the tempo: 10 % faster
    } else if (name == "quiet-intro") {
        spec.quietIntro = 6.0;
    } else if (name == "break") {
        spec.breakAt = 8.0;
        spec.breakSeconds = 4.0;
    } else if (name != "groove") {
        return false;
    }
    return true;
}

GeneratedTrack GenerateTrack(const TrackSpec& spec) {
    GeneratedTrack track;
    track.rate = spec.rate;
    track.samples.assign(static_cast<std::size_t>(spec.seconds * spec.rate), 0.0f);
    std::mt19937 random(7);
    const bool music = spec.sound == TrackSpec::Sound::kClicks || spec.sound == TrackSpec::Sound::kDrums;
    const bool heard = music || spec.sound == TrackSpec::Sound::kGroove;
    double grid = spec.intro;
    const bool groove = spec.sound == TrackSpec::Sound::kGroove;
    // A negative changedBpm means 10 % above the spec's tempo: 120 becomes 132.
    const double changed = spec.changedBpm < 0.0 ? spec.bpm * 1.1 : spec.changedBpm;
    for (int beat = 0; groove; ++beat) {
        // The tempo is chosen once per beat, so a change takes effect at the first beat at or
        // after changeAt.
        const double bpm = spec.changeAt >= 0.0 && grid >= spec.changeAt ? changed : spec.bpm;
        const double period = 60.0 / bpm;
        if (grid > spec.seconds - 0.3) break;
        // Recorded before the break is tested, so beats inside a break count as true beats though
        // no drum marks them.
        track.beats.push_back(grid);
        const bool inBreak = spec.breakAt >= 0.0 && grid >= spec.breakAt && grid < spec.breakAt + spec.breakSeconds;
        if (!inBreak)
            AddGrooveBeat(track.samples, spec, grid, period, beat, grid < spec.intro + spec.quietIntro ? 0.1 : 1.0,
                          random);
        grid += period;
    }
    if (groove && spec.breakAt >= 0.0) AddPad(track.samples, spec.rate, spec.breakAt, spec.breakSeconds);
    for (int beat = 0; music; ++beat) {
        const double bpm = spec.changeAt >= 0.0 && grid >= spec.changeAt ? spec.changedBpm : spec.bpm;
        const double period = 60.0 / bpm;
        // Only the sound and its recorded time are late, not the grid, so the delay never adds up:
        // at 120 BPM a swing of 0.02 puts odd beats 10 ms late.
        const double at = grid + (beat % 2 == 1 ? spec.swing * period : 0.0);
        // Leaves room for the whole 0.15 s hit before the track ends.
        if (at > spec.seconds - 0.2) break;
        track.beats.push_back(at);
        AddHit(track.samples, spec.rate, at, spec.sound, beat % 4, random);
        if (spec.sound == TrackSpec::Sound::kDrums) AddHat(track.samples, spec.rate, grid + 0.5 * period, random);
        grid += period;
    }
    const double noise = spec.sound == TrackSpec::Sound::kNoise ? 0.3 : spec.noise;
    std::normal_distribution<float> white(0.0f, 1.0f);
    // With music the noise starts after the intro, which stays at exact zero; silence and plain
    // noise tracks take it from the first sample.
    const std::size_t from = heard ? static_cast<std::size_t>(spec.intro * spec.rate) : 0;
    for (std::size_t i = from; i < track.samples.size() && noise > 0.0; ++i)
        track.samples[i] += static_cast<float>(noise) * white(random);
    return track;
}

bool WriteWav(const std::string& path, const GeneratedTrack& track) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(track.samples.size() * 2);
    const std::uint32_t rate = static_cast<std::uint32_t>(track.rate);
    // Values go out in the machine's byte order, and WAV is little-endian, so this relies on a
    // little-endian machine.
    auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own 8 leading bytes: the 44-byte header counts as 36.
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    // Bytes per second, at two bytes per mono sample: 88200 for a rate of 44100.
    u32(rate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(dataBytes);
    for (float s : track.samples) {
        // Without the clamp, a sum above full scale would not fit 16 bits and would wrap to the
        // other sign; 1.5 is written as 32767.
        const float c = s > 1.0f ? 1.0f : (s < -1.0f ? -1.0f : s);
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767.0f))));
    }
    // Closing flushes what is still buffered, so a failure in that last write is reported too.
    return std::fclose(f) == 0;
}
