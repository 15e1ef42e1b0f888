/*
 * Fills a table of OpenGL pointers through the caller's lookup, returning false if any is missing
 * but still trying the rest.
 */
#include "host/host_gl.h"

namespace hostgl {

bool Load(Api& api, void* (*lookup)(const char* name)) {
    bool complete = true;
#define HOSTGL_LOAD(result, name, params)                                   \
    api.name = reinterpret_cast<decltype(api.name)>(lookup("gl" #name));    \
    if (!api.name) complete = false;
    HOSTGL_ENTRIES(HOSTGL_LOAD)
#undef HOSTGL_LOAD
    return complete;
}

}  // namespace hostgl
