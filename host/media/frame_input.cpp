/*
 * Turns an input path into a source of frames: the built-in performer for an empty path, a looping
 * numbered sequence, a still PNG, or a video piped in from ffmpeg. OpenInput picks the class and
 * makes the checks; after that each call to Next hands over one picture for the requested size.
 * Only the performer looks at the time it is given. A sequence or video moves on one frame per
 * call, so callers must ask once for each output frame, in order.
 */
#include "host/media/frame_input.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <system_error>

#include "host/media/fit_inside.h"
#include "host/media/performer.h"
#include "host/media/png_io.h"
#include "host/media/subprocess.h"

bool IsReadableFile(const std::string& path) {
    // fopen opens a folder too, and ffmpeg would then fail with a vaguer message.
    std::error_code failure;
    if (std::filesystem::is_directory(path, failure)) return false;
    // Actually opening the file tests permission as well as existence.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

namespace {

class PerformerInput : public FrameInput {
public:
    bool Next(double t, int width, int height, Image& frame, std::string*) override {
        // Drawn afresh at the requested size, so no fitting is needed.
        frame = MakePerformer(width, height, t);
        return true;
    }
};

// One picture, fitted once and then handed out every frame.
class StillInput : public FrameInput {
public:
    explicit StillInput(Image image) : image_(std::move(image)) {}
    int Width() const override { return image_.width; }
    int Height() const override { return image_.height; }
    bool Next(double, int width, int height, Image& frame, std::string*) override {
        // Fits again only when the requested size changes, and from the untouched original, so
        // repeated size changes do not add up their blur.
        if (fitted_.width != width || fitted_.height != height) fitted_ = FitInside(image_, width, height);
        frame = fitted_;
        return true;
    }

private:
    Image image_;
    Image fitted_;
};

// Frames first..last of a numbered sequence, looped; its size is its first frame's.
class SequenceInput : public FrameInput {
public:
    SequenceInput(std::string pattern, int first, int last, int width, int height)
        : pattern_(std::move(pattern)), first_(first), last_(last), next_(first), width_(width),
          height_(height) {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool Next(double, int width, int height, Image& frame, std::string* error) override {
        const std::string name = SequenceName(pattern_, next_);
        // Steps on before the read, so a frame that fails to load is not tried again on the next
        // call. With frames 0 to 2 the order is 0, 1, 2, 0.
        next_ = next_ >= last_ ? first_ : next_ + 1;
        Image picture;
        if (!ReadPng(name, picture, error)) return false;
        // Has to come before FitInside, whose averaging expects premultiplied colour.
        Premultiply(picture);
        frame = FitInside(picture, width, height);
        return true;
    }

private:
    std::string pattern_;
    int first_, last_, next_;
    int width_, height_;
};

// What ffprobe says of a video's first video stream: its size and length.
struct VideoFacts {
    int width = 0;
    int height = 0;
    double seconds = 0.0;  // 0: not known
};

bool ProbeVideo(const std::string& path, VideoFacts& facts, std::string* error) {
    // The stream's own duration, else the container's: some containers
    // (Matroska, WebM) give only the latter. "flat" names each value uniquely.
    Subprocess ffprobe;
    // The "file:" prefix keeps a name containing a colon from being taken for a protocol.
    if (!ffprobe.Start({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                        "stream=width,height,duration:format=duration", "-of", "flat",
                        "file:" + path},
                       Subprocess::Direction::kReadFromChild, false, error))
        return false;
    double streamSeconds = 0.0, formatSeconds = 0.0;
    char line[256];
    while (std::fgets(line, sizeof line, ffprobe.stream())) {
        // Each line is tried against all four patterns; a sscanf that does not match leaves its
        // target alone, so a missing or non-numeric duration stays 0.
        std::sscanf(line, "streams.stream.0.width=%d", &facts.width);
        std::sscanf(line, "streams.stream.0.height=%d", &facts.height);
        std::sscanf(line, "streams.stream.0.duration=\"%lf", &streamSeconds);
        std::sscanf(line, "format.duration=\"%lf", &formatSeconds);
    }
    const int status = ffprobe.Finish();
    if (status != 0 || facts.width <= 0 || facts.height <= 0) {
        if (error) *error = "ffprobe found no video stream in " + path;
        return false;
    }
    // A stream length of 0 with a container length of 12.5 gives 12.5; with neither known the
    // result is 0.
    facts.seconds = streamSeconds > 0.0 ? streamSeconds : std::max(0.0, formatSeconds);
    return true;
}

// Raw RGBA frames from ffmpeg at the video's own size; the last frame is held
// once the video ends.
class VideoInput : public FrameInput {
public:
    explicit VideoInput(const VideoFacts& facts)
        : w_(facts.width), h_(facts.height), seconds_(facts.seconds) {}
    int Width() const override { return w_; }
    int Height() const override { return h_; }
    double Seconds() const override { return seconds_; }
    bool Start(const std::string& path, double fps, std::string* error) {
        // The fps filter repeats or drops frames to reach the host's rate, so one read is one step
        // of 1/fps. The fixed size and rgba format make each frame exactly width x height x 4
        // bytes, which Next depends on to find frame boundaries.
        return ffmpeg_.Start({"ffmpeg", "-nostdin", "-loglevel", "error", "-i", "file:" + path,
                              "-vf", "fps=" + std::to_string(fps), "-s",
                              std::to_string(w_) + "x" + std::to_string(h_), "-f", "rawvideo",
                              "-pix_fmt", "rgba", "-"},
                             Subprocess::Direction::kReadFromChild, false, error);
    }
    bool Next(double, int width, int height, Image& frame, std::string* error) override {
        Image next;
        next.Resize(w_, h_);
        // A short read means the video is over or broke off mid-frame; the partial picture is
        // dropped, and ended_ stops further reads of the pipe.
        if (!ended_ && std::fread(next.rgba.data(), 1, next.rgba.size(), ffmpeg_.stream()) ==
                           next.rgba.size()) {
            Premultiply(next);
            last_ = FitInside(next, width, height);
        } else {
            ended_ = true;
        }
        // Still empty only if not even the first frame arrived; later on, the held frame is handed
        // out instead of an error.
        if (last_.rgba.empty()) {
            if (error) *error = "ffmpeg decoded no frame from the input video";
            return false;
        }
        frame = last_;
        return true;
    }

private:
    int w_, h_;
    double seconds_;
    Subprocess ffmpeg_;
    Image last_;
    bool ended_ = false;
};

}  // namespace

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
    // Also keeps the subtraction below from wrapping round.
    if (text.size() < suffix.size()) return false;
    std::string tail = text.substr(text.size() - suffix.size());
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Only the text is lowered, so suffix must be given in lower case.
    return tail == suffix;
}

// A printf-style frame number in a file name: %d, %4d, %04d.
static const std::regex& SequenceField() {
    // Compiled on first use and then shared; the group captures the width, "04" in "%04d".
    static const std::regex field("%(0?[0-9]*)d");
    return field;
}

bool IsSequencePattern(const std::string& path) {
    return std::regex_search(path, SequenceField());
}

std::string SequenceName(const std::string& pattern, int number) {
    std::smatch match;
    if (!std::regex_search(pattern, match, SequenceField())) return pattern;
    char digits[32];
    // "shot%04d.png" with 7 becomes "shot0007.png". Only the field itself reaches snprintf; the
    // rest of the name is copied as it stands, so another percent sign in it is harmless.
    const std::string format = "%" + match[1].str() + "d";
    std::snprintf(digits, sizeof digits, format.c_str(), number);
    return match.prefix().str() + digits + match.suffix().str();
}

namespace {

// OpenFrameInput, and with decode false its checks alone: a video is probed
// but its decoder not started.
std::unique_ptr<FrameInput> OpenInput(const std::string& path, double fps, bool decode,
                                      std::string* error) {
    if (path.empty()) return std::make_unique<PerformerInput>();

    // Comes before the readability test because a pattern is not itself the name of a file.
    if (IsSequencePattern(path)) {
        int first = -1;
        // Numbering may begin at 0 or 1, with 0 preferred when both exist.
        for (int start : {0, 1})
            if (IsReadableFile(SequenceName(path, start))) {
                first = start;
                break;
            }
        if (first < 0) {
            if (error) *error = "no frames match the input sequence " + path;
            return nullptr;
        }
        // The sequence ends at the first gap: with files 0, 1, 2 and 4, last is 2.
        int last = first;
        while (IsReadableFile(SequenceName(path, last + 1))) ++last;
        Image firstFrame;
        // Read here for its size, which stands for the whole sequence.
        if (!ReadPng(SequenceName(path, first), firstFrame, error)) return nullptr;
        return std::make_unique<SequenceInput>(path, first, last, firstFrame.width, firstFrame.height);
    }

    if (!IsReadableFile(path)) {
        if (error) *error = "cannot read input " + path;
        return nullptr;
    }
    if (EndsWithNoCase(path, ".png")) {
        Image image;
        if (!ReadPng(path, image, error)) return nullptr;
        Premultiply(image);
        return std::make_unique<StillInput>(std::move(image));
    }
    if (!ProgramExists("ffmpeg")) {
        if (error) *error = "decoding " + path + " needs the ffmpeg program, which is not on PATH";
        return nullptr;
    }
    VideoFacts facts;
    if (!ProbeVideo(path, facts, error)) return nullptr;
    auto video = std::make_unique<VideoInput>(facts);
    // Without decode the object knows its size and length but has no running decoder, so Next must
    // not be called on it.
    if (decode && !video->Start(path, fps, error)) return nullptr;
    return video;
}

}  // namespace

std::unique_ptr<FrameInput> OpenFrameInput(const std::string& path, double fps, std::string* error) {
    return OpenInput(path, fps, true, error);
}

bool CheckFrameInput(const std::string& path, std::string* error) {
    // The rate goes unused, as no decoder starts; the opened input is destroyed at once.
    return OpenInput(path, 30.0, false, error) != nullptr;
}
