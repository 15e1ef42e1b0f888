#pragma once
// The two halves of the dispatcher behind plugMain: codes answered for the
// plug-in as a whole (from the prototype) and codes that need an instance.
#include "framework/ffgl_abi.h"

class CFFGLPlugin;

namespace ffgl {

bool NeedsInstance(FFUInt32 code);
FFMixed PluginWide(FFUInt32 code, FFMixed input);
FFMixed PerInstance(FFUInt32 code, FFMixed input, CFFGLPlugin* instance);

}  // namespace ffgl
