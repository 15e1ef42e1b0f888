// Web back end of the entry-point lookup: Emscripten's WebGL2 functions, with
// the two places where the desktop program texts meet GLSL ES 3.00. Every text
// is turned into ES on its way to the driver (fx::GlslForEs300), and the
// fragment output needs no binding since ES gives the only output location 0.
#include <emscripten/html5_webgl.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "gl/current_context.h"
#include "gl/gl_loader.h"
#include "gl/glsl_es.h"

namespace fx {
namespace {

using ShaderSourceFn = void (*)(unsigned shader, int count, const char* const* string,
                                const int* length);

ShaderSourceFn g_webShaderSource = nullptr;

void EsShaderSource(unsigned shader, int count, const char* const* string, const int* length) {
    std::string desktop;
    for (int i = 0; i < count; ++i)
        desktop.append(string[i], length && length[i] >= 0 ? static_cast<std::size_t>(length[i])
                                                           : std::strlen(string[i]));
    const std::string es = GlslForEs300(desktop);
    const char* text = es.c_str();
    g_webShaderSource(shader, 1, &text, nullptr);
}

void NoFragDataBinding(unsigned, unsigned, const char*) {}

// WebGL2 maps no buffers. The plug-in never maps one, but its table holds
// every entry point: these answer as a driver that refuses the mapping.
void* NoMapping(unsigned, std::ptrdiff_t, std::ptrdiff_t, unsigned) { return nullptr; }
unsigned char NoUnmapping(unsigned) { return 0; }

void* WebLookup(const char* name) {
    if (std::strcmp(name, "glShaderSource") == 0) {
        g_webShaderSource =
            reinterpret_cast<ShaderSourceFn>(emscripten_webgl_get_proc_address(name));
        return g_webShaderSource ? reinterpret_cast<void*>(&EsShaderSource) : nullptr;
    }
    if (std::strcmp(name, "glBindFragDataLocation") == 0)
        return reinterpret_cast<void*>(&NoFragDataBinding);
    if (std::strcmp(name, "glMapBufferRange") == 0) return reinterpret_cast<void*>(&NoMapping);
    if (std::strcmp(name, "glUnmapBuffer") == 0) return reinterpret_cast<void*>(&NoUnmapping);
    return emscripten_webgl_get_proc_address(name);
}

void* NoSystemLibrary() { return nullptr; }
void* NoSymbol(void*, const char*) { return nullptr; }

const GLLookup kWebLookup{WebLookup, NoSystemLibrary, NoSymbol};

}  // namespace

const GLLookup& PlatformGLLookup() { return kWebLookup; }

const void* CurrentContext() {
    return reinterpret_cast<const void*>(emscripten_webgl_get_current_context());
}

}  // namespace fx
