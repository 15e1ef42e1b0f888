#pragma once
// What a live instance warms ahead of need: the passes that drew before a
// pass (which textures it finds bound), and the controls whose change makes
// the frame draw with other programs or in another binding state.
#include "effect/passes/pass_frame.h"

// Bit i set when pass i drew so far this frame.
unsigned DrawnMask(const PassOutputs& outputs);
