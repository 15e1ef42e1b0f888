/*
 * Stands in for eglGetProcAddress and a set of older GL functions, so that calls made through them
 * land in a typed thunk before the driver. Two macro lists generate the ids, names and thunks,
 * which keeps them in step. BeginPluginCall clears the counts and opens a span, EndPluginCall
 * closes it, and the counts stay readable until the next Begin. Outside a span a thunk just
 * forwards; inside one it counts, and drops the call while swallowing is on.
 */
#include "host/counters/gl_call_counter.h"

#include <dlfcn.h>

#include <atomic>
#include <cstring>

#include "gl/gl_api.h"

namespace glcount {
namespace {

// Every function a plug-in may reach: the loader's table and the 1.1 exports.
#define GLCOUNT_OLD_ENTRIES(X)                                                             \
    X(void, glBindTexture, (GLenum target, GLuint texture))                                \
    X(void, glBlendFunc, (GLenum sfactor, GLenum dfactor))                                 \
    X(void, glDeleteTextures, (GLsizei n, const GLuint* textures))                         \
    X(void, glDisable, (GLenum cap))                                                       \
    X(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count))                       \
    X(void, glEnable, (GLenum cap))                                                        \
    X(void, glGenTextures, (GLsizei n, GLuint* textures))                                  \
    X(GLenum, glGetError, (void))                                                          \
    X(void, glGetIntegerv, (GLenum pname, GLint* data))                                    \
    X(GLboolean, glIsEnabled, (GLenum cap))                                                \
    X(void, glPixelStorei, (GLenum pname, GLint param))                                    \
    X(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height))                  \
    X(void, glTexImage2D,                                                                  \
      (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,     \
       GLint border, GLenum format, GLenum type, const void* pixels))                      \
    X(void, glTexParameteri, (GLenum target, GLenum pname, GLint param))                   \
    X(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height))

// The lists expand here in the same order as in kNames, so an id indexes both the names and the
// counts, and kCount ends up as their length.
enum Id : int {
#define GLCOUNT_ID(result, name, params) k_##name,
    GLCOUNT_OLD_ENTRIES(GLCOUNT_ID) FX_GL_ENTRIES(GLCOUNT_ID)
#undef GLCOUNT_ID
    kCount
};

const char* const kNames[kCount] = {
#define GLCOUNT_NAME(result, name, params) #name,
    GLCOUNT_OLD_ENTRIES(GLCOUNT_NAME) FX_GL_ENTRIES(GLCOUNT_NAME)
#undef GLCOUNT_NAME
};

std::atomic<bool> g_inPlugin{false};
std::atomic<bool> g_swallow{false};
long long g_counts[kCount] = {};

using ProcLookup = void* (*)(const char*);

ProcLookup RealLookup() {
    // RTLD_NEXT skips the eglGetProcAddress exported below; finding that one instead would make
    // the lookup call itself. The result is cached, null included.
    static const ProcLookup real =
        reinterpret_cast<ProcLookup>(dlsym(RTLD_NEXT, "eglGetProcAddress"));
    return real;
}

template <int Id, typename Fn>
struct Thunk;

// Splitting the pointer type into result and arguments gives Call the exact signature of the
// function it replaces, so its address can be handed out in that function's place.
template <int Id, typename R, typename... A>
struct Thunk<Id, R (*)(A...)> {
    static R Call(A... args) {
        if (g_inPlugin.load(std::memory_order_relaxed)) {
            ++g_counts[Id];
            // R() is a zero value, so a swallowed glGetError reports no error and glIsEnabled
            // reports false. Output arguments, such as the names from glGenTextures, are left
            // unwritten.
            if (g_swallow.load(std::memory_order_relaxed)) return R();
        }
        // Each instantiation has its own static, so the driver is asked once per function, on the
        // first call that is forwarded.
        static const auto real =
            reinterpret_cast<R (*)(A...)>(RealLookup() ? RealLookup()(kNames[Id]) : nullptr);
        return real(args...);
    }
};

// Only the older functions need pointer types made here; the others use the _fn types from fx::gl.
#define GLCOUNT_TYPE(result, name, params) using name##_type = result (*) params;
GLCOUNT_OLD_ENTRIES(GLCOUNT_TYPE)
#undef GLCOUNT_TYPE

void* ThunkFor(const char* name) {
#define GLCOUNT_MATCH_OLD(result, name_, params) \
    if (std::strcmp(name, #name_) == 0)           \
        return reinterpret_cast<void*>(&Thunk<k_##name_, name_##_type>::Call);
#define GLCOUNT_MATCH(result, name_, params) \
    if (std::strcmp(name, #name_) == 0)       \
        return reinterpret_cast<void*>(&Thunk<k_##name_, fx::gl::name_##_fn>::Call);
    GLCOUNT_OLD_ENTRIES(GLCOUNT_MATCH_OLD)
    FX_GL_ENTRIES(GLCOUNT_MATCH)
#undef GLCOUNT_MATCH
#undef GLCOUNT_MATCH_OLD
    return nullptr;
}

}  // namespace

bool Active() { return RealLookup() != nullptr; }

void BeginPluginCall() {
    // Clearing comes before the flag is raised, so the new span's first calls are not wiped.
    for (long long& c : g_counts) c = 0;
    g_inPlugin.store(true);
}

void EndPluginCall() { g_inPlugin.store(false); }

void SetSwallow(bool swallow) { g_swallow.store(swallow); }

long long Calls() {
    long long total = 0;
    for (long long c : g_counts) total += c;
    return total;
}

std::vector<std::pair<std::string, long long>> CallsByName() {
    std::vector<std::pair<std::string, long long>> calls;
    for (int i = 0; i < kCount; ++i)
        if (g_counts[i]) calls.emplace_back(kNames[i], g_counts[i]);
    return calls;
}

const char* AnyCalledName() {
    for (int i = 0; i < kCount; ++i)
        if (g_counts[i]) return kNames[i];
    return nullptr;
}

}  // namespace glcount

// The exported front of the layer. Anything not counted goes straight through.
extern "C" __attribute__((visibility("default"))) void* eglGetProcAddress(const char* name) {
    // A host call made through this lookup also passes through a thunk, and only g_inPlugin tells
    // it from a plug-in's call.
    if (void* thunk = glcount::ThunkFor(name)) return thunk;
    return glcount::RealLookup() ? glcount::RealLookup()(name) : nullptr;
}

// The parameter list carries types and cannot be reused as a call, so the pasted GLCOUNT_ARGS_
// name supplies the bare arguments. An entry added to the older list needs a matching macro below,
// or this expansion does not compile.
#define GLCOUNT_EXPORT(result, name, params)                                   \
    extern "C" __attribute__((visibility("default"))) result name params {    \
        return glcount::Thunk<glcount::k_##name, glcount::name##_type>::Call  \
            GLCOUNT_ARGS_##name;                                               \
    }
#define GLCOUNT_ARGS_glBindTexture (target, texture)
#define GLCOUNT_ARGS_glBlendFunc (sfactor, dfactor)
#define GLCOUNT_ARGS_glDeleteTextures (n, textures)
#define GLCOUNT_ARGS_glDisable (cap)
#define GLCOUNT_ARGS_glDrawArrays (mode, first, count)
#define GLCOUNT_ARGS_glEnable (cap)
#define GLCOUNT_ARGS_glGenTextures (n, textures)
#define GLCOUNT_ARGS_glGetError ()
#define GLCOUNT_ARGS_glGetIntegerv (pname, data)
#define GLCOUNT_ARGS_glIsEnabled (cap)
#define GLCOUNT_ARGS_glPixelStorei (pname, param)
#define GLCOUNT_ARGS_glScissor (x, y, width, height)
#define GLCOUNT_ARGS_glTexImage2D \
    (target, level, internalformat, width, height, border, format, type, pixels)
#define GLCOUNT_ARGS_glTexParameteri (target, pname, param)
#define GLCOUNT_ARGS_glViewport (x, y, width, height)
// Only the older list is exported by symbol; the FX_GL_ENTRIES functions get their thunks through
// eglGetProcAddress.
GLCOUNT_OLD_ENTRIES(GLCOUNT_EXPORT)
