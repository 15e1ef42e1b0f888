#pragma once
// One parameter's value by index: what a look resolves to and what a frame
// sends. Reading a look by name is host/core/look.h.
#include "host/core/plugin_library.h"

struct ParamSetting {
    FFUInt32 index;
    float value;
};
