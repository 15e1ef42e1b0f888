#pragma once
// A texture unit and the sampler uniform that reads it, named once so that
// binding the texture and pointing the sampler at it cannot drift apart.
#include "gl/draw_context.h"
#include "gl/shader_program.h"

namespace fx {

struct Sampler {
    int unit;
    const char* uniform;
};

// Binds texture to the sampler's unit and sets the sampler uniform of the
// program in use to that unit.
inline void BindSampler(DrawContext& draw, ShaderProgram& program, Sampler sampler,
                        GLuint texture) {
    draw.BindTexture(sampler.unit, texture);
    program.SetInt(sampler.uniform, sampler.unit);
}

}  // namespace fx
