#pragma once
// The chain of beats that best meets a salience (Ellis's dynamic programme):
// each beat scores its salience, and each gap between beats costs
// kBeatTightness * log(gap / period)^2, so the beats keep near the period
// while following onsets played a little early or late. Both trackers place
// their beats with it: over the whole track, and live over the last seconds.
#include <cstddef>
#include <functional>
#include <vector>

// How much a beat gap may stray from the period, in units of the salience's
// spread. Stiff, since the music this plays to keeps its tempo to the sample
// and the period already follows the tempo stretch by stretch. A gap 10 % off
// costs about 7, so the beats no longer creep half a beat over, a few beats
// at a time, to off-beats that sound louder for a while (a bass or a stab on
// the "and") and back; at the usual 100 they did, through whole song sections.
constexpr double kBeatTightness = 800.0;

// The frames of the beats, in order, for the period (frames a beat) at each
// frame; the chain ends at its best score within the last period.
std::vector<std::size_t> BestBeatChain(const std::vector<double>& salience,
                                       const std::function<double(double)>& periodAt);

// The strongest frame of a salience within reach (frames) of a frame;
// salience.size() where that is past the end.
std::size_t StrongestNear(const std::vector<double>& salience, double frame, double reach);
