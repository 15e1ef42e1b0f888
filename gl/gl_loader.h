#pragma once
// Once-per-process lookup of the GL entry-point table.

namespace fx {

// Where entry points come from: the context's own lookup first, then the system
// GL library. Tests swap in fakes; each platform provides its own.
struct GLLookup {
    void* (*contextLookup)(const char* name);    // wglGetProcAddress and kin
    void* (*openSystemLibrary)();                // opened at most once per process
    void* (*systemSymbol)(void* library, const char* name);
};

// The platform's lookup (WGL on Windows, EGL or GLX on POSIX).
const GLLookup& PlatformGLLookup();

// Address of one entry point, or null.
void* GetGLProcAddress(const char* name);

// Fills the whole table; 0 when every entry point was found, 1 otherwise.
int LoadGLFunctions();

// True once the table is loaded; a failed load is never retried.
bool EnsureGLFunctions();

// -1 before any load, then the result of the last LoadGLFunctions.
int GLLoadStatus();

// Number of entry points in the table.
int GLEntryPointCount();

// Tests only: use other lookups (null restores the platform's) and forget every
// process-wide loader state, the table included.
void SetGLLookupForTesting(const GLLookup* lookup);
void ResetGLLoaderForTesting();

}  // namespace fx
