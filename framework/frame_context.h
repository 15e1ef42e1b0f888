#pragma once
// What the framework hands the render hook for one frame.
#include <cstdint>

namespace fx {

struct FrameContext {
    std::uint32_t inputTexture;  // GL name of the host's first input (2D)
    float maxU;                  // Width / HardwareWidth of the input (1 when unknown)
    float maxV;                  // Height / HardwareHeight of the input (1 when unknown)
    std::uint32_t inputWidth;
    std::uint32_t inputHeight;
    std::uint32_t width;   // output size: the host viewport, else the input's
    std::uint32_t height;
    double time;           // effect time in seconds, this frame's step included
    float dt;              // this frame's step, 0 to 0.1 s
    float bpm;
    float barPhase;        // position in the four-beat bar, [0, 1)
    double beatPos;        // position in beats
    bool newBeat;
    bool newBar;
    std::uint32_t frameIndex;  // frames processed before this one
};

}  // namespace fx
