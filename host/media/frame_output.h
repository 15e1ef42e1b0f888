#pragma once
// Where rendered frames go: a PNG sequence, a single PNG (the last frame), an
// MP4 encoded by the ffmpeg program, and a contact sheet of chosen frames.
#include <cstdint>
#include <memory>
#include <string>

#include "host/core/image.h"

// The dark stage grey fxhost lays pictures over unless told otherwise, in
// render's videos and sheets and behind the view's picture.
inline constexpr std::uint8_t kStageGrey[3] = {24, 24, 28};
// kStageGrey as "#rrggbb", as --background takes a colour.
std::string StageGreyText();

struct Background {
    std::uint8_t rgb[3] = {kStageGrey[0], kStageGrey[1], kStageGrey[2]};
    Image image;                          // used instead when set, resized to the output
};

class FrameOutput {
public:
    virtual ~FrameOutput() = default;
    // frame is premultiplied RGBA, rows top to bottom.
    virtual bool Write(const Image& frame, int index, std::string* error) = 0;
    virtual bool Finish(std::string* error) = 0;
};

// A premultiplied frame written as a PNG with straight alpha, as every other
// program reads PNG.
bool WriteFramePng(const std::string& path, const Image& premultiplied, std::string* error);

// Chooses the writer from the path: "%04d" in a .png name makes a sequence,
// .png alone the last frame, .mp4 a video. PNG keeps alpha; a video is laid
// over the background.
// The sound an .mp4 carries: the first audio track of a file, from its start.
struct Soundtrack {
    std::string path;       // empty: none
    double seconds = 0.0;   // as long as the frames last
};

std::unique_ptr<FrameOutput> OpenFrameOutput(const std::string& path, int width, int height,
                                             double fps, const Background& background,
                                             std::string* error, const Soundtrack& sound = {});

// A grid of up to `cells` frames spread over the run, over the background.
class ContactSheet {
public:
    ContactSheet(std::string path, int frameWidth, int frameHeight, int totalFrames,
                 const Background& background);
    bool Wants(int index) const;
    void Add(const Image& frame, int index);
    bool Finish(std::string* error);

private:
    // The cell that shows frame index, or -1.
    int CellFor(int index) const;

    std::string path_;
    int columns_, rows_, cellWidth_, cellHeight_, totalFrames_, cells_;
    Background background_;
    Image sheet_;
};

// False with a message when the folder path would be written into does not
// exist, so a run fails before it renders rather than after.
bool CheckOutputFolder(const std::string& path, std::string* error);

// Parses "#rrggbb", "r,g,b" (0-255) or a PNG path into a background.
bool ParseBackground(const std::string& text, int width, int height, Background& background,
                     std::string* error);
