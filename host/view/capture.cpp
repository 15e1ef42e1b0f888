/*
 * Builds timestamped file names, writes single PNGs, and passes frames to an encoder between
 * Recorder's Start and Stop. Holding an output is what counts as recording: without one, Add and
 * Stop do nothing and succeed.
 */
#include "host/view/capture.h"

#include <ctime>


std::string TimestampedName(const std::string& stem, const std::string& extension) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stem + "-" + stamp + extension;
}

bool WriteScreenshot(const std::string& path, const Image& premultiplied, std::string* error) {
    return CheckOutputFolder(path, error) && WriteFramePng(path, premultiplied, error);
}

bool Recorder::Start(const std::string& path, int width, int height, double fps,
                     std::string* error) {
    if (!CheckOutputFolder(path, error)) return false;
    output_ = OpenFrameOutput(path, width, height, fps, Background{}, error);
    if (!output_) return false;
    path_ = path;
    width_ = width;
    height_ = height;
    frames_ = 0;
    return true;
}

bool Recorder::Add(const Image& premultiplied, std::string* error) {
    if (!output_) return true;
    // Frames are numbered from 0 in the order they come; no time is passed on.
    return output_->Write(premultiplied, frames_++, error);
}

bool Recorder::Stop(std::string* error) {
    if (!output_) return true;
    const bool ok = output_->Finish(error);
    // Dropped even when Finish fails, so the recorder is off afterwards and Start can open another
    // file.
    output_.reset();
    return ok;
}
