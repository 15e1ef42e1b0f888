#pragma once
// While alive, every draw and clear touches only pixel (0, 0) of its target:
// for trial draws that make the driver specialise a program in exactly the
// state of a real frame, at the cost of one pixel. The caller's scissor test
// and box are put back as they were.
#include "gl/gl_api.h"

namespace fx {

class OnePixelScissor {
public:
    OnePixelScissor() {
        enabled_ = glIsEnabled(GL_SCISSOR_TEST);
        glGetIntegerv(GL_SCISSOR_BOX, box_);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 1, 1);
    }
    ~OnePixelScissor() {
        glScissor(box_[0], box_[1], box_[2], box_[3]);
        if (!enabled_) glDisable(GL_SCISSOR_TEST);
    }
    OnePixelScissor(const OnePixelScissor&) = delete;
    OnePixelScissor& operator=(const OnePixelScissor&) = delete;

private:
    GLboolean enabled_ = 0;
    GLint box_[4] = {0, 0, 0, 0};
};

}  // namespace fx
