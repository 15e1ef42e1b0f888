// The library's two exports. No exception may cross into the host.
#include "framework/ffgl_dispatch.h"
#include "framework/plugin_manager.h"

#if defined(_WIN32)
// C linkage keeps C++ mangling off the names the host looks up.
#define FFGL_EXPORT extern "C" __declspec(dllexport)
#define FFGL_CALL __stdcall
#else
#define FFGL_EXPORT extern "C" __attribute__((visibility("default")))
#define FFGL_CALL
#endif

FFGL_EXPORT FFMixed FFGL_CALL plugMain(FFUInt32 functionCode, FFMixed inputValue,
                                       FFInstanceID instanceID) {
    try {
        return DispatchFFGL(functionCode, inputValue, instanceID);
    } catch (...) {
        // The null pointer goes in first because the union's members share storage; written last,
        // it would overwrite FF_FAIL.
        FFMixed fail;
        fail.PointerValue = nullptr;
        fail.UIntValue = FF_FAIL;
        return fail;
    }
}

FFGL_EXPORT void FFGL_CALL SetLogCallback(PFNLog callback) { g_hostLogCallback = callback; }
