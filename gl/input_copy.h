#pragma once
// Shows the host's input unchanged in the host's framebuffer without any
// program, for frames in which the effect cannot draw yet: a blit from a
// framebuffer of the plug-in's own that reads the input texture.
#include "framework/frame_context.h"
#include "gl/gl_api.h"

namespace fx {

class InputCopy {
public:
    // Copies the used part of the input over the whole hostFbo; where the
    // input cannot be read as a colour buffer, clears the output to
    // transparent black instead, so no stale picture stays.
    void Draw(const FrameContext& frame, GLuint hostFbo);
    // Deletes the plug-in's framebuffer; GL release.
    void Release();

private:
    GLuint fbo_ = 0;
};

}  // namespace fx
