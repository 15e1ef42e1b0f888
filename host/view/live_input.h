#pragma once
// The view's input, chosen from what --input (or a dropped file) names: the
// built-in performer (empty), a camera ("camera", /dev/videoN), a PNG, a PNG
// sequence, or a video, looped.
#include <memory>
#include <string>

#include "host/media/frame_input.h"

std::unique_ptr<FrameInput> OpenLiveInput(const std::string& source, int width, int height,
                                          double fps, std::string* error);
