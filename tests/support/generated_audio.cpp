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
            v = 0.8 * std::sin(2 * kPi * (55 + 90 * std::exp(-t * 30)) * t) * std::exp(-t * 14);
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

}  // namespace

GeneratedTrack GenerateTrack(const TrackSpec& spec) {
    GeneratedTrack track;
    track.rate = spec.rate;
    track.samples.assign(static_cast<std::size_t>(spec.seconds * spec.rate), 0.0f);
    std::mt19937 random(7);
    const bool music = spec.sound == TrackSpec::Sound::kClicks || spec.sound == TrackSpec::Sound::kDrums;
    double grid = spec.intro;
    for (int beat = 0; music; ++beat) {
        const double bpm = spec.changeAt >= 0.0 && grid >= spec.changeAt ? spec.changedBpm : spec.bpm;
        const double period = 60.0 / bpm;
        const double at = grid + (beat % 2 == 1 ? spec.swing * period : 0.0);
        if (at > spec.seconds - 0.2) break;
        track.beats.push_back(at);
        AddHit(track.samples, spec.rate, at, spec.sound, beat % 4, random);
        if (spec.sound == TrackSpec::Sound::kDrums) AddHat(track.samples, spec.rate, grid + 0.5 * period, random);
        grid += period;
    }
    const double noise = spec.sound == TrackSpec::Sound::kNoise ? 0.3 : spec.noise;
    std::normal_distribution<float> white(0.0f, 1.0f);
    const std::size_t from = music ? static_cast<std::size_t>(spec.intro * spec.rate) : 0;
    for (std::size_t i = from; i < track.samples.size() && noise > 0.0; ++i)
        track.samples[i] += static_cast<float>(noise) * white(random);
    return track;
}

bool WriteWav(const std::string& path, const GeneratedTrack& track) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(track.samples.size() * 2);
    const std::uint32_t rate = static_cast<std::uint32_t>(track.rate);
    auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(dataBytes);
    for (float s : track.samples) {
        const float c = s > 1.0f ? 1.0f : (s < -1.0f ? -1.0f : s);
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767.0f))));
    }
    return std::fclose(f) == 0;
}
