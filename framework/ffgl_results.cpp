/*
 * Packs numbers, pointers and float bit patterns into the FFMixed handed to the host, and copies
 * strings into buffers the host owns.
 */
#include "framework/ffgl_results.h"

#include <cstring>

namespace ffgl {

FFMixed Number(FFUInt32 value) {
    FFMixed result;
    result.PointerValue = nullptr;  // the upper half of a number stays zero
    result.UIntValue = value;
    return result;
}

FFMixed Pointer(const void* pointer) {
    FFMixed result;
    result.PointerValue = const_cast<void*>(pointer);
    return result;
}

FFMixed FloatBits(float value) {
    FFUInt32 bits = 0;
    // The bits are copied unchanged where a cast would convert them: 1.0f becomes 0x3F800000, not
    // 1.
    std::memcpy(&bits, &value, sizeof bits);
    return Number(bits);
}

float FloatFrom(FFUInt32 bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

FFMixed CopyToHost(const std::string& text, const StringBufferStruct& buffer) {
    if (!buffer.address) return Fail();
    // With a maxToWrite of 4, "Color" is copied as "Colo".
    const std::size_t n = text.size() < buffer.maxToWrite ? text.size() : buffer.maxToWrite;
    std::memcpy(buffer.address, text.data(), n);
    return Success();
}

}  // namespace ffgl
