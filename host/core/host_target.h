#pragma once
// The framebuffer a host has an effect draw into, and the one way a host reads
// a framebuffer back (its own targets, or a window's).
#include <string>
#include <vector>

#include "host/core/host_gl.h"
#include "host/core/image.h"

struct HostTarget {
    unsigned texture = 0;  // 0: none
    unsigned framebuffer = 0;
    int width = 0;
    int height = 0;
};

enum class TargetFormat {
    kBytes,   // RGBA8: what a host shows or writes
    kFloats,  // RGBA32F: non-finite or out-of-range output stays visible
};

// Makes target at width x height; false (with a reason) when the framebuffer
// is incomplete. Leaves the default framebuffer bound.
bool MakeTarget(const hostgl::Api& gl, int width, int height, TargetFormat format,
                HostTarget& target, std::string* error);
// Deletes the target's objects; safe on an empty record.
void Release(const hostgl::Api& gl, HostTarget& target);

// A float RGBA picture, rows top to bottom.
struct FloatPicture {
    int width = 0;
    int height = 0;
    std::vector<float> rgba;
};

// The colour of framebuffer (0: the window's back buffer), rows top to bottom.
// Leaves the read framebuffer binding as it found it.
void ReadFramebuffer(const hostgl::Api& gl, unsigned framebuffer, int width, int height,
                     Image& out);
void ReadFramebuffer(const hostgl::Api& gl, unsigned framebuffer, int width, int height,
                     FloatPicture& out);
