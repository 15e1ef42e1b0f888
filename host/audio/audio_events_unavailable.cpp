#include "host/audio/audio_events.h"

// Builds without aubio (the Windows host) analyse no audio.
struct AudioEvents::Analysers {};

AudioEvents::AudioEvents() = default;
AudioEvents::~AudioEvents() = default;

bool AudioEvents::Start(int, std::string* error) {
    if (error) *error = "this build of fxhost has no audio analysis (aubio)";
    return false;
}

void AudioEvents::Feed(const float*, std::size_t, std::vector<double>&, std::vector<Onset>&) {}

double AudioEvents::Time() const { return 0.0; }
