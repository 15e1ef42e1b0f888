#pragma once
// The beat of music heard while the view plays: a file fed to the tracker in
// step with the view's clock (paused, it hears nothing more; faster, it hears
// faster), or the capture device as its sound arrives from a reader thread.
#include <memory>
#include <string>
#include <vector>

#include "host/audio/audio_decode.h"
#include "host/audio/beat_info.h"
#include "host/audio/live_beat_tracker.h"

class BeatFollower {
public:
    static constexpr const char* kCapture = "capture";
    // "capture": the default capture device; anything else: a file ffmpeg
    // reads. False with a message, leaving the follower closed.
    bool Open(const std::string& source, std::string* error);
    // Samples already decoded: a file's sound, played from clock time 0.
    bool OpenSamples(std::vector<float> samples, int sampleRate, std::string* error);
    // Back to hearing nothing (a capture device is let go).
    void Close();
    bool open() const { return open_; }
    bool capturing() const { return stream_ != nullptr; }
    // The capture device stopped sending (unplugged, the sound server gone).
    bool lost() const { return stream_ && !stream_->Running(); }

    // Feeds what has played by clock time t (a file; past its end, silence
    // that holds the tempo) or what has arrived (capture, without waiting),
    // and gives the beat now.
    BeatInfo Advance(double clockTime);
    // Seconds of sound the tracker has heard: the stream's "now".
    double heard() const { return tracker_.Time(); }
    // Seconds since the latest beat heard; negative before any.
    double SinceBeat() const;

private:
    bool open_ = false;
    int rate_ = kAnalysisRate;
    LiveBeatTracker tracker_;
    std::vector<float> file_;
    std::size_t fed_ = 0;  // samples of the file (and silence after it) fed so far
    std::unique_ptr<AudioStream> stream_;
    std::vector<float> arrived_;
    BeatInfo latest_;
};
