/*
 * Copies the frame's flow clock, area, style and directions into the uniforms of the flow_field
 * piece, so the programs that paste it in follow the same field within a frame.
 */
#include "effect/passes/flow_field.h"

// Call it after the program's Use, as FlowPass does.
void SetFlowFieldUniforms(fx::ShaderProgram& s, const PassFrame& f) {
    const FrameValues& v = f.values;
    s.SetFloat("uAspect", v.aspect);
    s.SetFloat("uTime", f.clocks.flow);
    s.SetVec4("uArea", f.Value(f.p.areaX), f.Value(f.p.areaY), f.Value(f.p.areaWidth),
              f.Value(f.p.areaHeight));
    s.SetFloat("uGrav", v.style.grav);
    s.SetFloat("uTurb", v.turbulence);
    s.SetFloat("uSwirl", v.style.swirl);
    s.SetFloat("uWind", v.style.wind);
    s.SetFloat("uScale", v.noiseScale);
    s.SetFloat("uKick", v.kick);
    s.SetVec2("uDown", v.down[0], v.down[1]);
    s.SetVec2("uWindDir", v.windDir[0], v.windDir[1]);
}
