/*
 * Chooses the reader for an input by its name: camera first, then the inputs shared with render,
 * and anything else as a video that loops.
 */
#include "host/view/live_input.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "host/media/subprocess.h"
#include "host/view/camera_input.h"
#include "host/view/looping_video_input.h"

std::unique_ptr<FrameInput> OpenLiveInput(const std::string& source, int width, int height,
                                          double fps, std::string* error) {
    if (IsCameraSource(source)) return OpenCamera(source, width, height, error);
    // The performer, stills and sequences behave as they do in render.
    if (source.empty() || IsSequencePattern(source) || EndsWithNoCase(source, ".png"))
        return OpenFrameInput(source, fps, error);
    std::error_code failure;
    // Directories are ruled out first because fopen can open one for reading on Linux. The file is
    // opened only to learn whether it can be read, so that this gets its own message before ffmpeg
    // is involved.
    std::FILE* file =
        std::filesystem::is_directory(source, failure) ? nullptr : std::fopen(source.c_str(), "rb");
    if (!file) {
        if (error) *error = "cannot read input " + source;
        return nullptr;
    }
    std::fclose(file);
    if (!ProgramExists("ffmpeg")) {
        if (error)
            *error = "decoding " + source + " needs the ffmpeg program, which is not on PATH";
        return nullptr;
    }
    return OpenLoopingVideo(source, width, height, fps, error);
}
