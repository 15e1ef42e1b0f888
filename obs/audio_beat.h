#pragma once
// The filter's show core and the OBS audio source it listens to, named in
// the filter's settings: the source's sound (mixed to mono) is handed to the
// core on OBS's audio thread, and the render thread reads each frame's inputs
// from it. The source is held weakly and found again by name, so removing,
// renaming back or muting it only takes the filter back to its fixed tempo.
// Instead of a source the filter may follow an Ableton Link session (kLink):
// the session's tempo and bar while another peer plays, the fixed tempo while
// none does.
#include <obs.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "host/core/link_session.h"
#include "host/core/show_core.h"

class AudioBeat {
public:
    // The name that follows a Link session instead of a source: brackets, as
    // no source OBS makes is called.
    static constexpr const char* kLink = "<Ableton Link>";

    // The clock packets are stamped with: OBS's frame time, the one the
    // filter's render passes to Hear.
    using Clock = uint64_t (*)();
    explicit AudioBeat(Clock clock = obs_get_video_frame_time) : clock_(clock), startNs_(clock()) {}
    AudioBeat(const AudioBeat&) = delete;
    AudioBeat& operator=(const AudioBeat&) = delete;
    ~AudioBeat() { Detach(); }

    // The source to listen to, by name, or kLink; empty: none. Any thread.
    void Follow(const std::string& name);
    // The tempo when no music leads (0: the host's clock) and the mappings of
    // the music onto controls. Any thread.
    void SetTempo(double bpm);
    void SetModulations(std::vector<Modulation> mappings, const std::vector<HostParam>& params);
    // The inputs of the frame at nowNs (OBS's clock): the beat sent and the
    // controls (by parameter index) moved by the mappings.
    FrameInputs Frame(uint64_t nowNs, std::vector<ParamSetting> controls);
    // The music at nowNs: not heard when no source is followed or it cannot
    // be heard (gone, muted, silent for long); heard, with its tempo and bar
    // carried on to nowNs once found.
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
    // Seconds on the core's clock, which starts with the filter.
    double Seconds(uint64_t ns) const;
    // Tells OBS's log when the music comes and goes, and its tempo now and then.
    void Log(uint64_t nowNs);
    // Joins the Link session as the core's music.
    void JoinLink();
    // Tells OBS's log when the session's peers or tempo change.
    void LogLink();

    const Clock clock_;
    std::mutex mutex_;  // everything below; taken by the audio thread for each packet
    std::string name_;
    obs_weak_source_t* weak_ = nullptr;
    uint64_t checkedNs_ = 0;
    const uint64_t startNs_;
    ShowCore core_;
    std::vector<float> mono_;
    bool muted_ = false;
    bool heardTold_ = false;  // the last state written to OBS's log
    uint64_t loggedNs_ = 0;
    const LinkSession* link_ = nullptr;  // the core's music while following Link
    LinkTold linkTold_;
};
