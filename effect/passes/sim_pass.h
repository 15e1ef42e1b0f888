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

    // Builds the pass's program, waiting for it (GL initialisation).
    static bool BuildProgram(fx::ShaderProgram& program);
    // Draws with this program from now on: built once per GL context and
    // shared by every instance on it, it keeps no state between frames.
    void Attach(fx::ShaderProgram& program) { program_ = &program; }
    // Deletes the target; the program belongs to the context's set.
    void Release();
    // The sim texture, at its fixed size; false when it could not be made.
    bool Ensure();
    // Simulates the frame's strands (at least one row).
    void Draw(const PassFrame& f);

    const fx::RenderTarget& target() const { return target_; }

private:
    void SetUniforms(const PassFrame& f);

    fx::ShaderProgram* program_ = nullptr;
    fx::RenderTarget target_;
};
