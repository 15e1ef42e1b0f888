#include "host/view/live_input.h"

#include "host/view/camera_input.h"
#include "host/view/looping_video_input.h"

std::unique_ptr<FrameInput> OpenLiveInput(const std::string& source, int width, int height,
                                          double fps, std::string* error) {
    if (IsCameraSource(source)) return OpenCamera(source, width, height, error);
    // The performer, stills and sequences behave as they do in render.
    if (source.empty() || IsSequencePattern(source) || EndsWithNoCase(source, ".png"))
        return OpenFrameInput(source, fps, error);
    // What render refuses, the view refuses with the same words, before
    // the decoder starts on a file that holds no video.
    if (!CheckFrameInput(source, error)) return nullptr;
    return OpenLoopingVideo(source, width, height, fps, error);
}
