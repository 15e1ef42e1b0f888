#pragma once
// Draws a texture into a rectangle of the window: the effect's output over the
// view's backdrop, or one of the effect's intermediate textures in false
// colour. One small program, built once with the window's context.
#include <string>

#include "host/core/host_gl.h"
#include "host/core/fit_rect.h"
#include "host/view/view_gl.h"

// How a texture's channels become a picture.
enum class FalseColour {
    kPremultiplied = 0,  // colour with alpha, over the backdrop
    kPositions = 1,      // x, y in red and green, the last channel in blue
    kDirection = 2,      // direction (xy) as hue, speed (z) as brightness
    kGradient = 3,       // a signed 2D vector (xy) around mid grey
    kHeatZ = 4,          // the third channel as a heat ramp
    kHeatW = 5,          // the fourth channel as a heat ramp
};

// The mode an effect names for one of its textures ("premultiplied",
// "positions", "direction", "gradient", "heat-z", "heat-w"); false when unknown.
bool FalseColourNamed(const std::string& name, FalseColour& mode);

class PictureView {
public:
    bool Create(const hostgl::Api& gl, const viewgl::Api& vgl, std::string* error);
    void Release(const hostgl::Api& gl, const viewgl::Api& vgl);
    // Draws texture into rect of a window whose framebuffer is windowHeight
    // tall (rect measured from the top); rows of the texture run upward, as GL's do.
    void Draw(const hostgl::Api& gl, const viewgl::Api& vgl, unsigned texture, FalseColour mode,
              const FitRect& rect, int windowHeight, const float backdrop[3]) const;

private:
    viewgl::Uint program_ = 0;
    viewgl::Uint vertexArray_ = 0;
    viewgl::Uint sampler_ = 0;
    viewgl::Int modeLocation_ = -1;
    viewgl::Int backdropLocation_ = -1;
    viewgl::Int textureLocation_ = -1;
};
