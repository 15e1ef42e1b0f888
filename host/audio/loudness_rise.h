#pragma once
// How much louder the sound gets at each onset-strength frame: the level just
// after the frame less the level just before it. A note that starts out of a
// rest jumps from nothing; the notes that follow it, or a hat over a ringing
// note, barely move the level even when their spectra change as much. The
// beat placement counts this beside the onset strength so a group of notes is
// heard from its first one.
#include <cstddef>
#include <vector>

// Frame i sits at firstTime + i / frameRate in the mono samples; one value a
// frame, in the samples' own units (RMS), never negative.
std::vector<float> LoudnessRise(const std::vector<float>& samples, int sampleRate, std::size_t frames,
                                double frameRate, double firstTime);
