/*
 * Checks the output folder first, so that a bad path fails before any pixels are read, then saves
 * framebuffer 0, the window's own.
 */
#include "host/view/window_shot.h"

#include "host/core/host_target.h"
#include "host/core/image.h"
#include "host/media/frame_output.h"
#include "host/media/png_io.h"

bool WriteWindowShot(const hostgl::Api& gl, int width, int height, const std::string& path,
                     std::string* error) {
    if (!CheckOutputFolder(path, error)) return false;
    Image image;
    ReadFramebuffer(gl, 0, width, height, image);
    return WritePng(path, image, false, error);
}
