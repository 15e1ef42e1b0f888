#pragma once
// Results and values at the host boundary: numbers, pointers and float bits in
// an FFMixed, and strings copied into a host's buffer.
#include <string>

#include "framework/ffgl_abi.h"

namespace ffgl {

// A number in the low half; the upper half of the 64-bit value stays zero.
FFMixed Number(FFUInt32 value);
FFMixed Pointer(const void* pointer);
inline FFMixed Fail() { return Number(FF_FAIL); }
inline FFMixed Success() { return Number(FF_SUCCESS); }
FFMixed FloatBits(float value);
float FloatFrom(FFUInt32 bits);
// Text and file parameters carry strings rather than floats.
inline bool IsTextType(FFUInt32 type) { return type == FF_TYPE_TEXT || type == FF_TYPE_FILE; }
// Copies at most maxToWrite characters; the host zeroed its buffer and keeps
// room for the terminator itself.
FFMixed CopyToHost(const std::string& text, const StringBufferStruct& buffer);

}  // namespace ffgl
