#pragma once
// The uniforms of the "flow_field" GLSL piece, shared by the flow and sim
// passes as the piece is.
#include "effect/passes/pass_frame.h"
#include "gl/shader_program.h"

void SetFlowFieldUniforms(fx::ShaderProgram& program, const PassFrame& f);
