// Codes on an instance: parameters, frames, time, beat and release.
#include "framework/ffgl_codes.h"
#include "framework/ffgl_plugin.h"
#include "framework/ffgl_results.h"

namespace ffgl {
namespace {

FFMixed DeInstantiate(CFFGLPlugin* instance) {
    if (instance->connected) {
        instance->Disconnect();
        instance->connected = false;
    }
    instance->DeInitGL();
    delete instance;
    return Success();
}

FFMixed ProcessFrame(CFFGLPlugin* instance, ProcessOpenGLStruct* frame) {
    if (!frame) return Fail();
    if (!instance->connected) {
        instance->Connect();
        instance->connected = true;
    }
    return Number(instance->ProcessOpenGL(frame));
}

}  // namespace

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

// Codes that need an instance.
FFMixed PerInstance(FFUInt32 code, FFMixed input, CFFGLPlugin* instance) {
    switch (code) {
        case FF_GETPARAMETERDISPLAY:
            return Pointer(instance->GetParameterDisplay(input.UIntValue));
        case FF_SETPARAMETER: {
            auto* set = static_cast<const SetParameterStruct*>(input.PointerValue);
            if (!set) return Fail();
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
            return seconds ? Number(instance->SetTime(*seconds)) : Fail();
        }
        case FF_CONNECT: return Number(instance->Connect());
        case FF_DISCONNECT:
            instance->connected = false;
            return Number(instance->Disconnect());
        case FF_RESIZE:
            return Number(instance->Resize(static_cast<const FFGLViewportStruct*>(input.PointerValue)));
        case FF_SET_PARAMETER_ELEMENT_VALUE: {
            auto* set = static_cast<const SetParameterElementValueStruct*>(input.PointerValue);
            if (!set) return Fail();
            return Number(instance->SetElementValue(set->ParameterNumber, set->ElementNumber,
                                                    FloatFrom(set->NewParameterValue.UIntValue)));
        }
        case FF_SET_BEATINFO: {
            auto* beat = static_cast<const SetBeatinfoStruct*>(input.PointerValue);
            if (!beat) return Fail();
            instance->SetBeatInfo(beat->bpm, beat->barPhase);
            return Success();
        }
        case FF_SET_HOSTINFO: {
            auto* host = static_cast<const SetHostinfoStruct*>(input.PointerValue);
            if (!host) return Fail();
            instance->SetHostInfo(host->name, host->version);
            return Success();
        }
        case FF_SET_SAMPLERATE:
            instance->SetSampleRate(input.UIntValue);
            return Success();
        case FF_GET_PARAM_EVENTS: {
            auto* events = static_cast<GetParamEventsStruct*>(input.PointerValue);
            if (!events) return Fail();
            events->numEvents = 0;
            return Success();
        }
        case FF_GET_PARAMETER_DISPLAY_NAME: {
            auto* query = static_cast<const GetStringStruct*>(input.PointerValue);
            if (!query) return Fail();
            const FFGLParamInfo* info = instance->ParamInfo(query->parameterNumber);
            return info ? CopyToHost(info->displayName, query->stringBuffer) : Fail();
        }
        default: return Fail();
    }
}

}  // namespace ffgl
