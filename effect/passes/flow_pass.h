#pragma once
// The flow field: the animated flow rendered once per frame for the comb,
// as direction, speed and stream function in half floats.
#include "effect/passes/pass_frame.h"
#include "gl/render_target.h"
#include "gl/shader_program.h"

// The flow texture's width; its height follows the aspect ratio.
constexpr int kFlowWidth = 256;

class FlowPass {
public:
    // Height of the flow texture, keeping its texels about square.
    static int Height(float aspect);

    // Builds the pass's program, waiting for it (GL initialisation).
    static bool BuildProgram(fx::ShaderProgram& program);
    // Draws with this program from now on: built once per GL context and
    // shared by every instance on it, it keeps no state between frames.
    void Attach(fx::ShaderProgram& program) { program_ = &program; }
    // Deletes the target; the program belongs to the context's set.
    void Release();
    // The flow texture at the frame's size; false when it could not be made.
    bool Ensure(const PassFrame& f);
    void Draw(const PassFrame& f);

    const fx::RenderTarget& target() const { return target_; }

private:
    fx::ShaderProgram* program_ = nullptr;
    fx::RenderTarget target_;
};
