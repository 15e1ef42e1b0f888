#pragma once
// What the view writes: a screenshot of the effect's output at its own size
// (PNG with alpha), the window as shown, and a recording (MP4 through the
// ffmpeg program).
#include <memory>
#include <string>

#include "host/core/image.h"
#include "host/media/frame_output.h"

// A name in the current folder that says what and when: view-shot-20261213-234501.png.
std::string TimestampedName(const std::string& stem, const std::string& extension);

// The premultiplied output written with straight alpha, as render writes PNGs.
bool WriteScreenshot(const std::string& path, const Image& premultiplied, std::string* error);

// Frames to an MP4 over a background, while on.
class Recorder {
public:
    bool Start(const std::string& path, int width, int height, double fps, std::string* error);
    bool Add(const Image& premultiplied, std::string* error);
    // Finishes the file; false with a message when the encoder failed.
    bool Stop(std::string* error);
    bool recording() const { return output_ != nullptr; }
    const std::string& path() const { return path_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    std::unique_ptr<FrameOutput> output_;
    std::string path_;
    int width_ = 0, height_ = 0, frames_ = 0;
};
