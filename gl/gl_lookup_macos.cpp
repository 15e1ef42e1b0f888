// macOS back end of the entry-point lookup: every entry point is an export of
// the OpenGL framework, which CGL has no GetProcAddress for, so the framework
// is opened by path and each name is looked up in it; and the current context,
// from the framework's CGLGetCurrentContext. The fifteen OpenGL 1.1 functions,
// linked from the GL library elsewhere, are looked up here too and called
// through forwarders of the same names.
//
// The plug-in links only libSystem: a host that never made a GL context pays
// nothing for it, and one that did has the framework loaded already. The test
// build points these names at Mesa's libraries, so the code a Mac runs is the
// code the GL suite has run.
#include <dlfcn.h>

#include "gl/current_context.h"
#include "gl/gl_api.h"
#include "gl/gl_loader.h"

#ifndef SILKRUN_MACOS_GL_LIBRARY
#define SILKRUN_MACOS_GL_LIBRARY "/System/Library/Frameworks/OpenGL.framework/OpenGL"
#endif
#ifndef SILKRUN_MACOS_CONTEXT_LIBRARY
#define SILKRUN_MACOS_CONTEXT_LIBRARY SILKRUN_MACOS_GL_LIBRARY
#endif
#ifndef SILKRUN_MACOS_CONTEXT_GETTER
#define SILKRUN_MACOS_CONTEXT_GETTER "CGLGetCurrentContext"
#endif

// FX_GL11_ENTRY(result, name, parameters, arguments): the functions gl_api.h
// declares as the GL library's own exports.
#define FX_GL11_ENTRIES(FX_GL11_ENTRY)                                                       \
    FX_GL11_ENTRY(void, glBindTexture, (GLenum target, GLuint texture), (target, texture))  \
    FX_GL11_ENTRY(void, glBlendFunc, (GLenum s, GLenum d), (s, d))                          \
    FX_GL11_ENTRY(void, glDeleteTextures, (GLsizei n, const GLuint* t), (n, t))             \
    FX_GL11_ENTRY(void, glDisable, (GLenum cap), (cap))                                     \
    FX_GL11_ENTRY(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count),            \
                  (mode, first, count))                                                     \
    FX_GL11_ENTRY(void, glEnable, (GLenum cap), (cap))                                      \
    FX_GL11_ENTRY(void, glGenTextures, (GLsizei n, GLuint* t), (n, t))                      \
    FX_GL11_ENTRY(GLenum, glGetError, (void), ())                                           \
    FX_GL11_ENTRY(void, glGetIntegerv, (GLenum pname, GLint* data), (pname, data))          \
    FX_GL11_ENTRY(GLboolean, glIsEnabled, (GLenum cap), (cap))                              \
    FX_GL11_ENTRY(void, glPixelStorei, (GLenum pname, GLint param), (pname, param))         \
    FX_GL11_ENTRY(void, glScissor, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))  \
    FX_GL11_ENTRY(void, glTexImage2D,                                                       \
                  (GLenum target, GLint level, GLint internalformat, GLsizei width,         \
                   GLsizei height, GLint border, GLenum format, GLenum type,                \
                   const void* pixels),                                                     \
                  (target, level, internalformat, width, height, border, format, type,      \
                   pixels))                                                                 \
    FX_GL11_ENTRY(void, glTexParameteri, (GLenum target, GLenum pname, GLint param),        \
                  (target, pname, param))                                                   \
    FX_GL11_ENTRY(void, glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))

namespace fx {
namespace {

struct GL11Functions {
#define FX_GL11_POINTER(result, name, parameters, arguments) result(*name) parameters = nullptr;
    FX_GL11_ENTRIES(FX_GL11_POINTER)
#undef FX_GL11_POINTER
};

GL11Functions g_gl11;

// The library counts as found only with all fifteen: without one, every entry
// point is missing, and the instance fails as it would on a library that is
// not there.
void* OpenSystemLibrary() {
    void* library = dlopen(SILKRUN_MACOS_GL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    GL11Functions found;
#define FX_GL11_FIND(result, name, parameters, arguments)                                  \
    found.name = reinterpret_cast<result(*) parameters>(dlsym(library, #name));             \
    if (!found.name) return nullptr;
    FX_GL11_ENTRIES(FX_GL11_FIND)
#undef FX_GL11_FIND
    g_gl11 = found;
    return library;
}

void* SystemSymbol(void* library, const char* name) { return dlsym(library, name); }

// No context lookup: the loader goes straight to the framework's exports.
const GLLookup kMacLookup{nullptr, OpenSystemLibrary, SystemSymbol};

using GetCurrent = void* (*)();

GetCurrent ContextGetter() {
    // Opened once and kept: asked on every instance's GL set-up.
    static const GetCurrent getter = []() -> GetCurrent {
        void* library = dlopen(SILKRUN_MACOS_CONTEXT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library) return nullptr;
        return reinterpret_cast<GetCurrent>(dlsym(library, SILKRUN_MACOS_CONTEXT_GETTER));
    }();
    return getter;
}

}  // namespace

const GLLookup& PlatformGLLookup() { return kMacLookup; }

const void* CurrentContext() {
    GetCurrent get = ContextGetter();
    return get ? get() : nullptr;
}

}  // namespace fx

// Called only after a load that found the library, as every GL call is.
#define FX_GL11_FORWARD(result, name, parameters, arguments) \
    result FX_GLAPI name parameters { return fx::g_gl11.name arguments; }
extern "C" {
FX_GL11_ENTRIES(FX_GL11_FORWARD)
}
#undef FX_GL11_FORWARD
