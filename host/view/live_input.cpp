#include "host/view/live_input.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "host/media/subprocess.h"
#include "host/view/camera_input.h"
#include "host/view/looping_video_input.h"

std::unique_ptr<FrameInput> OpenLiveInput(const std::string& spec, int width, int height,
                                          double fps, std::string* error) {
    if (IsCameraSpec(spec)) return OpenCamera(spec, width, height, error);
    // The performer, stills and sequences behave as they do in render.
    if (spec.empty() || IsSequencePattern(spec) || EndsWithNoCase(spec, ".png"))
        return OpenFrameInput(spec, width, height, fps, error);
    std::error_code failure;
    std::FILE* file =
        std::filesystem::is_directory(spec, failure) ? nullptr : std::fopen(spec.c_str(), "rb");
    if (!file) {
        if (error) *error = "cannot read input " + spec;
        return nullptr;
    }
    std::fclose(file);
    if (!ProgramExists("ffmpeg")) {
        if (error) *error = "decoding " + spec + " needs the ffmpeg program, which is not on PATH";
        return nullptr;
    }
    return OpenLoopingVideo(spec, width, height, fps, error);
}
