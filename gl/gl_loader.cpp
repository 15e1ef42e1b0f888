/*
 * Fills the GL function pointers at run time from a name table generated out of FX_GL_ENTRIES.
 * Each name goes to the context lookup first and, if that answer is unusable, to the system GL
 * library; a test can replace both lookups together. EnsureGLFunctions tries once and remembers
 * the outcome, while LoadGLFunctions, called directly, repeats a load that was incomplete.
 */
#include "gl/gl_loader.h"

#include <cstdint>
#include <mutex>

#include "gl/gl_api.h"

#define FX_GL_DEFINE(result, name, params) fx::gl::name##_fn fx::gl::name = nullptr;
FX_GL_ENTRIES(FX_GL_DEFINE)
#undef FX_GL_DEFINE

namespace fx {
namespace {

struct Entry {
    const char* name;
    void (*store)(void* address);
};

// Makes a row of the entry's name and a lambda that casts an address to the entry's own type. The
// lambda captures nothing, so it converts to the plain function pointer in Entry.
#define FX_GL_ENTRY_ROW(result, name, params) \
    {#name, [](void* a) { gl::name = reinterpret_cast<gl::name##_fn>(a); }},
const Entry kEntries[] = {FX_GL_ENTRIES(FX_GL_ENTRY_ROW)};
#undef FX_GL_ENTRY_ROW

// -1 before a load, 0 when every entry was found, 1 when at least one was missing.
int g_loadStatus = -1;
bool g_attempted = false;
bool g_loaded = false;
const GLLookup* g_testLookup = nullptr;

// The system library is opened once, the first time a lookup falls back to it,
// and kept even when the open failed so that it is never tried again.
struct SystemLibrary {
    std::mutex mutex;
    bool opened = false;
    void* handle = nullptr;
};

SystemLibrary& TheSystemLibrary() {
    static SystemLibrary library;
    return library;
}

const GLLookup& CurrentLookup() {
    return g_testLookup ? *g_testLookup : PlatformGLLookup();
}

void* SystemLibraryHandle(const GLLookup& lookup) {
    SystemLibrary& library = TheSystemLibrary();
    // Covers both the test and the open, so two threads cannot each open the library.
    std::lock_guard<std::mutex> lock(library.mutex);
    if (!library.opened) {
        library.handle = lookup.openSystemLibrary ? lookup.openSystemLibrary() : nullptr;
        library.opened = true;
    }
    return library.handle;
}

// Some drivers answer small integers or all bits set instead of null for names
// they do not export through the context lookup.
bool IsUsableAddress(void* address) {
    const auto bits = reinterpret_cast<std::intptr_t>(address);
    return !(bits == 0 || bits == 1 || bits == 2 || bits == 3 || bits == -1);
}

}  // namespace

void* GetGLProcAddress(const char* name) {
    const GLLookup& lookup = CurrentLookup();
    void* address = lookup.contextLookup ? lookup.contextLookup(name) : nullptr;
    if (IsUsableAddress(address)) return address;
    void* library = SystemLibraryHandle(lookup);
    if (!library || !lookup.systemSymbol) return nullptr;
    return lookup.systemSymbol(library, name);
}

int LoadGLFunctions() {
    if (g_loadStatus == 0) return 0;
    int missing = 0;
    for (const Entry& entry : kEntries) {
        void* address = GetGLProcAddress(entry.name);
        // Stored even when null, and the loop goes on, so one missing name does not keep the
        // others from loading.
        entry.store(address);
        if (!address) ++missing;
    }
    g_loadStatus = missing ? 1 : 0;
    return g_loadStatus;
}

bool EnsureGLFunctions() {
    // Failure is final here as well, until ResetGLLoaderForTesting clears the flag.
    if (g_attempted) return g_loaded;
    g_attempted = true;
    if (LoadGLFunctions() != 0) return false;
    g_loaded = true;
    return true;
}

int GLLoadStatus() { return g_loadStatus; }

int GLEntryPointCount() { return static_cast<int>(sizeof(kEntries) / sizeof(kEntries[0])); }

void SetGLLookupForTesting(const GLLookup* lookup) { g_testLookup = lookup; }

void ResetGLLoaderForTesting() {
    g_loadStatus = -1;
    g_attempted = false;
    g_loaded = false;
    for (const Entry& entry : kEntries) entry.store(nullptr);
    SystemLibrary& library = TheSystemLibrary();
    std::lock_guard<std::mutex> lock(library.mutex);
    library.opened = false;
    library.handle = nullptr;
}

}  // namespace fx
