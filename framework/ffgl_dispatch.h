#pragma once
// The function-code dispatcher behind plugMain.
#include "framework/ffgl_abi.h"

// Decodes one host call: the whole of plugMain but the export and the catch-all.
FFMixed DispatchFFGL(FFUInt32 functionCode, FFMixed input, FFInstanceID instance);
