#pragma once
// A video played in a loop through the ffmpeg program, its frames taken as the
// view's clock reaches them (a paused clock reads none), letterboxed to the
// effect's size with transparent bars so the picture keeps its aspect.
#include <cstdio>
#include <memory>
#include <string>

#include "host/media/frame_input.h"

std::unique_ptr<FrameInput> OpenLoopingVideo(const std::string& path, int width, int height,
                                             double fps, std::string* error);

// One frame of ffmpeg's raw RGBA output, premultiplied; false at the end of
// the stream or on a short read.
bool ReadRawFrame(std::FILE* stream, int width, int height, Image& frame);

// The ffmpeg filter that scales a picture into width × height, aspect kept.
std::string LetterboxFilter(int width, int height);
