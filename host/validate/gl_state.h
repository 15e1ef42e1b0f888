#pragma once
// A wide snapshot of the GL state a host hands an effect, to check that the
// effect gives it back as the protocol promises.
#include <string>
#include <vector>

#include "host/core/host_gl.h"

struct GLStateSnapshot {
    struct Entry {
        std::string name;
        std::vector<long long> values;
    };
    std::vector<Entry> entries;

    // Names of the entries whose values differ from other's, with both values.
    std::vector<std::string> Differences(const GLStateSnapshot& other) const;
    // This snapshot with the named entries taken from other.
    GLStateSnapshot With(const GLStateSnapshot& other, const std::vector<std::string>& names) const;
};

// Reads the viewport, framebuffer bindings, scissor, blending, depth and
// stencil tests, colour mask, pixel-store alignments, sRGB, program, vertex
// array, array buffer, active unit, units 0 to 7 and their samplers.
GLStateSnapshot TakeGLStateSnapshot(const hostgl::Api& gl);
