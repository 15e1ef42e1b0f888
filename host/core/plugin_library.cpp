/*
 * Drives a plug-in through its single entry point, plugMain, by packing a function code and one
 * argument into an FFMixed and unpacking the reply. Call sends a number and CallPtr a pointer to a
 * struct; the named methods build on these two. Load must succeed before any of them is used,
 * because neither checks the entry point. An instance comes from Instantiate, is passed to the
 * per-instance calls and goes back through Deinstantiate. Parameter queries need no instance.
 */
#include "host/core/plugin_library.h"

#include <cstdint>
#include <cstring>

#include "host/platform/platform.h"

namespace {

// Stops at the first zero or at size, whichever comes first, because a full field has no
// terminator: a four-character ID fills its four bytes.
std::string Fixed(const char* chars, std::size_t size) {
    std::size_t n = 0;
    while (n < size && chars[n]) ++n;
    return std::string(chars, n);
}

}  // namespace

FFUInt32 FloatToBits(float value) {
    // Copying the bytes keeps the exact pattern, where a cast would convert the value: 1.0f
    // becomes 1065353216, not 1.
    FFUInt32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float BitsToFloat(FFUInt32 bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

const char* ParamTypeName(FFUInt32 type) {
    switch (type) {
        case FF_TYPE_BOOLEAN: return "toggle";
        case FF_TYPE_EVENT: return "event";
        case FF_TYPE_RED: return "red";
        case FF_TYPE_GREEN: return "green";
        case FF_TYPE_BLUE: return "blue";
        case FF_TYPE_XPOS: return "x";
        case FF_TYPE_YPOS: return "y";
        case FF_TYPE_STANDARD: return "standard";
        case FF_TYPE_OPTION: return "option";
        case FF_TYPE_BUFFER: return "buffer";
        case FF_TYPE_INTEGER: return "integer";
        case FF_TYPE_FILE: return "file";
        case FF_TYPE_TEXT: return "text";
        case FF_TYPE_HUE: return "hue";
        case FF_TYPE_SATURATION: return "saturation";
        case FF_TYPE_BRIGHTNESS: return "brightness";
        case FF_TYPE_ALPHA: return "alpha";
        default: return "unknown";
    }
}

// Relies on "unknown" being the switch's default answer alone, so a type added there is known here
// without a second list.
bool KnownParamType(FFUInt32 type) { return std::strcmp(ParamTypeName(type), "unknown") != 0; }

bool PluginLibrary::Load(const std::string& path, std::string* error) {
    // A reused object lets go of its previous library first, so the handle about to be overwritten
    // is not leaked.
    Unload();
    module_ = platform::OpenLibrary(path, error);
    if (!module_) return false;
    plugMain_ = reinterpret_cast<PlugMain>(platform::LibrarySymbol(module_, "plugMain"));
    // Closes the library on each failure after opening. The reason is already a string of the
    // host's own by then, so it outlives plug-in memory such as info.
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        Unload();
        return false;
    };
    if (!plugMain_) return fail("not an FFGL plug-in (no plugMain export)");

    const auto* info = static_cast<const PluginInfoStruct*>(Call(FF_GETINFO, 0).PointerValue);
    if (!info) return fail("not an FFGL plug-in (no plug-in information)");
    if (info->APIMajorVersion < 2) return fail("not an FFGL 2 plug-in (API " +
                                               std::to_string(info->APIMajorVersion) + ")");
    if (info->PluginType != FF_EFFECT) return fail("not an effect plug-in");
    info_.uniqueId = Fixed(info->PluginUniqueID, 4);
    info_.name = Fixed(info->PluginName, 16);
    info_.apiMajor = info->APIMajorVersion;
    info_.apiMinor = info->APIMinorVersion;
    info_.type = info->PluginType;
    if (const auto* ext =
            static_cast<const PluginExtendedInfoStruct*>(Call(FF_GETEXTENDEDINFO, 0).PointerValue)) {
        info_.versionMajor = ext->PluginMajorVersion;
        info_.versionMinor = ext->PluginMinorVersion;
        // Copied into strings because the plug-in's text goes away with the library; a null
        // pointer becomes an empty string.
        info_.description = ext->Description ? ext->Description : "";
        info_.about = ext->About ? ext->About : "";
    }
    if (Call(FF_INITIALISE_V2, 0).UIntValue != FF_SUCCESS) return fail("initialise (code 34) failed");
    // Set after success alone, so a plug-in that failed to initialise is closed without being sent
    // FF_DEINITIALISE.
    initialised_ = true;
    return true;
}

void PluginLibrary::Unload() {
    // Must precede closing, since plugMain is code inside the library. The cleared members make a
    // repeated call, such as the destructor's after an explicit Unload, do nothing.
    if (initialised_) Call(FF_DEINITIALISE, 0);
    initialised_ = false;
    if (module_) platform::CloseLibrary(module_);
    module_ = nullptr;
    plugMain_ = nullptr;
}

void* PluginLibrary::Symbol(const char* name) const {
    return module_ ? platform::LibrarySymbol(module_, name) : nullptr;
}

FFMixed PluginLibrary::Call(FFUInt32 code, FFUInt32 number, FFInstanceID instance) const {
    FFMixed input;
    // On a 64-bit build the pointer is wider than the number, so clearing it first leaves no stray
    // bits in the rest of the union.
    input.PointerValue = nullptr;
    input.UIntValue = number;
    return plugMain_(code, input, instance);
}

FFMixed PluginLibrary::CallPtr(FFUInt32 code, const void* pointer, FFInstanceID instance) const {
    FFMixed input;
    // The const_cast is there because FFMixed holds a plain void pointer. The struct lives on the
    // caller's stack in the methods here, so it is valid just for the length of the call.
    input.PointerValue = const_cast<void*>(pointer);
    return plugMain_(code, input, instance);
}

FFInstanceID PluginLibrary::Instantiate(int width, int height) const {
    FFGLViewportStruct viewport{0, 0, static_cast<FFUInt32>(width), static_cast<FFUInt32>(height)};
    const FFMixed result = CallPtr(FF_INSTANTIATEGL, &viewport);
    // Failure can arrive as null or as the FF_FAIL number in the same union, so the pointer is
    // compared with both.
    if (!result.PointerValue || reinterpret_cast<std::uintptr_t>(result.PointerValue) == FF_FAIL)
        return nullptr;
    return result.PointerValue;
}

FFUInt32 PluginLibrary::Deinstantiate(FFInstanceID instance) const {
    return Call(FF_DEINSTANTIATEGL, 0, instance).UIntValue;
}

std::string PluginLibrary::ParamDisplay(FFInstanceID instance, FFUInt32 index) const {
    const FFMixed result = Call(FF_GETPARAMETERDISPLAY, index, instance);
    const char* text = static_cast<const char*>(result.PointerValue);
    // FF_FAIL read as a pointer is not null and would be followed as text, hence the second test.
    if (!text || reinterpret_cast<std::uintptr_t>(text) == FF_FAIL) return "";
    return text;
}

FFUInt32 PluginLibrary::SetParam(FFInstanceID instance, FFUInt32 index, float value) const {
    SetParameterStruct set{};
    set.ParameterNumber = index;
    set.NewParameterValue.PointerValue = nullptr;
    // The float travels as its bits in the integer member, the reverse of how QueryParams reads
    // defaults.
    set.NewParameterValue.UIntValue = FloatToBits(value);
    return CallPtr(FF_SETPARAMETER, &set, instance).UIntValue;
}

FFUInt32 PluginLibrary::ProcessFrame(FFInstanceID instance, unsigned texture, int width,
                                     int height, unsigned framebuffer, int hardwareWidth,
                                     int hardwareHeight) const {
    // Width and height fall back separately: a 1280 x 720 picture with hardware size 2048 x 0 is
    // described as 2048 x 720 in hardware.
    FFGLTextureStruct input{static_cast<FFUInt32>(width), static_cast<FFUInt32>(height),
                            static_cast<FFUInt32>(hardwareWidth ? hardwareWidth : width),
                            static_cast<FFUInt32>(hardwareHeight ? hardwareHeight : height),
                            texture};
    FFGLTextureStruct* inputs[1] = {&input};
    ProcessOpenGLStruct frame{1, inputs, framebuffer};
    return CallPtr(FF_PROCESSOPENGL, &frame, instance).UIntValue;
}

std::vector<HostParam> PluginLibrary::QueryParams() const {
    std::vector<HostParam> params;
    const FFUInt32 count = Call(FF_GETNUMPARAMETERS, 0).UIntValue;
    // FF_FAIL is the largest 32-bit number, so taken as a count it would keep the loop below
    // asking for billions of parameters.
    if (count == FF_FAIL) return params;
    for (FFUInt32 i = 0; i < count; ++i) {
        HostParam p;
        p.index = i;
        if (const char* name = static_cast<const char*>(Call(FF_GETPARAMETERNAME, i).PointerValue))
            p.name = name;
        p.type = Call(FF_GETPARAMETERTYPE, i).UIntValue;
        p.defaultValue = BitsToFloat(Call(FF_GETPARAMETERDEFAULT, i).UIntValue);
        GetRangeStruct range{};
        range.parameterNumber = i;
        // A plug-in that does not answer leaves the 0 to 1 range HostParam starts with.
        if (CallPtr(FF_GET_RANGE, &range).UIntValue == FF_SUCCESS) {
            p.min = range.range.min;
            p.max = range.range.max;
        }
        char group[256] = {};
        GetStringStruct query{};
        query.parameterNumber = i;
        query.stringBuffer.address = group;
        // One byte less than the zeroed buffer is offered, so text that fills all 255 still ends
        // in a zero.
        query.stringBuffer.maxToWrite = sizeof group - 1;
        if (CallPtr(FF_GET_PARAMETER_GROUP, &query).UIntValue == FF_SUCCESS) p.group = group;
        if (p.type == FF_TYPE_OPTION) {
            const FFUInt32 elements = Call(FF_GET_NUM_PARAMETER_ELEMENTS, i).UIntValue;
            // The failure test sits in the loop condition, so a plug-in that cannot count its
            // elements yields no options.
            for (FFUInt32 e = 0; elements != FF_FAIL && e < elements; ++e) {
                GetParameterElementNameStruct element{i, e};
                const char* name =
                    static_cast<const char*>(CallPtr(FF_GET_PARAMETER_ELEMENT_NAME, &element).PointerValue);
                // A missing name still takes a place, which keeps each position equal to its
                // element index.
                p.options.push_back(name ? name : "");
            }
            p.min = 0.0f;
            // Options replace any range reported above with their positions: four options give 0
            // to 3. The empty case is separate because size() - 1 would wrap round to a huge
            // number.
            p.max = p.options.empty() ? 0.0f : static_cast<float>(p.options.size() - 1);
        }
        params.push_back(std::move(p));
    }
    return params;
}
