// An FFGL effect that draws nothing and writes down each beat a host sends
// (code 38) with the moment it came, on the clock Ableton Link keeps on
// Linux, so a test can set the bars it was sent beside a Link peer's. Each
// frame takes a thirtieth of a second of the wall clock, as a real effect at
// 30 frames a second would: a view counting frames then runs for as long as
// a show of that many frames.
//
// The log goes to the file named by SILKRUN_BEAT_LOG, one line a beat:
// microseconds, tempo, bar phase.
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "framework/ffgl_abi.h"

namespace {

constexpr long long kFrameMicros = 1000000 / 30;

const PluginInfoStruct kInfo = {2, 1, {'B', 'L', 'O', 'G'}, {'B', 'e', 'a', 't', ' ', 'L', 'o', 'g'},
                                FF_EFFECT};
int g_instance = 0;  // its address is the one instance's id
std::FILE* g_log = nullptr;
long long g_frameDue = 0;

long long Micros() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_RAW, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

void Pace() {
    const long long now = Micros();
    if (g_frameDue > now) {
        const long long wait = g_frameDue - now;
        const timespec pause{static_cast<time_t>(wait / 1000000), static_cast<long>(wait % 1000000) * 1000};
        nanosleep(&pause, nullptr);
    }
    g_frameDue = (g_frameDue > now ? g_frameDue : now) + kFrameMicros;
}

void Log(const SetBeatinfoStruct& beat) {
    if (!g_log) {
        const char* path = std::getenv("SILKRUN_BEAT_LOG");
        if (!path || !(g_log = std::fopen(path, "w"))) return;
    }
    std::fprintf(g_log, "%lld %.4f %.6f\n", Micros(), beat.bpm, beat.barPhase);
    std::fflush(g_log);
}

FFMixed Answer(FFUInt32 value) {
    FFMixed m;
    m.PointerValue = nullptr;
    m.UIntValue = value;
    return m;
}

FFMixed Pointer(const void* p) {
    FFMixed m;
    m.PointerValue = const_cast<void*>(p);
    return m;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) FFMixed plugMain(FFUInt32 code, FFMixed input,
                                                                    FFInstanceID instance) {
    switch (code) {
        case FF_GETINFO: return Pointer(&kInfo);
        case FF_GETEXTENDEDINFO: return Pointer(nullptr);
        case FF_INITIALISE_V2:
        case FF_DEINITIALISE: return Answer(FF_SUCCESS);
        case FF_GETNUMPARAMETERS: return Answer(0);
        case FF_INSTANTIATEGL: return Pointer(&g_instance);
        default: break;
    }
    if (instance != &g_instance) return Answer(FF_FAIL);
    if (code == FF_SET_BEATINFO) Log(*static_cast<const SetBeatinfoStruct*>(input.PointerValue));
    if (code == FF_PROCESSOPENGL) Pace();
    return Answer(code == FF_GETPLUGINCAPS ? FF_FAIL : FF_SUCCESS);
}
