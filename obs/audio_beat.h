#pragma once
// The beat of one of OBS's audio sources, named in the filter's settings:
// its sound (mixed to mono) feeds a live beat tracker on OBS's audio thread,
// and the render thread reads the latest beat. The source is held weakly and
// found again by name, so removing, renaming back or muting it only takes the
// filter back to its fixed tempo.
#include <obs.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "host/audio/beat_info.h"
#include "host/audio/live_beat_tracker.h"

class AudioBeat {
public:
    // The clock packets are stamped with: OBS's frame time, the one the
    // filter's render passes to Hear.
    using Clock = uint64_t (*)();
    explicit AudioBeat(Clock clock = obs_get_video_frame_time) : clock_(clock) {}
    AudioBeat(const AudioBeat&) = delete;
    AudioBeat& operator=(const AudioBeat&) = delete;
    ~AudioBeat() { Detach(); }

    // The source to listen to, by name; empty: none. Any thread.
    void Follow(const std::string& name);
    // The music at nowNs (OBS's clock), for the filter's MusicBeat: not heard
    // when no source is followed or it cannot be heard (gone, muted, silent
    // for long); heard, with its tempo and bar carried on to nowNs once found.
    HeardMusic Hear(uint64_t nowNs);
    // One line for the status: what is followed and what is heard.
    std::string Status();
    // A source is named to follow (heard or not).
    bool Following();

private:
    static void Heard(void* param, obs_source_t* source, const struct audio_data* audio,
                      bool muted);
    void Attach(obs_source_t* source);
    void Detach();
    // Finds the named source again when not listening (at most twice a second).
    void Check(uint64_t nowNs);

    const Clock clock_;
    std::mutex mutex_;  // everything below; taken by the audio thread for each packet
    std::string name_;
    obs_weak_source_t* weak_ = nullptr;
    uint64_t checkedNs_ = 0;
    LiveBeatTracker tracker_;
    std::vector<float> mono_;
    BeatInfo latest_;
    uint64_t latestNs_ = 0;  // OBS's clock when latest_ was heard
    bool muted_ = false;
    bool heardTold_ = false;  // the last state written to OBS's log
    uint64_t loggedNs_ = 0;
};
