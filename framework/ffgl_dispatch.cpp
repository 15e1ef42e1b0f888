// The function-code dispatcher behind plugMain: decodes, checks and forwards.
#include <cstring>

#include "framework/plugin_manager.h"
#include "gl/gl_loader.h"

namespace {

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
    std::memcpy(&bits, &value, sizeof bits);
    return Number(bits);
}

float FloatFrom(FFUInt32 bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

const FFMixed kFail = Number(FF_FAIL);
const FFMixed kSuccess = Number(FF_SUCCESS);

bool IsTextType(FFUInt32 type) { return type == FF_TYPE_TEXT || type == FF_TYPE_FILE; }

// Copies at most maxToWrite characters; the host zeroed its buffer and keeps
// room for the terminator itself.
FFMixed CopyToHost(const std::string& text, const StringBufferStruct& buffer) {
    if (!buffer.address) return kFail;
    const std::size_t n = text.size() < buffer.maxToWrite ? text.size() : buffer.maxToWrite;
    std::memcpy(buffer.address, text.data(), n);
    return kSuccess;
}

FFMixed Instantiate(const FFGLViewportStruct* viewport) {
    CFFGLPluginManager& manager = CFFGLPluginManager::Get();
    if (!viewport) return kFail;
    CFFGLPlugin* prototype = manager.Prototype();
    if (!prototype) return kFail;
    CFFGLPlugin* instance = manager.CreateInstance();
    if (!instance) return kFail;

    for (FFUInt32 i = 0; i < prototype->ParamCount(); ++i) {
        const FFGLParamInfo* info = prototype->ParamInfo(i);
        const FFUInt32 result = IsTextType(info->type)
                                    ? instance->SetTextParameter(i, "")
                                    : instance->SetFloatParameter(i, info->defaultValue);
        if (result != FF_SUCCESS) {
            delete instance;
            return kFail;
        }
    }
    if (!fx::EnsureGLFunctions()) {
        delete instance;
        return kFail;
    }
    if (instance->InitGL(viewport) != FF_SUCCESS) {
        instance->DeInitGL();
        delete instance;
        return kFail;
    }
    return Pointer(instance);
}

FFMixed DeInstantiate(CFFGLPlugin* instance) {
    if (instance->connected) {
        instance->Disconnect();
        instance->connected = false;
    }
    instance->DeInitGL();
    delete instance;
    return kSuccess;
}

FFMixed ProcessFrame(CFFGLPlugin* instance, ProcessOpenGLStruct* frame) {
    if (!frame) return kFail;
    if (!instance->connected) {
        instance->Connect();
        instance->connected = true;
    }
    return Number(instance->ProcessOpenGL(frame));
}

FFMixed Capability(FFUInt32 capability, const CFFGLPlugin* prototype) {
    switch (capability) {
        case FF_CAP_SET_TIME: return Number(prototype && prototype->TimeSupported() ? 1 : 0);
        case FF_CAP_MINIMUM_INPUT_FRAMES: return Number(prototype ? prototype->MinInputs() : 0);
        case FF_CAP_MAXIMUM_INPUT_FRAMES: return Number(prototype ? prototype->MaxInputs() : 0);
        default: return Number(0);  // top-left orientation and everything else: no
    }
}

// Codes answered from the prototype, with no instance.
FFMixed PluginWide(FFUInt32 code, FFMixed input) {
    CFFGLPluginManager& manager = CFFGLPluginManager::Get();
    switch (code) {
        case FF_GETINFO: return Pointer(manager.Info());
        case FF_GETEXTENDEDINFO: return Pointer(manager.ExtendedInfo());
        case FF_INITIALISE_V2: return Number(manager.Initialise());
        case FF_DEINITIALISE: return Number(manager.Deinitialise());
        case FF_INSTANTIATEGL:
            return Instantiate(static_cast<const FFGLViewportStruct*>(input.PointerValue));
        case FF_GETPLUGINCAPS: return Capability(input.UIntValue, manager.Prototype());
        case FF_ENABLE_PLUGIN_CAP: return kFail;
        case FF_KIT_EXTENSION: return Number(0);
        case FF_GET_THUMBNAIL: {
            if (auto* thumbnail = static_cast<GetThumbnailStruct*>(input.PointerValue)) {
                thumbnail->width = 0;
                thumbnail->height = 0;
            }
            return kFail;
        }
        default: break;
    }

    CFFGLPlugin* prototype = manager.Prototype();
    if (!prototype) return kFail;
    switch (code) {
        case FF_GETNUMPARAMETERS: return Number(prototype->ParamCount());
        case FF_GETPARAMETERNAME: {
            const FFGLParamInfo* info = prototype->ParamInfo(input.UIntValue);
            return info ? Pointer(info->name.c_str()) : Pointer(nullptr);
        }
        case FF_GETPARAMETERDEFAULT: {
            const FFGLParamInfo* info = prototype->ParamInfo(input.UIntValue);
            return info ? FloatBits(info->defaultValue) : kFail;
        }
        case FF_GETPARAMETERTYPE: {
            const FFGLParamInfo* info = prototype->ParamInfo(input.UIntValue);
            return info ? Number(info->type) : kFail;
        }
        case FF_GET_NUM_PARAMETER_ELEMENTS: {
            const FFGLParamInfo* info = prototype->ParamInfo(input.UIntValue);
            return info ? Number(static_cast<FFUInt32>(info->elementNames.size())) : kFail;
        }
        case FF_GET_PARAMETER_USAGE:
            return prototype->ParamInfo(input.UIntValue) ? Number(FF_USAGE_STANDARD) : kFail;
        case FF_GET_PARAM_VISIBILITY:
            return prototype->ParamInfo(input.UIntValue) ? Number(1) : kFail;
        case FF_GET_PARAMETER_ELEMENT_NAME: {
            auto* query = static_cast<const GetParameterElementNameStruct*>(input.PointerValue);
            if (!query) return Pointer(nullptr);
            const FFGLParamInfo* info = prototype->ParamInfo(query->ParameterNumber);
            if (!info || query->ElementNumber >= info->elementNames.size())
                return Pointer(nullptr);
            return Pointer(info->elementNames[query->ElementNumber].c_str());
        }
        case FF_GET_PARAMETER_ELEMENT_VALUE: {
            auto* query = static_cast<const GetParameterElementValueStruct*>(input.PointerValue);
            if (!query) return kFail;
            const FFGLParamInfo* info = prototype->ParamInfo(query->ParameterNumber);
            if (!info || query->ElementNumber >= info->elementValues.size()) return kFail;
            return FloatBits(info->elementValues[query->ElementNumber]);
        }
        case FF_GET_RANGE: {
            auto* query = static_cast<GetRangeStruct*>(input.PointerValue);
            if (!query) return kFail;
            const FFGLParamInfo* info = prototype->ParamInfo(query->parameterNumber);
            query->range.min = info ? info->min : 0.0f;
            query->range.max = info ? info->max : 1.0f;
            return info ? kSuccess : kFail;
        }
        case FF_GET_NUM_FILE_PARAMETER_EXTENSIONS: return Number(0);
        case FF_GET_FILE_PARAMETER_EXTENSION: return Pointer(nullptr);
        case FF_GET_NUM_ELEMENT_SEPARATORS: return Number(0);
        case FF_GET_SEPARATORELEMENT_INDEX: return kFail;
        case FF_GET_PARAMETER_GROUP: {
            auto* query = static_cast<const GetStringStruct*>(input.PointerValue);
            if (!query) return kFail;
            const FFGLParamInfo* info = prototype->ParamInfo(query->parameterNumber);
            return info ? CopyToHost(info->group, query->stringBuffer) : kFail;
        }
        default: return kFail;
    }
}

// Codes that need an instance.
FFMixed PerInstance(FFUInt32 code, FFMixed input, CFFGLPlugin* instance) {
    switch (code) {
        case FF_GETPARAMETERDISPLAY:
            return Pointer(instance->GetParameterDisplay(input.UIntValue));
        case FF_SETPARAMETER: {
            auto* set = static_cast<const SetParameterStruct*>(input.PointerValue);
            if (!set) return kFail;
            const FFGLParamInfo* info = instance->ParamInfo(set->ParameterNumber);
            if (info && IsTextType(info->type))
                return Number(instance->SetTextParameter(
                    set->ParameterNumber,
                    static_cast<const char*>(set->NewParameterValue.PointerValue)));
            return Number(instance->SetFloatParameter(set->ParameterNumber,
                                                      FloatFrom(set->NewParameterValue.UIntValue)));
        }
        case FF_GETPARAMETER: {
            const FFGLParamInfo* info = instance->ParamInfo(input.UIntValue);
            if (info && IsTextType(info->type))
                return Pointer(instance->GetTextParameter(input.UIntValue));
            return FloatBits(instance->GetFloatParameter(input.UIntValue));
        }
        case FF_GETINPUTSTATUS: return Number(instance->GetInputStatus(input.UIntValue));
        case FF_PROCESSOPENGL:
            return ProcessFrame(instance, static_cast<ProcessOpenGLStruct*>(input.PointerValue));
        case FF_DEINSTANTIATEGL: return DeInstantiate(instance);
        case FF_SETTIME: {
            auto* seconds = static_cast<const double*>(input.PointerValue);
            return seconds ? Number(instance->SetTime(*seconds)) : kFail;
        }
        case FF_CONNECT: return Number(instance->Connect());
        case FF_DISCONNECT:
            instance->connected = false;
            return Number(instance->Disconnect());
        case FF_RESIZE:
            return Number(instance->Resize(static_cast<const FFGLViewportStruct*>(input.PointerValue)));
        case FF_SET_PARAMETER_ELEMENT_VALUE: {
            auto* set = static_cast<const SetParameterElementValueStruct*>(input.PointerValue);
            if (!set) return kFail;
            return Number(instance->SetElementValue(set->ParameterNumber, set->ElementNumber,
                                                    FloatFrom(set->NewParameterValue.UIntValue)));
        }
        case FF_SET_BEATINFO: {
            auto* beat = static_cast<const SetBeatinfoStruct*>(input.PointerValue);
            if (!beat) return kFail;
            instance->SetBeatInfo(beat->bpm, beat->barPhase);
            return kSuccess;
        }
        case FF_SET_HOSTINFO: {
            auto* host = static_cast<const SetHostinfoStruct*>(input.PointerValue);
            if (!host) return kFail;
            instance->SetHostInfo(host->name, host->version);
            return kSuccess;
        }
        case FF_SET_SAMPLERATE:
            instance->SetSampleRate(input.UIntValue);
            return kSuccess;
        case FF_GET_PARAM_EVENTS: {
            auto* events = static_cast<GetParamEventsStruct*>(input.PointerValue);
            if (!events) return kFail;
            events->numEvents = 0;
            return kSuccess;
        }
        case FF_GET_PARAMETER_DISPLAY_NAME: {
            auto* query = static_cast<const GetStringStruct*>(input.PointerValue);
            if (!query) return kFail;
            const FFGLParamInfo* info = instance->ParamInfo(query->parameterNumber);
            return info ? CopyToHost(info->displayName, query->stringBuffer) : kFail;
        }
        default: return kFail;
    }
}

bool NeedsInstance(FFUInt32 code) {
    switch (code) {
        case FF_GETPARAMETERDISPLAY:
        case FF_SETPARAMETER:
        case FF_GETPARAMETER:
        case FF_GETINPUTSTATUS:
        case FF_PROCESSOPENGL:
        case FF_DEINSTANTIATEGL:
        case FF_SETTIME:
        case FF_CONNECT:
        case FF_DISCONNECT:
        case FF_RESIZE:
        case FF_SET_PARAMETER_ELEMENT_VALUE:
        case FF_SET_BEATINFO:
        case FF_SET_HOSTINFO:
        case FF_SET_SAMPLERATE:
        case FF_GET_PARAM_EVENTS:
        case FF_GET_PARAMETER_DISPLAY_NAME: return true;
        default: return false;
    }
}

}  // namespace

FFMixed DispatchFFGL(FFUInt32 code, FFMixed input, FFInstanceID instance) {
    if (NeedsInstance(code)) {
        if (!instance) return kFail;
        return PerInstance(code, input, static_cast<CFFGLPlugin*>(instance));
    }
    return PluginWide(code, input);
}
