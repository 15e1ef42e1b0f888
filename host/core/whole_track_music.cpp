/*
 * Beat times come from one analysis up front; SinceBeat measures from the beat the last At found,
 * so call At first.
 */
#include "host/core/whole_track_music.h"

bool WholeTrackMusic::Analyse(const std::vector<float>& samples, int sampleRate, std::string* error) {
    return BeatMap::Analyse(samples, sampleRate, map_, error);
}

HeardMusic WholeTrackMusic::At(double t) const {
    latest_ = map_.At(t);
    return HeardOf(latest_);
}

double WholeTrackMusic::SinceBeat(double t) const {
    return latest_.lastBeat < 0.0 ? -1.0 : t - latest_.lastBeat;
}
