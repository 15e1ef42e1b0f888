#pragma once
// Where the frames to process come from: the built-in performer, one PNG, a
// numbered PNG sequence, or a video decoded by the ffmpeg program.
#include <memory>
#include <string>

#include "host/core/image.h"

class FrameInput {
public:
    virtual ~FrameInput() = default;
    // The next frame, premultiplied, at time t (seconds).
    virtual bool Next(double t, Image& frame, std::string* error) = 0;
};

// An empty path selects the built-in performer at the output size.
std::unique_ptr<FrameInput> OpenFrameInput(const std::string& path, int width, int height,
                                           double fps, std::string* error);

// printf-style frame number in a name (one %d, %04d, ...)?
bool IsSequencePattern(const std::string& path);
// True when text ends with suffix (given in lower case), ignoring case.
bool EndsWithNoCase(const std::string& text, const std::string& suffix);
std::string SequenceName(const std::string& pattern, int number);
