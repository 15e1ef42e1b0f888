#pragma once
// The effect's GLSL pieces, pasted into its pass texts at "//#include NAME":
// "picture_uv" (the input lookup), "flow_field" (the animated flow), "clump"
// (a strand's lock and its hash) and "stage_off" (kStageOff as a GLSL constant).
#include "gl/glsl_pieces.h"

fx::GlslLibrary SilkrunPieces();
