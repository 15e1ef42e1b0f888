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

    bool Build();
    void Release();
    // The flow texture at the frame's size; false when it could not be made.
    bool Ensure(const PassFrame& f);
    void Draw(const PassFrame& f);

    fx::ShaderProgram& program() { return program_; }
    const fx::ShaderProgram& program() const { return program_; }
    const fx::RenderTarget& target() const { return target_; }

private:
    fx::ShaderProgram program_;
    fx::RenderTarget target_;
};
