#pragma once
// Everything between the user's settings, the clock and the sound, and what
// each frame hands the effect: which beat is sent (the music's, a tempo typed
// or tapped, or the host's own clock), the music's levels and the mappings
// that move controls with them. Render, the view and the OBS filter each hand
// it the time and the sound as it plays, and read each frame's inputs.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/core/beat_rule.h"
#include "host/core/beat_source.h"
#include "host/core/frame_inputs.h"
#include "host/core/modulation_matrix.h"
#include "host/core/music_levels.h"
#include "host/core/music_tracker.h"

class ShowCore {
public:
    // The tempo a frame falls back to, as a setting: bpm > 0 a tempo, 0 the
    // host's clock (no beat call). False, and unchanged, outside what a tempo
    // may be. The music keeps leading.
    bool SetTempo(double bpm);
    // A tempo typed by hand, or a tap at wall-clock time now and frame time t:
    // the tempo takes the beat over from the music until following is on again.
    bool TypeTempo(double bpm);
    void Tap(double now, double t);
    const FixedTempo& tempo() const { return tempo_; }
    bool tempoSet() const { return tempoSet_; }

    // The music from now on, at its sample rate: its beat leads from the
    // next frame and its levels feed the mappings. Null: none.
    void UseMusic(std::unique_ptr<MusicTracker> music, int sampleRate);
    // Sound that finished playing at front-end time endTime.
    void Hear(const float* samples, std::size_t count, double endTime);
    // Whether the music's beat leads; false (with no change) when there is no music.
    bool SetFollowing(bool on);
    bool following() const { return following_ && music_ != nullptr; }
    const MusicTracker* music() const { return music_.get(); }
    // What the music is doing at t, as the beat rule reads it.
    MusicState MusicAt(double t) const;

    // The mappings from now on, for a plug-in with these parameters.
    void SetModulations(std::vector<Modulation> mappings, const std::vector<HostParam>& params);
    const ModulationMatrix& modulations() const { return matrix_; }
    // The music's levels as last measured, for a panel.
    const LevelValues& levels() const { return levels_.latest(); }

    // The inputs of the frame at time t: its beat call and the controls, those
    // the user set (by parameter index) moved by the mappings.
    FrameInputs Frame(double t, std::vector<ParamSetting> controls);
    // Which rule chose the latest frame's beat.
    BeatSent lastSent() const { return lastSent_; }

private:
    FixedTempo tempo_;
    bool tempoSet_ = false;
    std::unique_ptr<MusicTracker> music_;
    bool following_ = false;
    MusicLevels levels_;
    std::vector<LevelValues> hops_;
    ModulationMatrix matrix_;
    bool firstFrame_ = true;
    BeatSent lastSent_ = BeatSent::kNone;
};
