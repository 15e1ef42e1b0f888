#pragma once
// Where the frames to process come from: the built-in performer, one PNG, a
// numbered PNG sequence, or a video decoded by the ffmpeg program. Pictures
// keep their proportions: each frame is fitted inside the output size asked for.
#include <memory>
#include <string>

#include "host/core/image.h"

class FrameInput {
public:
    virtual ~FrameInput() = default;
    // The size of the source's own pictures; 0 x 0 for one that draws at any size.
    virtual int Width() const { return 0; }
    virtual int Height() const { return 0; }
    // How long the source runs by itself (a video's length); 0 for one with
    // no end of its own (the performer, a still, a looped sequence).
    virtual double Seconds() const { return 0.0; }
    // The next frame at time t (seconds), premultiplied, width x height.
    virtual bool Next(double t, int width, int height, Image& frame, std::string* error) = 0;
};

// An empty path selects the built-in performer.
std::unique_ptr<FrameInput> OpenFrameInput(const std::string& path, double fps, std::string* error);
// Whether OpenFrameInput would open path, asked without decoding a video:
// false with the message it would give.
bool CheckFrameInput(const std::string& path, std::string* error);

// A file that can be opened for reading (not a folder).
bool IsReadableFile(const std::string& path);
// printf-style frame number in a name (one %d, %04d, ...)?
bool IsSequencePattern(const std::string& path);
// True when text ends with suffix (given in lower case), ignoring case.
bool EndsWithNoCase(const std::string& text, const std::string& suffix);
std::string SequenceName(const std::string& pattern, int number);
