#pragma once
// A host-side texture read back for a GL test: through a framebuffer of its
// own and the host's one readback, rows top to bottom (the order UploadPicture
// takes them in).
#include "host/core/host_target.h"
#include "host/core/image.h"
#include "support/gl_test_environment.h"

namespace testgl {

inline Image ReadTexture(unsigned texture, int width, int height) {
    unsigned framebuffer = 0;
    gl().GenFramebuffers(1, &framebuffer);
    gl().BindFramebuffer(hostgl::FRAMEBUFFER, framebuffer);
    gl().FramebufferTexture2D(hostgl::FRAMEBUFFER, hostgl::COLOR_ATTACHMENT0, hostgl::TEXTURE_2D,
                              texture, 0);
    gl().BindFramebuffer(hostgl::FRAMEBUFFER, 0);
    Image out;
    ReadFramebuffer(gl(), framebuffer, width, height, out);
    gl().DeleteFramebuffers(1, &framebuffer);
    return out;
}

}  // namespace testgl
