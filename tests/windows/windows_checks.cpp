// What only a Windows process shows: the entry-point lookup through the real
// wglGetProcAddress and its opengl32.dll fallback, and the plug-in DLL loaded,
// run and unloaded more than once in one process. Prints PASS/FAIL lines and
// exits non-zero on any failure.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/ffgl_abi.h"
#include "gl/gl_api.h"
#include "gl/gl_loader.h"
#include "host/core/gl_context.h"

namespace {

// Runs a plug-in DLL through the FFGL calls a host makes and reports each result through Check,
// which adds to the two counters that decide the exit code. main first creates an OpenGL context,
// because wglGetProcAddress answers only for a current one. The entry points are checked next, so
// LoadGLFunctions has run before any framebuffer call. The load cycle then runs twice within that
// one context, each time ending with the DLL released.
int g_passed = 0;
int g_failed = 0;

// Records a result and carries on, so callers must themselves guard whatever depends on a failed
// check.
void Check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "PASS" : "FAIL", what.c_str());
    (ok ? g_passed : g_failed)++;
}

// wglGetProcAddress signals failure with null, but some drivers return 1, 2, 3 or -1 instead, so a
// plain null test would take those for functions.
bool IsNullish(void* p) {
    const auto bits = reinterpret_cast<std::intptr_t>(p);
    return bits == 0 || bits == 1 || bits == 2 || bits == 3 || bits == -1;
}

void CheckEntryPoints() {
    // This handle is borrowed: GetModuleHandle does not raise the module's reference count, so it
    // must not be passed to FreeLibrary.
    HMODULE opengl = GetModuleHandleA("opengl32.dll");
    // OpenGL 1.1 names are not answered by the context lookup; the loader must
    // find them among the opengl32.dll exports.
    for (const char* name : {"glBindTexture", "glViewport", "glGetIntegerv", "glTexImage2D"}) {
        void* fromWgl = reinterpret_cast<void*>(wglGetProcAddress(name));
        void* fromLoader = fx::GetGLProcAddress(name);
        void* fromModule = reinterpret_cast<void*>(GetProcAddress(opengl, name));
        Check(IsNullish(fromWgl) && fromLoader && fromLoader == fromModule,
              std::string(name) + " falls back to opengl32.dll");
    }
    for (const char* name : {"glCreateShader", "glGenFramebuffers", "glDrawArraysInstanced"}) {
        void* fromWgl = reinterpret_cast<void*>(wglGetProcAddress(name));
        Check(!IsNullish(fromWgl) && fx::GetGLProcAddress(name) == fromWgl,
              std::string(name) + " comes from wglGetProcAddress");
    }
    // The 68 is only part of the message; the check itself relies on the returned 0.
    Check(fx::LoadGLFunctions() == 0, "all 68 entry points load on this context");
}

FFMixed CallNumber(FFMixed (*plugMain)(FFUInt32, FFMixed, FFInstanceID), FFUInt32 code,
                   FFUInt32 number, FFInstanceID instance) {
    FFMixed in;
    // The members share storage and the number fills only 32 bits, so the pointer is cleared first
    // to leave no stray upper half. In the opposite order the number would be wiped.
    in.PointerValue = nullptr;
    in.UIntValue = number;
    return plugMain(code, in, instance);
}

FFMixed CallPointer(FFMixed (*plugMain)(FFUInt32, FFMixed, FFInstanceID), FFUInt32 code,
                    void* pointer, FFInstanceID instance) {
    FFMixed in;
    in.PointerValue = pointer;
    return plugMain(code, in, instance);
}

// Load the DLL, make an instance, render a frame, delete it and unload.
void CheckLoadCycle(const char* dll, int cycle) {
    const std::string tag = " (cycle " + std::to_string(cycle) + ")";
    HMODULE module = LoadLibraryA(dll);
    Check(module != nullptr, std::string("LoadLibrary ") + dll + tag);
    if (!module) return;
    using PlugMain = FFMixed (*)(FFUInt32, FFMixed, FFInstanceID);
    auto plugMain = reinterpret_cast<PlugMain>(
        reinterpret_cast<void*>(GetProcAddress(module, "plugMain")));
    Check(plugMain && GetProcAddress(module, "SetLogCallback"), "both exports resolve" + tag);
    // Only plugMain is needed further on, so a missing SetLogCallback is counted as a failure but
    // does not end the cycle.
    if (!plugMain) {
        FreeLibrary(module);
        return;
    }
    const auto* info = static_cast<const PluginInfoStruct*>(CallNumber(plugMain, FF_GETINFO, 0, nullptr).PointerValue);
    // Compares exactly four bytes, so the ID needs no terminator.
    Check(info && std::memcmp(info->PluginUniqueID, "QMSR", 4) == 0, "plug-in information" + tag);
    Check(CallNumber(plugMain, FF_INITIALISE_V2, 0, nullptr).UIntValue == FF_SUCCESS, "initialise" + tag);
    Check(CallNumber(plugMain, FF_GETNUMPARAMETERS, 0, nullptr).UIntValue == 39, "39 parameters" + tag);

    // Starts zeroed, so a call that writes nothing leaves 0 to 0 and fails the check.
    GetRangeStruct range{};
    range.parameterNumber = 8;  // "Direction"
    CallPointer(plugMain, FF_GET_RANGE, &range, nullptr);
    Check(range.range.min == -180.0f && range.range.max == 180.0f, "range read at its offsets" + tag);
    char group[32] = {};
    GetStringStruct groupQuery{};
    groupQuery.parameterNumber = 26;  // "Caustics"
    groupQuery.stringBuffer.address = group;
    // Offering 31 of the 32 zeroed bytes keeps the last one zero, so the text is terminated even
    // if the plug-in fills the whole space.
    groupQuery.stringBuffer.maxToWrite = sizeof group - 1;
    CallPointer(plugMain, FF_GET_PARAMETER_GROUP, &groupQuery, nullptr);
    Check(std::string(group) == "Water", "group copied through the string buffer" + tag);

    FFGLViewportStruct viewport{0, 0, 32, 18};
    FFInstanceID instance = CallPointer(plugMain, FF_INSTANTIATEGL, &viewport, nullptr).PointerValue;
    // The result arrives in a union, so a failure may show up as FF_FAIL in the pointer's place as
    // well as null.
    const bool created = instance && reinterpret_cast<std::uintptr_t>(instance) != FF_FAIL;
    Check(created, "instance created" + tag);
    if (created) {
        GLuint textures[2] = {0, 0};
        glGenTextures(2, textures);
        std::uint32_t pixels[32 * 18];
        // On little-endian Windows the bytes lie in memory as a0 90 80 ff, which GL_RGBA reads as
        // red a0, green 90, blue 80 and full alpha.
        for (std::uint32_t& p : pixels) p = 0xff8090a0u;
        for (GLuint t : textures) {
            glBindTexture(GL_TEXTURE_2D, t);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 32, 18, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
            // The default minifying filter expects mipmaps; with level 0 alone the texture would
            // be incomplete and could not be sampled properly.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        // The second texture is the target and the first the input, so the frame never reads the
        // image it is drawing into.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[1], 0);
        glViewport(0, 0, 32, 18);
        FFGLTextureStruct input{32, 18, 32, 18, textures[0]};
        FFGLTextureStruct* inputs[1] = {&input};
        ProcessOpenGLStruct frame{1, inputs, fbo};
        Check(CallPointer(plugMain, FF_PROCESSOPENGL, &frame, instance).UIntValue == FF_SUCCESS,
              "frame rendered" + tag);
        // Starts at -1 so that a query that writes nothing cannot match the framebuffer's name.
        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        Check(bound == static_cast<GLint>(fbo) && glGetError() == GL_NO_ERROR,
              "host framebuffer bound again, no GL error" + tag);
        // The instance goes before de-initialising and unloading, while the plug-in's code and the
        // GL context are both still there.
        Check(CallNumber(plugMain, FF_DEINSTANTIATEGL, 0, instance).UIntValue == FF_SUCCESS,
              "instance deleted" + tag);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(2, textures);
    }
    // Reached even when no instance was made, so the initialise call above is still paired before
    // the DLL is released.
    Check(CallNumber(plugMain, FF_DEINITIALISE, 0, nullptr).UIntValue == FF_SUCCESS, "de-initialise" + tag);
    Check(FreeLibrary(module) != 0, "FreeLibrary" + tag);
}

}  // namespace

int main(int argc, char** argv) {
    const char* dll = argc > 1 ? argv[1] : "Qimlab_Silkrun.dll";
    // Lives until main returns, which keeps the context available through both cycles.
    HostGLContext context;
    std::string error;
    if (!context.Create(&error)) {
        std::printf("FAIL: no OpenGL 4.1 core context: %s\n", error.c_str());
        return 1;
    }
    std::printf("GL renderer: %s\n", context.Renderer().c_str());
    CheckEntryPoints();
    // The second pass loads the DLL after it has been released once, which a single pass could not
    // show.
    for (int cycle = 1; cycle <= 2; ++cycle) CheckLoadCycle(dll, cycle);
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
