// Protocol: every function code answers as the protocol and the plug-in's own
// information say, and null instances and bad indices fail cleanly.
#include <cmath>
#include <cstring>

#include "host/validate/validation_context.h"

namespace {

constexpr const char* kGroup = "protocol";

// A C string the plug-in returned: non-null and terminated within a sane length.
bool Terminated(const char* text, std::size_t limit = 4096) {
    return text && memchr(text, '\0', limit) != nullptr;
}

}  // namespace

void CheckProtocol(ValidationContext& v) {
    const PluginLibrary& lib = v.library;
    ValidationReport& r = v.report;

    const auto* info = static_cast<const PluginInfoStruct*>(lib.Call(FF_GETINFO, 0).PointerValue);
    // The null test comes first because the remaining terms read through the pointer. A failing
    // check is explained only when the pointer was null.
    r.Check(kGroup, "code 0 answers the plug-in information",
            info && info->APIMajorVersion == 2 && info->PluginType <= FF_MIXER &&
                info->PluginName[0] != '\0',
            info ? "" : "null");
    const auto* ext =
        static_cast<const PluginExtendedInfoStruct*>(lib.Call(FF_GETEXTENDEDINFO, 0).PointerValue);
    // The structure itself is required, but either text may be null; only a text that is present
    // has to be terminated.
    r.Check(kGroup, "code 13 answers terminated description and about texts",
            ext && (!ext->Description || Terminated(ext->Description)) &&
                (!ext->About || Terminated(ext->About)));

    const FFUInt32 count = lib.Call(FF_GETNUMPARAMETERS, 0).UIntValue;
    r.Check(kGroup, "code 4 answers a parameter count", count != FF_FAIL && count < 1000,
            "count " + std::to_string(count));

    // Each parameter gives one line in the report. The stages run in order and later ones test ok
    // first, so why keeps the earliest cause.
    for (const HostParam& p : v.params) {
        const std::string tag = "parameter " + std::to_string(p.index) + " \"" + p.name + "\"";
        const char* name = static_cast<const char*>(lib.Call(FF_GETPARAMETERNAME, p.index).PointerValue);
        const FFUInt32 type = lib.Call(FF_GETPARAMETERTYPE, p.index).UIntValue;
        const float def = BitsToFloat(lib.Call(FF_GETPARAMETERDEFAULT, p.index).UIntValue);
        std::string why;
        // Termination is proved before strlen runs, since strlen has no limit of its own.
        bool ok = Terminated(name, 256) && std::strlen(name) > 0 && KnownParamType(type) &&
                  std::isfinite(def);
        if (!ok) why = "name, type or default unusable";
        // Text and file parameters are exempt from the range test. For the others both bounds are
        // allowed values: with a range of 0 to 1, defaults of 0 and 1 pass and 1.5 fails.
        if (ok && type != FF_TYPE_TEXT && type != FF_TYPE_FILE && !(def >= p.min && def <= p.max)) {
            ok = false;
            why = "default " + std::to_string(def) + " outside its range";
        }
        const FFUInt32 elements = lib.Call(FF_GET_NUM_PARAMETER_ELEMENTS, p.index).UIntValue;
        if (ok && type == FF_TYPE_OPTION) {
            // The count must also match the options already held for this parameter, so the
            // plug-in's answer is compared with what the host read. An option parameter with no
            // elements fails.
            ok = elements != FF_FAIL && elements >= 1 && p.options.size() == elements;
            // The loop ends at the first unusable element, because ok is part of its condition.
            for (FFUInt32 e = 0; ok && e < elements; ++e) {
                GetParameterElementNameStruct q{p.index, e};
                const char* element =
                    static_cast<const char*>(lib.CallPtr(FF_GET_PARAMETER_ELEMENT_NAME, &q).PointerValue);
                GetParameterElementValueStruct qv{p.index, e};
                const float value = BitsToFloat(lib.CallPtr(FF_GET_PARAMETER_ELEMENT_VALUE, &qv).UIntValue);
                ok = Terminated(element, 256) && std::strlen(element) > 0 && std::isfinite(value);
            }
            if (!ok) why = "option elements unusable";
        }
        char group[64];
        // The buffer is filled with a marker byte and the plug-in is told it may write 8 bytes,
        // which are group[0] to group[7]. If group[8] no longer holds the marker, the write ran
        // over. The array is larger than the stated limit so that a modest overrun lands in it and
        // can be seen.
        std::memset(group, 0x7f, sizeof group);
        GetStringStruct gq{};
        gq.parameterNumber = p.index;
        gq.stringBuffer.address = group;
        gq.stringBuffer.maxToWrite = 8;
        const FFUInt32 groupResult = lib.CallPtr(FF_GET_PARAMETER_GROUP, &gq).UIntValue;
        if (ok && groupResult == FF_SUCCESS && group[8] != 0x7f) {
            ok = false;
            why = "code 50 wrote past maxToWrite";
        }
        r.Check(kGroup, tag + " answers name, type, default, range, elements and group", ok, why);
    }

    // Out-of-range indices and null inputs must fail without touching memory.
    const FFUInt32 bad = count == FF_FAIL ? 1000 : count;
    GetRangeStruct range{bad, {0.0f, 0.0f}};
    GetParameterElementNameStruct badElement{bad, 0};
    // Codes that answer with a string report failure as a null pointer, the others as FF_FAIL, so
    // each is compared in its own form.
    const bool badIndexOk = lib.Call(FF_GETPARAMETERNAME, bad).PointerValue == nullptr &&
                            lib.Call(FF_GETPARAMETERTYPE, bad).UIntValue == FF_FAIL &&
                            lib.CallPtr(FF_GET_RANGE, &range).UIntValue == FF_FAIL &&
                            lib.CallPtr(FF_GET_PARAMETER_ELEMENT_NAME, &badElement).PointerValue == nullptr;
    r.Check(kGroup, "an out-of-range parameter index fails cleanly", badIndexOk);
    bool nullInputsOk = true;
    for (FFUInt32 code : {FF_GET_RANGE, FF_GET_PARAMETER_GROUP, FF_GET_PARAMETER_ELEMENT_NAME,
                          FF_GET_PARAMETER_ELEMENT_VALUE, FF_INSTANTIATEGL}) {
        // The call stands outside the && below, so every code in the list is tried even after one
        // has failed.
        const FFMixed m = lib.CallPtr(code, nullptr);
        nullInputsOk = nullInputsOk && (m.UIntValue == FF_FAIL || m.PointerValue == nullptr);
    }
    r.Check(kGroup, "null structures fail cleanly", nullInputsOk);

    bool nullInstanceOk = true;
    std::string failing;
    // Failing codes are gathered instead of stopping at the first, so one run names them all in
    // the report.
    for (FFUInt32 code : {FF_GETPARAMETERDISPLAY, FF_SETPARAMETER, FF_GETPARAMETER, FF_PROCESSOPENGL,
                          FF_DEINSTANTIATEGL, FF_SETTIME, FF_RESIZE, FF_SET_BEATINFO,
                          FF_SET_HOSTINFO, FF_GET_PARAM_EVENTS}) {
        const FFMixed m = lib.Call(code, 0, nullptr);
        if (!(m.UIntValue == FF_FAIL || m.PointerValue == nullptr)) {
            nullInstanceOk = false;
            failing += " " + std::to_string(code);
        }
    }
    r.Check(kGroup, "per-instance codes with a null instance fail", nullInstanceOk,
            failing.empty() ? "" : "codes" + failing);

    bool retiredOk = true;
    // Here the call is on the right of &&, so the first code that answers anything but FF_FAIL
    // ends the calling; the remaining ones are not tried.
    for (FFUInt32 code : {1u, 3u, 11u, 12u, 14u, 24u, 30u, 52u, 200u, 0xFFFFFFFFu})
        retiredOk = retiredOk && lib.Call(code, 0).UIntValue == FF_FAIL;
    r.Check(kGroup, "retired and unknown codes answer FF_FAIL", retiredOk);

    const FFUInt32 minInputs = lib.Call(FF_GETPLUGINCAPS, FF_CAP_MINIMUM_INPUT_FRAMES).UIntValue;
    const FFUInt32 maxInputs = lib.Call(FF_GETPLUGINCAPS, FF_CAP_MAXIMUM_INPUT_FRAMES).UIntValue;
    // Both answers are tested against FF_FAIL before they are compared as counts. An effect has to
    // need at least one input, so a minimum of 0 passes only for the other plug-in types.
    r.Check(kGroup, "capabilities: input counts are consistent",
            minInputs != FF_FAIL && maxInputs != FF_FAIL && minInputs <= maxInputs &&
                (info == nullptr || info->PluginType != FF_EFFECT || minInputs >= 1));
}
