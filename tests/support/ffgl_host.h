#pragma once
// A tiny in-test host: packs the FFGL structures and calls plugMain as a video
// host does, so tests see exactly what hosts see.
#include <string>

#include "framework/ffgl_abi.h"

extern "C" FFMixed plugMain(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID);

namespace ffhost {

FFMixed Call(FFUInt32 code, FFUInt32 number, FFInstanceID instance = nullptr);
FFMixed CallPtr(FFUInt32 code, const void* pointer, FFInstanceID instance = nullptr);
inline FFUInt32 Result(FFMixed m) { return m.UIntValue; }
float AsFloat(FFMixed m);
FFUInt32 FloatBits(float value);

// Code 18 with a viewport; null when it failed.
FFInstanceID Instantiate(FFUInt32 width, FFUInt32 height);
FFUInt32 Deinstantiate(FFInstanceID instance);
FFUInt32 SetParam(FFInstanceID instance, FFUInt32 index, float value);
float GetParam(FFInstanceID instance, FFUInt32 index);
std::string Display(FFInstanceID instance, FFUInt32 index);
std::string ParamName(FFUInt32 index);
// The index of a parameter by its host name, or -1.
int ParamIndex(const std::string& name);
std::string Group(FFUInt32 index);
FFUInt32 Beat(FFInstanceID instance, float bpm, float barPhase);
// One frame of a single input texture into hostFbo.
FFUInt32 Frame(FFInstanceID instance, FFUInt32 texture, FFUInt32 width, FFUInt32 height,
               FFUInt32 hostFbo, FFUInt32 hardwareWidth = 0, FFUInt32 hardwareHeight = 0);

}  // namespace ffhost
