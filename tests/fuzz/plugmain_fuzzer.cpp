// Drives plugMain with arbitrary function codes, structures and parameter
// values, as a confused or hostile host would, on instances without GL.
#include <cstdint>
#include <cstring>
#include <vector>

#include "effect/silkrun.h"
#include "framework/ffgl_abi.h"

extern "C" FFMixed plugMain(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID);

namespace {

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint32_t Word() {
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i) w = (w << 8) | Byte();
        return w;
    }
    float Float() {
        const std::uint32_t w = Word();
        float f;
        std::memcpy(&f, &w, sizeof f);
        return f;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Small numbers mostly, so indices hit real parameters; any value now and then.
std::uint32_t Index(Bytes& in) {
    const std::uint8_t kind = in.Byte();
    return kind < 200 ? kind % 48 : in.Word();
}

FFMixed Number(std::uint32_t n) {
    FFMixed m;
    m.PointerValue = nullptr;
    m.UIntValue = n;
    return m;
}

FFMixed Pointer(void* p) {
    FFMixed m;
    m.PointerValue = p;
    return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    std::vector<Silkrun*> instances;
    // Scratch structures the calls point into; big enough for any code's input.
    alignas(16) std::uint8_t scratch[256];
    char text[64];
    FFGLTextureStruct texture{};
    FFGLTextureStruct* textures[2] = {&texture, nullptr};

    while (!in.empty()) {
        std::uint32_t code = in.Byte() % 60;
        // Instantiation needs a GL context this target does not have.
        if (code == FF_INSTANTIATEGL) code = FF_INITIALISE_V2;
        const std::uint8_t shape = in.Byte();
        FFInstanceID instance = nullptr;
        if (shape & 1) {
            if (instances.empty() || (shape & 2)) instances.push_back(new Silkrun());
            instance = instances[in.Byte() % instances.size()];
        }
        for (std::uint8_t& b : scratch) b = in.Byte();
        // Point any string buffers inside the scratch structures at real memory.
        GetStringStruct* strings = reinterpret_cast<GetStringStruct*>(scratch);
        if (code == FF_GET_PARAMETER_GROUP || code == FF_GET_PARAMETER_DISPLAY_NAME) {
            strings->parameterNumber = Index(in);
            strings->stringBuffer.address = text;
            strings->stringBuffer.maxToWrite = in.Byte() % sizeof text;
        }
        if (code == FF_PROCESSOPENGL) {
            auto* frame = reinterpret_cast<ProcessOpenGLStruct*>(scratch);
            frame->inputTextures = (shape & 4) ? nullptr : textures;
            texture = FFGLTextureStruct{in.Word(), in.Word(), in.Word(), in.Word(), in.Word()};
        }
        if (code == FF_GET_PARAM_EVENTS) reinterpret_cast<GetParamEventsStruct*>(scratch)->events = nullptr;
        if (code == FF_SET_HOSTINFO) {
            text[sizeof text - 1] = '\0';
            auto* host = reinterpret_cast<SetHostinfoStruct*>(scratch);
            host->name = (shape & 4) ? nullptr : text;
            host->version = (shape & 8) ? nullptr : text;
        }
        if (code == FF_SETPARAMETER) reinterpret_cast<SetParameterStruct*>(scratch)->ParameterNumber = Index(in);

        FFMixed input;
        switch (shape >> 5) {
            case 0: input = Number(Index(in)); break;
            case 1: input = Number(in.Word()); break;
            case 2: input = Pointer(nullptr); break;
            default: input = Pointer(scratch); break;
        }
        // A numeric code whose input is a pointer in FFGL must get a pointer.
        switch (code) {
            case FF_SETPARAMETER: case FF_SET_BEATINFO: case FF_SET_HOSTINFO: case FF_GET_RANGE:
            case FF_GET_PARAMETER_ELEMENT_NAME: case FF_GET_PARAMETER_ELEMENT_VALUE:
            case FF_SET_PARAMETER_ELEMENT_VALUE: case FF_GET_PARAMETER_GROUP:
            case FF_GET_PARAMETER_DISPLAY_NAME: case FF_GET_THUMBNAIL: case FF_GET_PARAM_EVENTS:
            case FF_PROCESSOPENGL: case FF_RESIZE: case FF_SETTIME:
                if (input.PointerValue != nullptr) input = Pointer(scratch);
                break;
            default: break;
        }
        if (code == FF_DEINSTANTIATEGL && instance) {
            // Code 19 deletes the instance it is given.
            for (auto it = instances.begin(); it != instances.end(); ++it)
                if (*it == instance) {
                    instances.erase(it);
                    break;
                }
        } else if (code == FF_DEINSTANTIATEGL) {
            instance = nullptr;
        }
        const FFMixed result = plugMain(code, input, instance);
        // Strings the plug-in hands back must be terminated.
        if ((code == FF_GETPARAMETERNAME || code == FF_GETPARAMETERDISPLAY) && result.PointerValue &&
            reinterpret_cast<std::uintptr_t>(result.PointerValue) != FF_FAIL)
            (void)std::strlen(static_cast<const char*>(result.PointerValue));
    }
    for (Silkrun* s : instances) delete s;
    plugMain(FF_DEINITIALISE, Number(0), nullptr);
    return 0;
}
