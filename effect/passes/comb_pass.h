#pragma once
// The comb: drags the picture along the flow into wet strips (ribbons that
// slide by their own amount, fine streaks, dark gaps and wet rims), into the
// comb texture, premultiplied RGBA8.
#include "effect/passes/pass_frame.h"
#include "gl/render_target.h"
#include "gl/sampler.h"
#include "gl/shader_program.h"

class CombPass {
public:
    static constexpr fx::Sampler kInput{0, "uIn"};
    static constexpr fx::Sampler kFlow{1, "uFlow"};
    static constexpr fx::Sampler kNoise{2, "uNoise"};

    // The comb texture: half the strand size below "High", the strand size above.
    static Size2 Size(int width, int height, int quality);

    // Builds the pass's program, waiting for it (GL initialisation).
    static bool BuildProgram(fx::ShaderProgram& program);
    // Draws with this program from now on: built once per GL context and
    // shared by every instance on it, it keeps no state between frames.
    void Attach(fx::ShaderProgram& program) { program_ = &program; }
    // Deletes the target; the program belongs to the context's set.
    void Release();
    // The picture is being combed: "Comb Picture" and "Mix" both above off.
    static bool Wanted(const PassFrame& f);
    // The comb texture at the frame's size; false when it could not be made.
    bool Ensure(const PassFrame& f);
    void Draw(const PassFrame& f, GLuint flowTexture, GLuint noiseTexture);

    const fx::RenderTarget& target() const { return target_; }

private:
    void SetUniforms(const PassFrame& f);

    fx::ShaderProgram* program_ = nullptr;
    fx::RenderTarget target_;
    Size2 size_{};
};
