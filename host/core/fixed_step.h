#pragma once
// The plug-in's fixed frame step (FXQIM_FIXED_DT), set in this process before
// the first frame so that the same settings always render the same frames.

void SetFixedFrameStep(double seconds);
