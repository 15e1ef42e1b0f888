/*
 * Opens the library, the context and the GL functions in that order, stopping at the first
 * failure; libraryLoaded stays true when a later step fails.
 */
#include "host/core/headless_host.h"

bool HeadlessHost::Open(const std::string& libraryPath, std::string* error) {
    libraryLoaded = library.Load(libraryPath, error);
    if (!libraryLoaded) return false;
    params = library.QueryParams();
    if (!context.Create(error)) {
        if (error) *error = "no OpenGL 4.1 context: " + *error;
        return false;
    }
    if (!hostgl::Load(gl, HostGLContext::GetProc)) {
        if (error) *error = "the OpenGL context lacks functions the host needs";
        return false;
    }
    return true;
}
