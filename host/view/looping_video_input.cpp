/*
 * Turns a video file into frames the view can ask for by time. Start launches ffmpeg, which loops
 * the file, letterboxes it and resamples it to a fixed rate; Next then reads from the pipe until
 * the count in read_ matches the clock. ReadRawFrame relies on the size that LetterboxFilter gave
 * to ffmpeg.
 */
#include "host/view/looping_video_input.h"

#include <cmath>
#include <cstdio>

#include "host/media/fit_inside.h"
#include "host/media/subprocess.h"

namespace {

class LoopingVideo : public FrameInput {
public:
    LoopingVideo(int width, int height, double fps) : width_(width), height_(height), fps_(fps) {}

    bool Start(const std::string& path, std::string* error) {
        char rate[32];
        std::snprintf(rate, sizeof rate, "%g", fps_);
        // The fps filter makes frame n fall at n / fps_ seconds, which Next counts on. The "file:"
        // prefix keeps a name with a colon from being taken for a protocol.
        return ffmpeg_.Start(
            {"ffmpeg", "-nostdin", "-loglevel", "error", "-stream_loop", "-1", "-i", "file:" + path,
             "-vf", LetterboxFilter(width_, height_) + ",fps=" + rate, "-f", "rawvideo", "-pix_fmt",
             "rgba", "-"},
            Subprocess::Direction::kReadFromChild, false, error);
    }

    bool Next(double t, int width, int height, Image& frame, std::string* error) override {
        // Frames due by time t; a jump (a reset clock, a slow frame) reads at
        // most a few, so the view never stalls decoding a backlog.
        const long due = static_cast<long>(std::floor(std::max(0.0, t) * fps_)) + 1;
        for (int read = 0; read < 4 && (read_ < due || current_.rgba.empty()); ++read) {
            Image next;
            if (!ReadRawFrame(ffmpeg_.stream(), width_, height_, next)) break;
            current_ = std::move(next);
            ++read_;
        }
        // At 30 fps and t = 1.0, due is 31. From read_ = 10 four reads reach 14, still more than
        // four behind, so the count jumps to 31 and the backlog is forgotten.
        if (read_ < due && read_ + 4 < due) read_ = due;
        if (current_.rgba.empty()) {
            if (error) *error = "ffmpeg decoded no frame from the input video";
            return false;
        }
        // ffmpeg letterboxes to the size the video opened with; a view
        // resized since gets that picture fitted again.
        frame = FitInside(current_, width, height);
        return true;
    }

private:
    int width_, height_;
    double fps_;
    Subprocess ffmpeg_;
    Image current_;
    long read_ = 0;
};

}  // namespace

// Raw video has no frame markers, so a size other than ffmpeg's would shift the later frames.
bool ReadRawFrame(std::FILE* stream, int width, int height, Image& frame) {
    frame.Resize(width, height);
    if (std::fread(frame.rgba.data(), 1, frame.rgba.size(), stream) != frame.rgba.size())
        return false;
    Premultiply(frame);
    return true;
}

std::string LetterboxFilter(int width, int height) {
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    // A 1600x800 video in 800x800 becomes 800x400 with 200 clear rows above and below.
    return "scale=" + w + ":" + h + ":force_original_aspect_ratio=decrease,format=rgba,pad=" + w +
           ":" + h + ":(ow-iw)/2:(oh-ih)/2:color=black@0";
}

std::unique_ptr<FrameInput> OpenLoopingVideo(const std::string& path, int width, int height,
                                             double fps, std::string* error) {
    auto video = std::make_unique<LoopingVideo>(width, height, fps);
    if (!video->Start(path, error)) return nullptr;
    return video;
}
