/*
 * Runs ffmpeg as a child process and reads raw samples from its standard output, either a whole
 * file to its end or a capture device on a reader thread. OpenCapture tries the system's inputs in
 * turn through Launch, which starts the child and the thread. Read then appends to arrived_ and
 * Take empties it, both under lock_, while running_ tells the caller's side whether output is
 * still coming. Stop brings the stream back to idle, ready for another launch.
 */
#include "host/audio/audio_decode.h"

#include <chrono>
#include <cstdio>

#include "host/media/frame_input.h"
#include "host/platform/platform.h"

namespace {

// ffmpeg's arguments for mono 32-bit float samples on its standard output.
std::vector<std::string> MonoFloatOutput(int sampleRate) {
    // Headerless little-endian floats, which the readers fread straight into float arrays, so the
    // host must be little-endian too.
    return {"-vn", "-ac", "1", "-ar", std::to_string(sampleRate), "-f", "f32le", "-"};
}

bool NeedFfmpeg(const std::string& what, std::string* error) {
    if (ProgramExists("ffmpeg")) return true;
    if (error) *error = what + " needs the ffmpeg program, which is not on PATH";
    return false;
}

}  // namespace

bool DecodeAudioFile(const std::string& path, int sampleRate, std::vector<float>& samples,
                     std::string* error) {
    samples.clear();
    if (!IsReadableFile(path)) {
        if (error) *error = "cannot read audio file " + path;
        return false;
    }
    if (!NeedFfmpeg("reading audio from " + path, error)) return false;
    // "file:" keeps a name that looks like a URL or a device from being taken as one.
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-loglevel", "error", "-i", "file:" + path};
    for (std::string& a : MonoFloatOutput(sampleRate)) argv.push_back(std::move(a));
    Subprocess ffmpeg;
    if (!ffmpeg.Start(argv, Subprocess::Direction::kReadFromChild, false, error)) return false;
    float block[4096];
    std::size_t got;
    while ((got = std::fread(block, sizeof(float), 4096, ffmpeg.stream())) > 0)
        samples.insert(samples.end(), block, block + got);
    const int status = ffmpeg.Finish();
    // Samples decoded before a failing exit are dropped too, so false always comes with an empty
    // vector.
    if (status != 0 || samples.empty()) {
        samples.clear();
        if (error) *error = "found no audio that ffmpeg can decode in " + path;
        return false;
    }
    return true;
}

bool AudioStream::OpenCapture(int sampleRate, std::string* error) {
    if (!NeedFfmpeg("listening to the capture device", error)) return false;
    std::string tried;
    for (const platform::CaptureInput& input : platform::CaptureInputs()) {
        tried += (tried.empty() ? "" : " and ") + std::string(input.system);
        std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-loglevel", "quiet", "-f",
                                         input.format, "-i", input.device};
        for (std::string& a : MonoFloatOutput(sampleRate)) argv.push_back(std::move(a));
        // A failed start is not reported by itself; the message after the loop names the inputs
        // tried.
        if (!Launch(argv, nullptr)) continue;
        // ffmpeg quits at once when the device is not there: wait briefly for
        // either sound or its end.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (running_ && std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard<std::mutex> hold(lock_);
                if (!arrived_.empty()) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Still running after two seconds without a sample counts as open.
        if (running_) return true;
        Stop();
    }
    if (error)
        *error = tried.empty() ? "ffmpeg has no default audio capture device on this system"
                               : "no audio capture device answered (tried " + tried + " defaults)";
    return false;
}

bool AudioStream::Launch(const std::vector<std::string>& argv, std::string* error) {
    // Joins any earlier reader first: assigning to a joinable std::thread ends the program.
    Stop();
    if (!ffmpeg_.Start(argv, Subprocess::Direction::kReadFromChild, false, error)) return false;
    // Set before the thread starts, or a reader that ends at once could have its false
    // overwritten.
    running_ = true;
    reader_ = std::thread([this] { Read(); });
    return true;
}

void AudioStream::Read() {
    float block[256];
    std::size_t got;
    // Small reads: the tracker should hear a beat within a few milliseconds.
    while ((got = std::fread(block, sizeof(float), 256, ffmpeg_.stream())) > 0) {
        // Locked only once fread has returned, so Take does not wait for ffmpeg. At 44100 Hz a
        // full block is about 5.8 ms of sound.
        std::lock_guard<std::mutex> hold(lock_);
        arrived_.insert(arrived_.end(), block, block + got);
    }
    running_ = false;
}

void AudioStream::Take(std::vector<float>& samples) {
    std::lock_guard<std::mutex> hold(lock_);
    samples.insert(samples.end(), arrived_.begin(), arrived_.end());
    arrived_.clear();
}

void AudioStream::Stop() {
    if (reader_.joinable()) {
        // Ending ffmpeg ends its output, which ends the reader's last read.
        ffmpeg_.Terminate();
        reader_.join();
    }
    // Only after the join, since the reader uses the stream until then.
    ffmpeg_.Finish();
    running_ = false;
    std::lock_guard<std::mutex> hold(lock_);
    arrived_.clear();
}
