#pragma once
// The strand ribbons: each simulated strand drawn as a thin, twisting, shaded
// ribbon (one instanced triangle strip per strand) into the strand texture,
// premultiplied RGBA8 with a mip chain that the composite's glow reads.
#include "effect/passes/pass_frame.h"
#include "gl/render_target.h"
#include "gl/sampler.h"
#include "gl/shader_program.h"

class StrandPass {
public:
    static constexpr fx::Sampler kInput{0, "uIn"};
    static constexpr fx::Sampler kSim{1, "uSim"};
    // A spare unit for building the mip chain once the ribbons are drawn.
    static constexpr int kMipmapUnit = 2;

    // The strand texture: the output scaled to the quality's long-side limit,
    // at least 16. unclamped receives the rounded size before the 16-texel floor.
    static Size2 Size(int width, int height, int quality, Size2* unclamped = nullptr);

    // Builds the pass's program, waiting for it (GL initialisation).
    static bool BuildProgram(fx::ShaderProgram& program);
    // Draws with this program from now on: built once per GL context and
    // shared by every instance on it, it keeps no state between frames.
    void Attach(fx::ShaderProgram& program) { program_ = &program; }
    // Deletes the target; the program belongs to the context's set.
    void Release();
    // The strand texture at the frame's size; the composite samples it even
    // when no strands are drawn. False when it could not be made.
    bool Ensure(const PassFrame& f);
    // Strands show: some exist, they are not transparent and "Mix" shows the effect.
    static bool Visible(const PassFrame& f);
    // Clears the texture, draws the ribbons from the sim texture, builds the mip chain.
    void Draw(const PassFrame& f, GLuint simTexture);

    const fx::RenderTarget& target() const { return target_; }

private:
    void SetUniforms(const PassFrame& f);

    fx::ShaderProgram* program_ = nullptr;
    fx::RenderTarget target_;
    Size2 size_{};
};
