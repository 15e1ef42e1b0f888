#pragma once
// The strand simulation: every frame each strand regrows from its root along
// the flow; the sim texture holds point k of strand s at texel (k, s):
// aspect-space position, strand hash and fade, in 32-bit floats.
#include "effect/passes/pass_frame.h"
#include "gl/render_target.h"
#include "gl/sampler.h"
#include "gl/shader_program.h"

// The sim texture: one texel per strand point across, one row per strand.
constexpr int kStrandPoints = 32;
constexpr int kMaxStrands = 1024;

class SimPass {
public:
    static constexpr fx::Sampler kInput{0, "uIn"};

    bool Build();
    void Release();
    // The sim texture, at its fixed size; false when it could not be made.
    bool Ensure();
    // Simulates the frame's strands (at least one row).
    void Draw(const PassFrame& f);

    fx::ShaderProgram& program() { return program_; }
    const fx::ShaderProgram& program() const { return program_; }
    const fx::RenderTarget& target() const { return target_; }

private:
    void SetUniforms(const PassFrame& f);

    fx::ShaderProgram program_;
    fx::RenderTarget target_;
};
