#include "host/media/frame_input.h"

#include <cstdio>
#include <filesystem>
#include <regex>
#include <system_error>

#include "host/media/performer.h"
#include "host/media/png_io.h"
#include "host/media/subprocess.h"

namespace {

bool Readable(const std::string& path) {
    // fopen opens a folder too, and ffmpeg would then fail with a vaguer message.
    std::error_code failure;
    if (std::filesystem::is_directory(path, failure)) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

class PerformerInput : public FrameInput {
public:
    PerformerInput(int w, int h) : w_(w), h_(h) {}
    bool Next(double t, Image& frame, std::string*) override {
        frame = MakePerformer(w_, h_, t);
        return true;
    }

private:
    int w_, h_;
};

class StillInput : public FrameInput {
public:
    explicit StillInput(Image image) : image_(std::move(image)) {}
    bool Next(double, Image& frame, std::string*) override {
        frame = image_;
        return true;
    }

private:
    Image image_;
};

// Frames first..last of a numbered sequence, looped.
class SequenceInput : public FrameInput {
public:
    SequenceInput(std::string pattern, int first, int last)
        : pattern_(std::move(pattern)), first_(first), last_(last), next_(first) {}
    bool Next(double, Image& frame, std::string* error) override {
        const std::string name = SequenceName(pattern_, next_);
        next_ = next_ >= last_ ? first_ : next_ + 1;
        if (!ReadPng(name, frame, error)) return false;
        Premultiply(frame);
        return true;
    }

private:
    std::string pattern_;
    int first_, last_, next_;
};

// Raw RGBA frames from ffmpeg, scaled to the output size; the last frame is
// held once the video ends.
class VideoInput : public FrameInput {
public:
    VideoInput(int w, int h) : w_(w), h_(h) {}
    bool Start(const std::string& path, double fps, std::string* error) {
        const std::string size = "scale=" + std::to_string(w_) + ":" + std::to_string(h_) +
                                 ",fps=" + std::to_string(fps);
        return ffmpeg_.Start({"ffmpeg", "-nostdin", "-loglevel", "error", "-i", "file:" + path,
                              "-vf", size, "-f", "rawvideo", "-pix_fmt", "rgba", "-"},
                             Subprocess::Direction::kReadFromChild, false, error);
    }
    bool Next(double, Image& frame, std::string* error) override {
        Image next;
        next.Resize(w_, h_);
        if (!ended_ && std::fread(next.rgba.data(), 1, next.rgba.size(), ffmpeg_.stream()) ==
                           next.rgba.size()) {
            Premultiply(next);
            last_ = next;
        } else {
            ended_ = true;
        }
        if (last_.rgba.empty()) {
            if (error) *error = "ffmpeg decoded no frame from the input video";
            return false;
        }
        frame = last_;
        return true;
    }

private:
    int w_, h_;
    Subprocess ffmpeg_;
    Image last_;
    bool ended_ = false;
};

}  // namespace

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size()) return false;
    std::string tail = text.substr(text.size() - suffix.size());
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == suffix;
}

// A printf-style frame number in a file name: %d, %4d, %04d.
static const std::regex& SequenceField() {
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
    const std::string format = "%" + match[1].str() + "d";
    std::snprintf(digits, sizeof digits, format.c_str(), number);
    return match.prefix().str() + digits + match.suffix().str();
}

std::unique_ptr<FrameInput> OpenFrameInput(const std::string& path, int width, int height,
                                           double fps, std::string* error) {
    if (path.empty()) return std::make_unique<PerformerInput>(width, height);

    if (IsSequencePattern(path)) {
        int first = -1;
        for (int start : {0, 1})
            if (Readable(SequenceName(path, start))) {
                first = start;
                break;
            }
        if (first < 0) {
            if (error) *error = "no frames match the input sequence " + path;
            return nullptr;
        }
        int last = first;
        while (Readable(SequenceName(path, last + 1))) ++last;
        return std::make_unique<SequenceInput>(path, first, last);
    }

    if (!Readable(path)) {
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
    auto video = std::make_unique<VideoInput>(width, height);
    if (!video->Start(path, fps, error)) return nullptr;
    return video;
}
