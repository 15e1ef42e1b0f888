/*
 * Turns plain C++ arguments into the unions and structures that plugMain takes, and its answers
 * back into values. The helpers that reach the plug-in go through Call, which sends a number, or
 * CallPtr, which sends an address. A test starts with Instantiate, passes the ID it returns to the
 * per-instance helpers and ends with Deinstantiate. The structures sent are locals, so they last
 * only as long as the call.
 */
#include "support/ffgl_host.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace ffhost {

FFMixed Call(FFUInt32 code, FFUInt32 number, FFInstanceID instance) {
    FFMixed input;
    // Clears the pointer before the number is written: where pointers are 64 bits wide, the number
    // fills only half of the union. The other order would wipe the number out.
    input.PointerValue = nullptr;
    input.UIntValue = number;
    return plugMain(code, input, instance);
}

FFMixed CallPtr(FFUInt32 code, const void* pointer, FFInstanceID instance) {
    FFMixed input;
    input.PointerValue = const_cast<void*>(pointer);
    return plugMain(code, input, instance);
}

float AsFloat(FFMixed m) {
    float value = 0.0f;
    // Copies the bits instead of converting the number: 1.0f travels as 0x3F800000, not as 1.
    std::memcpy(&value, &m.UIntValue, sizeof value);
    return value;
}

FFUInt32 FloatBits(float value) {
    FFUInt32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

FFInstanceID Instantiate(FFUInt32 width, FFUInt32 height) {
    FFGLViewportStruct viewport{0, 0, width, height};
    const FFMixed result = CallPtr(FF_INSTANTIATEGL, &viewport);
    // FF_FAIL travels as a number: the pointer's low half all set, upper half zero.
    if (!result.PointerValue || reinterpret_cast<std::uintptr_t>(result.PointerValue) == FF_FAIL)
        return nullptr;
    return result.PointerValue;
}

FFUInt32 Deinstantiate(FFInstanceID instance) {
    return Call(FF_DEINSTANTIATEGL, 0, instance).UIntValue;
}

FFUInt32 SetParam(FFInstanceID instance, FFUInt32 index, float value) {
    SetParameterStruct set{};
    set.ParameterNumber = index;
    set.NewParameterValue.PointerValue = nullptr;
    set.NewParameterValue.UIntValue = FloatBits(value);
    return CallPtr(FF_SETPARAMETER, &set, instance).UIntValue;
}

float GetParam(FFInstanceID instance, FFUInt32 index) {
    return AsFloat(Call(FF_GETPARAMETER, index, instance));
}

std::string Display(FFInstanceID instance, FFUInt32 index) {
    const FFMixed m = Call(FF_GETPARAMETERDISPLAY, index, instance);
    // Building a string from a null pointer is undefined, and the marker keeps a null answer apart
    // from an empty text.
    return m.PointerValue ? static_cast<const char*>(m.PointerValue) : "<null>";
}

std::string ParamName(FFUInt32 index) {
    const FFMixed m = Call(FF_GETPARAMETERNAME, index);
    return m.PointerValue ? static_cast<const char*>(m.PointerValue) : "<null>";
}

// Asks for the names in index order, so the first match wins if two parameters share a name.
int ParamIndex(const std::string& name) {
    const FFUInt32 count = Call(FF_GETNUMPARAMETERS, 0).UIntValue;
    for (FFUInt32 i = 0; i < count; ++i)
        if (ParamName(i) == name) return static_cast<int>(i);
    return -1;
}

std::string Group(FFUInt32 index) {
    std::vector<char> buffer(64, '\0');
    GetStringStruct query{};
    query.parameterNumber = index;
    query.stringBuffer.address = buffer.data();
    // Offers 63 of the 64 bytes, so the last zero stays in place and ends the text even when the
    // plug-in fills all it was offered.
    query.stringBuffer.maxToWrite = static_cast<FFUInt32>(buffer.size() - 1);
    if (CallPtr(FF_GET_PARAMETER_GROUP, &query).UIntValue != FF_SUCCESS) return "<fail>";
    return buffer.data();
}

FFUInt32 Beat(FFInstanceID instance, float bpm, float barPhase) {
    SetBeatinfoStruct beat{bpm, barPhase};
    return CallPtr(FF_SET_BEATINFO, &beat, instance).UIntValue;
}

FFUInt32 Frame(FFInstanceID instance, FFUInt32 texture, FFUInt32 width, FFUInt32 height,
               FFUInt32 hostFbo, FFUInt32 hardwareWidth, FFUInt32 hardwareHeight) {
    FFGLTextureStruct input{width, height, hardwareWidth, hardwareHeight, texture};
    // The frame structure takes an array of texture pointers, so the single input goes in as an
    // array of one.
    FFGLTextureStruct* inputs[1] = {&input};
    ProcessOpenGLStruct frame{1, inputs, hostFbo};
    return CallPtr(FF_PROCESSOPENGL, &frame, instance).UIntValue;
}

}  // namespace ffhost
