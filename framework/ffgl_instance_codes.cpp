// Codes on an instance: parameters, frames, time, beat and release.
#include "framework/ffgl_codes.h"
#include "framework/ffgl_plugin.h"
#include "framework/ffgl_results.h"

namespace ffgl {
namespace {

// The order matters: Disconnect and DeInitGL are virtual calls on a live object, so both precede
// the delete, and Disconnect comes while the GL resources still exist. The flag is cleared by the
// FF_DISCONNECT row, so an instance the host has already disconnected is not disconnected again
// here.
FFMixed DeInstantiate(CFFGLPlugin* instance) {
    if (instance->connected) {
        instance->Disconnect();
        instance->connected = false;
    }
    instance->DeInitGL();
    delete instance;
    return Success();
}

// Connects on the first frame, so a host that never sends FF_CONNECT still gets a connected
// instance. A null frame is turned away before that and leaves the flag as it was. Connect's own
// result does not stop the frame.
FFMixed ProcessFrame(CFFGLPlugin* instance, ProcessOpenGLStruct* frame) {
    if (!frame) return Fail();
    if (!instance->connected) {
        instance->Connect();
        instance->connected = true;
    }
    return Number(instance->ProcessOpenGL(frame));
}

// One row per code that acts on an instance: the dispatcher asks whether a code
// needs one and calls its row from this single table.
struct InstanceCode {
    FFUInt32 code;
    // The lambdas below capture nothing, which is what lets them convert to plain function
    // pointers. They may dereference the instance without a test because DispatchFFGL has already
    // refused a null one.
    FFMixed (*call)(FFMixed input, CFFGLPlugin* instance);
};

// Adding a row is all it takes to route a code here. It also takes the code away from PluginWide,
// since DispatchFFGL asks NeedsInstance first.
constexpr InstanceCode kInstanceCodes[] = {
    {FF_GETPARAMETERDISPLAY,
     [](FFMixed input, CFFGLPlugin* instance) {
         return Pointer(instance->GetParameterDisplay(input.UIntValue));
     }},
    {FF_SETPARAMETER,
     [](FFMixed input, CFFGLPlugin* instance) {
         auto* set = static_cast<const SetParameterStruct*>(input.PointerValue);
         if (!set) return Fail();
         // The declared type decides how the value is read: as a string pointer for text types, as
         // float bits otherwise. An unknown index takes the float path and is left to
         // SetFloatParameter to judge.
         const FFGLParamInfo* info = instance->ParamInfo(set->ParameterNumber);
         if (info && IsTextType(info->type))
             return Number(instance->SetTextParameter(
                 set->ParameterNumber,
                 static_cast<const char*>(set->NewParameterValue.PointerValue)));
         return Number(instance->SetFloatParameter(set->ParameterNumber,
                                                   FloatFrom(set->NewParameterValue.UIntValue)));
     }},
    {FF_GETPARAMETER,
     [](FFMixed input, CFFGLPlugin* instance) {
         // This makes the same choice as FF_SETPARAMETER, so a value is handed back in the form in
         // which it was set.
         const FFGLParamInfo* info = instance->ParamInfo(input.UIntValue);
         if (info && IsTextType(info->type))
             return Pointer(instance->GetTextParameter(input.UIntValue));
         return FloatBits(instance->GetFloatParameter(input.UIntValue));
     }},
    {FF_GETINPUTSTATUS,
     [](FFMixed input, CFFGLPlugin* instance) {
         return Number(instance->GetInputStatus(input.UIntValue));
     }},
    {FF_PROCESSOPENGL,
     [](FFMixed input, CFFGLPlugin* instance) {
         return ProcessFrame(instance, static_cast<ProcessOpenGLStruct*>(input.PointerValue));
     }},
    {FF_DEINSTANTIATEGL, [](FFMixed, CFFGLPlugin* instance) { return DeInstantiate(instance); }},
    {FF_SETTIME,
     [](FFMixed input, CFFGLPlugin* instance) {
         // The host passes the address of a double, not the time itself, so null has to be ruled
         // out before it is read.
         auto* seconds = static_cast<const double*>(input.PointerValue);
         return seconds ? Number(instance->SetTime(*seconds)) : Fail();
     }},
    {FF_CONNECT, [](FFMixed, CFFGLPlugin* instance) { return Number(instance->Connect()); }},
    {FF_DISCONNECT,
     [](FFMixed, CFFGLPlugin* instance) {
         // The flag drops whatever Disconnect returns, so the next processed frame calls Connect
         // again.
         instance->connected = false;
         return Number(instance->Disconnect());
     }},
    {FF_RESIZE,
     [](FFMixed input, CFFGLPlugin* instance) {
         // A null viewport is passed on unchecked; the base Resize answers it with FF_FAIL.
         return Number(
             instance->Resize(static_cast<const FFGLViewportStruct*>(input.PointerValue)));
     }},
    {FF_SET_PARAMETER_ELEMENT_VALUE,
     [](FFMixed input, CFFGLPlugin* instance) {
         auto* set = static_cast<const SetParameterElementValueStruct*>(input.PointerValue);
         if (!set) return Fail();
         // The new value travels as the bit pattern of a float in an integer field, so FloatFrom
         // reinterprets it rather than converting the number.
         return Number(instance->SetElementValue(set->ParameterNumber, set->ElementNumber,
                                                 FloatFrom(set->NewParameterValue.UIntValue)));
     }},
    {FF_SET_BEATINFO,
     [](FFMixed input, CFFGLPlugin* instance) {
         auto* beat = static_cast<const SetBeatinfoStruct*>(input.PointerValue);
         if (!beat) return Fail();
         instance->SetBeatInfo(beat->bpm, beat->barPhase);
         return Success();
     }},
    {FF_SET_HOSTINFO,
     [](FFMixed input, CFFGLPlugin* instance) {
         auto* host = static_cast<const SetHostinfoStruct*>(input.PointerValue);
         if (!host) return Fail();
         // Either string may be null here, as SetHostInfo stores null as an empty string.
         instance->SetHostInfo(host->name, host->version);
         return Success();
     }},
    {FF_SET_SAMPLERATE,
     [](FFMixed input, CFFGLPlugin* instance) {
         instance->SetSampleRate(input.UIntValue);
         return Success();
     }},
    {FF_GET_PARAM_EVENTS,
     [](FFMixed input, CFFGLPlugin*) {
         auto* events = static_cast<GetParamEventsStruct*>(input.PointerValue);
         if (!events) return Fail();
         // The call succeeds with an empty list, so the host has no events to walk through.
         events->numEvents = 0;
         return Success();
     }},
    {FF_GET_PARAMETER_DISPLAY_NAME,
     [](FFMixed input, CFFGLPlugin* instance) {
         auto* query = static_cast<const GetStringStruct*>(input.PointerValue);
         if (!query) return Fail();
         const FFGLParamInfo* info = instance->ParamInfo(query->parameterNumber);
         // The name is cut to the host's maxToWrite. An empty display name copies nothing and
         // still succeeds, while an unknown index or a null buffer address fails.
         return info ? CopyToHost(info->displayName, query->stringBuffer) : Fail();
     }},
};

// A linear scan in which the first match wins, so a second row with the same code would never be
// reached. The pointer refers to the static table and stays valid for the life of the program.
const InstanceCode* Find(FFUInt32 code) {
    for (const InstanceCode& row : kInstanceCodes)
        if (row.code == code) return &row;
    return nullptr;
}

}  // namespace

bool NeedsInstance(FFUInt32 code) { return Find(code) != nullptr; }

// The code is looked up again rather than taken on trust from NeedsInstance, so one without a row
// fails instead of calling through a null pointer.
FFMixed PerInstance(FFUInt32 code, FFMixed input, CFFGLPlugin* instance) {
    const InstanceCode* row = Find(code);
    return row ? row->call(input, instance) : Fail();
}

}  // namespace ffgl
