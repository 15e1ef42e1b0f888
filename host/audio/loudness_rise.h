#pragma once
// How much louder the sound gets at each onset-strength frame: the level just
// after the frame less the level just before it. A note that starts out of a
// rest jumps from nothing; the notes that follow it, or a hat over a ringing
// note, barely move the level even when their spectra change as much. The
// beat placement (offline and live) counts this beside the onset strength so
// a group of notes is heard from its first one.
#include <cstddef>
#include <vector>

// The level (RMS) of the samples around sample `centre` of `count`: the level
// of the onset frame whose time that is. Samples outside are not counted.
float LevelAround(const float* samples, std::size_t count, long centre, int sampleRate);

// The rise at each frame, from the levels of the frames in order; never
// negative. Near the end the level after a frame is what there is of it.
std::vector<float> RiseOfLevels(const std::vector<float>& levels, double frameRate);

// Frame i sits at firstTime + i / frameRate in the mono samples.
std::vector<float> LoudnessRise(const std::vector<float>& samples, int sampleRate, std::size_t frames,
                                double frameRate, double firstTime);

// What beats are placed on: the onset strength and the rise, each in units of
// its spread, weighed together, and the sum in units of its own spread. Empty
// when the strength is flat; the strength alone when the rise is flat or not
// given (empty).
std::vector<float> BeatSalience(const std::vector<float>& strength, const std::vector<float>& rise);
