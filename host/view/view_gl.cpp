/*
 * Fills the table through the given lookup and carries on past a missing entry, so false can come
 * with a partly filled table.
 */
#include "host/view/view_gl.h"

namespace viewgl {

bool Load(Api& api, void* (*lookup)(const char* name)) {
    bool complete = true;
#define VIEWGL_LOAD(result, name, params)                                \
    api.name = reinterpret_cast<decltype(api.name)>(lookup("gl" #name)); \
    if (!api.name) complete = false;
    VIEWGL_ENTRIES(VIEWGL_LOAD)
#undef VIEWGL_LOAD
    return complete;
}

}  // namespace viewgl
