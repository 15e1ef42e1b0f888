// GL discipline: a plug-in touches GL only inside the codes that come with a
// current context (instantiate, frame, de-instantiate).
#include "host/counters/gl_call_counter.h"
#include "host/validate/validation_context.h"

namespace {

constexpr const char* kGroup = "gl discipline";

// Every code a host may send without a GL context current.
void AskEverythingPluginWide(const PluginLibrary& lib, FFUInt32 count) {
    lib.Call(FF_GETINFO, 0);
    lib.Call(FF_GETEXTENDEDINFO, 0);
    lib.Call(FF_GETNUMPARAMETERS, 0);
    for (FFUInt32 cap : {5u, 10u, 11u, 16u}) lib.Call(FF_GETPLUGINCAPS, cap);
    // The bound is inclusive on purpose of coverage: with 3 parameters the indices 0 to 3 are
    // sent, so the plug-in also meets one index past its last parameter.
    for (FFUInt32 i = 0; i <= count; ++i) {
        lib.Call(FF_GETPARAMETERNAME, i);
        lib.Call(FF_GETPARAMETERDEFAULT, i);
        lib.Call(FF_GETPARAMETERTYPE, i);
        lib.Call(FF_GET_NUM_PARAMETER_ELEMENTS, i);
        lib.Call(FF_GET_PARAMETER_USAGE, i);
        lib.Call(FF_GET_PARAM_VISIBILITY, i);
        GetRangeStruct range{i, {0, 0}};
        lib.CallPtr(FF_GET_RANGE, &range);
        // Asks for element 0 of every parameter, including those that may have no elements.
        GetParameterElementNameStruct element{i, 0};
        lib.CallPtr(FF_GET_PARAMETER_ELEMENT_NAME, &element);
        lib.CallPtr(FF_GET_PARAMETER_ELEMENT_VALUE, &element);
        char buffer[64] = {};
        GetStringStruct group{};
        group.parameterNumber = i;
        group.stringBuffer.address = buffer;
        // Offers 63 of the 64 zeroed bytes, so the last byte stays zero and ends the string if the
        // plug-in fills the rest.
        group.stringBuffer.maxToWrite = sizeof buffer - 1;
        lib.CallPtr(FF_GET_PARAMETER_GROUP, &group);
    }
}

// Sends the codes that need an instance but should not need GL. The instance must be live, and it
// is left with a changed beat, time and viewport size.
void AskEverythingOfInstance(ValidationContext& v, FFInstanceID instance, FFUInt32 count) {
    const PluginLibrary& lib = v.library;
    for (FFUInt32 i = 0; i <= count; ++i) {
        lib.Call(FF_GETPARAMETER, i, instance);
        lib.Call(FF_GETPARAMETERDISPLAY, i, instance);
        // Reading goes one index past the end, but setting is limited to known parameters because
        // the default comes from v.params.
        if (i < v.params.size()) v.library.SetParam(instance, i, v.params[i].defaultValue);
    }
    SetBeatinfoStruct beat{128.0f, 0.25f};
    lib.CallPtr(FF_SET_BEATINFO, &beat, instance);
    double t = 1.0;
    lib.CallPtr(FF_SETTIME, &t, instance);
    lib.Call(FF_GETINPUTSTATUS, 0, instance);
    FFGLViewportStruct viewport{0, 0, 48, 27};
    lib.CallPtr(FF_RESIZE, &viewport, instance);
    GetParamEventsStruct events{0, nullptr};
    lib.CallPtr(FF_GET_PARAM_EVENTS, &events, instance);
}

}  // namespace

// Sends the plug-in-wide codes twice, first with no context to see that they survive, then with
// one and under the call counter. After that it counts calls made by the instance codes and, as a
// control, by a real frame.
void CheckGLDiscipline(ValidationContext& v) {
    ValidationReport& r = v.report;
    const FFUInt32 count = static_cast<FFUInt32>(v.params.size());

    // Without a current context a stray GL call is undefined behaviour; the
    // plug-in must survive these codes all the same.
    v.context.ReleaseCurrent();
    AskEverythingPluginWide(v.library, count);
    // The context must be current again before going on, as the instance, target and frame below
    // use GL.
    v.context.MakeCurrent();
    // Reaching this line is the result: a crash in the codes above would have ended the run, so
    // the check has nothing else to test.
    r.Check(kGroup, "plug-in-wide codes answer with no GL context current", true);

    // Without the counting layer a count of zero would prove nothing, so the remaining checks are
    // left out, not reported as passed.
    if (!glcount::Active()) {
        std::printf("note: no GL counting layer on this platform; call counts not checked\n");
        return;
    }
    // The bracket encloses just the codes under test. Creating the instance, target and input
    // stays outside the brackets, since those steps may use GL.
    glcount::BeginPluginCall();
    AskEverythingPluginWide(v.library, count);
    glcount::EndPluginCall();
    // The name may be null, in which case the report gets an empty detail.
    const char* called = glcount::AnyCalledName();
    r.Check(kGroup, "plug-in-wide codes make no GL call", glcount::Calls() == 0,
            called ? std::string("called ") + called : "");

    FFInstanceID instance = v.library.Instantiate(48, 27);
    r.Check(kGroup, "an instance can be made", instance != nullptr);
    if (!instance) return;
    glcount::BeginPluginCall();
    AskEverythingOfInstance(v, instance, count);
    glcount::EndPluginCall();
    called = glcount::AnyCalledName();
    r.Check(kGroup, "parameter, beat, time, resize and event codes make no GL call",
            glcount::Calls() == 0, called ? std::string("called ") + called : "");

    // This is the control for the checks above: a rendered frame has to show calls, or their zero
    // counts could simply mean that the layer sees nothing.
    HostTarget target = v.MakeTarget(48, 27);
    const unsigned input = v.MakeInput(48, 27);
    glcount::BeginPluginCall();
    v.Frame(instance, input, 48, 27, target);
    glcount::EndPluginCall();
    r.Check(kGroup, "the counting layer sees the frame's GL calls", glcount::Calls() > 0);
    v.library.Deinstantiate(instance);
    v.Release(target);
    v.DeleteTexture(input);
}
