#pragma once
// The beats of a whole track, known in advance: the tempo heard across the
// track, then the beats placed where the onsets best fit that tempo (dynamic
// programming over the whole track), so a frame's beat comes at its true time,
// without the live delay.
#include <cstddef>
#include <string>
#include <vector>

#include "host/audio/beat_info.h"

class BeatMap {
public:
    // From onset strength frames (OnsetStrength), frame i at firstTime + i / frameRate,
    // and the strength of a snare alone (SnareOf, frame for frame, or empty for
    // none). The tempo comes from the strength and the snare; the beats are
    // placed on the strength and the loudness rise (LoudnessRise, one value a
    // frame, or empty for none) together. firstSound is the time the track's
    // first sound starts (FirstSound), or negative when not known: it settles
    // the beats' phase where the beats and the half-beats sound alike.
    static BeatMap Build(const std::vector<float>& strength, const std::vector<float>& snare,
                         const std::vector<float>& rise,
                         double frameRate, double firstTime, double firstSound = -1.0);
    // Analyses mono samples at that rate; false with a message when the analysis cannot run.
    static bool Analyse(const std::vector<float>& samples, int sampleRate, BeatMap& map,
                        std::string* error);

    // The beat at time t: none before the first confident beat, the last
    // tempo held after the last beat.
    BeatInfo At(double t) const;
    // Beat times from the first confident beat on; it starts bar one.
    const std::vector<double>& beats() const { return times_; }
    // Every beat placed, sure or not: what the tracker would say.
    const std::vector<double>& allBeats() const { return placed_; }
    bool empty() const { return times_.size() < 2; }
    // The tempo of the track (the mean beat gap) and the mean confidence.
    float Tempo() const;
    float Confidence() const;
    // The tempo heard across the whole track and how sure of it, whether or
    // not it was sure enough to place beats.
    float HeardTempo() const { return heardBpm_; }
    float HeardConfidence() const { return heardConfidence_; }

    // When the sound of mono samples first starts, in seconds: the first
    // 5 ms within 40 dB of the loudest; negative for silence.
    static double FirstSound(const std::vector<float>& samples, int sampleRate);

private:
    // The tempo around beat i, from the beats on either side of it.
    double PeriodNear(std::size_t i) const;

    std::vector<double> times_;
    std::vector<double> placed_;
    std::vector<float> confidence_;
    float heardBpm_ = 0.0f;
    float heardConfidence_ = 0.0f;
};
