/*
 * Satisfies the onset strength interface with no analysis behind it: Start always fails with a
 * message, and Feed appends no frames.
 */
#include "host/audio/onset_strength.h"

// Builds without aubio (the Windows host) analyse no audio.
struct OnsetStrength::Spectrum {};

OnsetStrength::OnsetStrength() = default;
// Must follow the definition of Spectrum, because unique_ptr needs the complete type to delete it.
OnsetStrength::~OnsetStrength() = default;

bool OnsetStrength::Start(int, std::string* error) {
    if (error) *error = "this build of fxhost has no audio analysis (aubio)";
    return false;
}

void OnsetStrength::Feed(const float*, std::size_t, std::vector<float>&, std::vector<float>*) {}
// One rather than zero, so dividing by the rate stays finite.
double OnsetStrength::FrameRate() const { return 1.0; }
double OnsetStrength::FrameTime(std::size_t frame) const { return static_cast<double>(frame); }
double OnsetStrength::Time() const { return 0.0; }
