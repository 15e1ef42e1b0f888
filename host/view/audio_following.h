#pragma once
// --audio: the sound the view plays into its show core (a file in step with
// the clock, or the capture device as it arrives), and what is told of it on
// the way. Whose beat is sent is the core's rule.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/audio/audio_decode.h"
#include "host/core/show_core.h"
#include "host/core/track_playback.h"
#include "host/view/live_clock.h"
#include "host/view/param_panel.h"

class AudioFollowing {
public:
    static constexpr const char* kCapture = "capture";
    using Say = std::function<void(const std::string&)>;
    // heard is what the panel shows of the music; say tells the user.
    AudioFollowing(LiveClock& clock, ShowCore& show, HeardBeat& heard, Say say)
        : clock_(clock), show_(show), heard_(heard), say_(std::move(say)) {}

    // Starts listening to a file or "capture"; false with why when it cannot,
    // and the beat stays the tempo's.
    bool Open(const std::string& source, std::string* error);
    // A file's sound already decoded, played from clock time 0.
    bool OpenSamples(std::vector<float> samples, int sampleRate, std::string* error);
    // Once a frame, at the clock's time: hands the core what has played.
    void Advance();
    // Following switched on or off; false with why when there is no music.
    bool SetFollowing(bool on, std::string* error);
    // A tap or a typed tempo took the beat: says how to give it back.
    void TookTempoByHand(bool wasFollowing);

private:
    void Heard();

    LiveClock& clock_;
    ShowCore& show_;
    HeardBeat& heard_;
    Say say_;
    TrackPlayback file_;
    std::unique_ptr<AudioStream> stream_;
    std::vector<float> arrived_;
    float saidBpm_ = 0.0f;  // the heard tempo last told on the status line
};
