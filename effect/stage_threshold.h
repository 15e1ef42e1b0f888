#pragma once
// An optional stage counts as off at or below this strength: in the frame's
// pass choices and in the programs' own tests alike. The programs receive it
// as the GLSL constant kStageOff (see glsl_pieces.h), so the two never differ.
inline constexpr float kStageOff = 0.001f;

// True when "Mix" leaves the output the untouched input: mix(orig, o, 0.0) is
// orig itself, whatever the effect made of the picture.
inline bool ShowsInputOnly(float mix) { return !(mix > 0.0f); }
