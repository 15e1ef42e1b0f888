#pragma once
// Audio through the ffmpeg program: a whole file decoded at once, or the
// default capture device read as its sound arrives.
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/media/subprocess.h"

// The rate the host tools analyse at: what most music is recorded at.
constexpr int kAnalysisRate = 44100;

// Decodes the first audio track of any file ffmpeg reads, mixed down to mono
// floats at the rate asked for. False with a message for an unreadable file or
// one with no audio.
bool DecodeAudioFile(const std::string& path, int sampleRate, std::vector<float>& samples,
                     std::string* error);

// Mono float samples read from ffmpeg on a thread of their own, taken by the
// caller in whatever amounts have arrived.
class AudioStream {
public:
    AudioStream() = default;
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;
    ~AudioStream() { Stop(); }

    // The default capture device, through each of the system's capture inputs
    // in turn (platform::CaptureInputs: PulseAudio, else ALSA, on Linux).
    // False with a message when none gives any sound.
    bool OpenCapture(int sampleRate, std::string* error);
    // Moves what has arrived since the last call to the end of samples.
    void Take(std::vector<float>& samples);
    // False once ffmpeg has stopped sending.
    bool Running() const { return running_; }
    void Stop();

private:
    bool Launch(const std::vector<std::string>& argv, std::string* error);
    void Read();

    Subprocess ffmpeg_;
    std::thread reader_;
    std::mutex lock_;
    std::vector<float> arrived_;
    std::atomic<bool> running_{false};
};
