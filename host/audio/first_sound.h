#pragma once
// The first sound of music starts a beat, as a listener counts it: music
// mostly starts on its beat, and a loop always does. Where the onsets barely
// tell the beats from the points halfway between them (off-beats as loud as
// the beats: a bass or open hats on the "and", a bassline alone), the first
// sound says which are the beats: for a whole track, and live from when the
// tracker first finds the beat (or music starts again after a stop) on.
#include <cstddef>
#include <vector>

// The onsets decide where the beats stand out from the half-beats by more
// than this (their strength at the beats against that at the half-beats): a
// track that starts on an upbeat (a pickup) keeps its beats where they do.
constexpr double kFirstSoundDecides = 1.5;
// The half-beats are heard where they sound strongest within this fraction
// of a beat of halfway: swing, an off-beat played late.
constexpr double kHalfBeatReach = 0.1;

enum class FirstSoundFalls { OnBeat, OnHalfBeat, Between };

// Where the first sound falls on a grid of beats, from its lead: the beats
// from the first sound to a beat of the grid.
FirstSoundFalls WhereFirstSoundFalls(double lead);

// The first of a series of levels (RMS, in order) within 40 dB of the
// loudest; levels.size() where all are silent.
std::size_t FirstLoudLevel(const std::vector<float>& levels);

// The last of a series of levels within 40 dB of the loudest that follows
// at least `silence` levels under it, or only levels under it back to the
// first where the series starts the stream (`fromStart`): where the music
// last started. levels.size() where there is no such level.
std::size_t LastLoudAfterSilence(const std::vector<float>& levels, std::size_t silence, bool fromStart);
