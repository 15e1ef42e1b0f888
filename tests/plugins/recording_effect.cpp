// An FFGL effect that draws nothing and writes down every call a host makes
// on its instance, so a test can check the order a host sends them in.
#include <cstring>
#include <vector>

#include "framework/ffgl_abi.h"

namespace {

struct Call {
    unsigned code;
    unsigned index;  // code 8: the parameter
    float value;     // code 8: its value; code 38: the tempo
};

std::vector<Call> g_calls;

const PluginInfoStruct kInfo = {2, 1, {'R', 'E', 'C', 'D'}, {'R', 'e', 'c', 'o', 'r', 'd', 'e', 'r'},
                                FF_EFFECT};

FFMixed Answer(FFUInt32 value) {
    FFMixed m;
    m.PointerValue = nullptr;
    m.UIntValue = value;
    return m;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) FFMixed plugMain(FFUInt32 code, FFMixed input,
                                                                    FFInstanceID instance) {
    switch (code) {
        case FF_GETINFO: {
            FFMixed m;
            m.PointerValue = const_cast<PluginInfoStruct*>(&kInfo);
            return m;
        }
        case FF_GETEXTENDEDINFO: {
            FFMixed none;
            none.PointerValue = nullptr;  // a string or structure query that has no answer
            return none;
        }
        case FF_INITIALISE_V2:
        case FF_DEINITIALISE: return Answer(FF_SUCCESS);
        default: break;
    }
    if (!instance) return Answer(FF_FAIL);
    Call call{code, 0, 0.0f};
    if (code == FF_SETPARAMETER) {
        const auto* set = static_cast<const SetParameterStruct*>(input.PointerValue);
        call.index = set->ParameterNumber;
        std::memcpy(&call.value, &set->NewParameterValue.UIntValue, sizeof call.value);
    }
    if (code == FF_SET_BEATINFO)
        call.value = static_cast<const SetBeatinfoStruct*>(input.PointerValue)->bpm;
    g_calls.push_back(call);
    return Answer(FF_SUCCESS);
}

// The calls so far, as code, index, value triples; clears them.
extern "C" __attribute__((visibility("default"))) int TakeRecordedCalls(unsigned* codes,
                                                                         unsigned* indices,
                                                                         float* values, int room) {
    int n = 0;
    for (; n < static_cast<int>(g_calls.size()) && n < room; ++n) {
        codes[n] = g_calls[static_cast<std::size_t>(n)].code;
        indices[n] = g_calls[static_cast<std::size_t>(n)].index;
        values[n] = g_calls[static_cast<std::size_t>(n)].value;
    }
    g_calls.clear();
    return n;
}
