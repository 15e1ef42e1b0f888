#pragma once
// The small overlay over the picture: the host's frame rate, the effect's GPU
// time per frame and, from a profiling build, each pass's share as a bar.
#include <string>
#include <vector>

#include "host/view/effect_probe.h"

struct OverlayFigures {
    double fps = 0.0;
    double gpuMs = -1.0;  // -1: not measured yet
    std::vector<PassTime> passes;
    std::string showing;        // the debug view in place of the output, or empty
    int width = 0, height = 0;  // the effect's size
};

void DrawOverlay(const OverlayFigures& figures, float x, float y);
