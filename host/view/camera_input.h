#pragma once
// A camera through ffmpeg's v4l2 capture input. A thread keeps the newest
// frame, so the view draws at its own rate whatever the camera's.
#include <memory>
#include <string>
#include <vector>

#include "host/media/frame_input.h"

// The capture devices present (/dev/video0, /dev/video1, ...), in order.
std::vector<std::string> CameraDevices();

// device: "camera" (the first present) or a /dev/videoN path. Null with a
// message that says what is missing when there is no such device.
std::unique_ptr<FrameInput> OpenCamera(const std::string& device, int width, int height,
                                       std::string* error);

// The capture device that device names, checked present and ffmpeg on PATH
// to read it, without opening it; false with OpenCamera's message.
bool FindCamera(const std::string& device, std::string& path, std::string* error);

// True for what --input takes as a camera.
bool IsCameraSource(const std::string& source);
