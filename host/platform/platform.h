#pragma once
// What the host tools (fxhost, the tests) and the OBS filter ask of the system
// they run on, behind one interface: platform_linux.cpp and
// platform_windows.cpp each answer it for their system, and cmake builds the
// one that matches. Nothing else in host/ or obs/ asks the system these
// questions; this library links no window-system library, so a host living
// inside another program (OBS) can use it.
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// --- OpenGL ---

// Any GL function of the context current on this thread, OpenGL 1.1 ones
// included; null when unknown. It is the plug-in's own lookup
// (fx::GetGLProcAddress over fx::PlatformGLLookup: the context's lookup, then
// the system GL library), built from the same gl/ sources, so a host finds
// the functions exactly where the effect it runs does.
void* GLProcAddress(const char* name);

// Makes the window-system libraries that the process loaded privately (OBS
// does, with its GL back end) visible process-wide, as in a program that
// links them, so that an effect finds the current context and its entry
// points there. Loads nothing new.
void ShareWindowSystemLibraries();

// --- Where this program is ---

// The running executable; empty when the system cannot say.
std::filesystem::path ExecutablePath();

// The folder holding the running executable, where what ships beside it (the
// plug-in, the presets folder) is found; empty when the system cannot say.
inline std::filesystem::path ExecutableFolder() { return ExecutablePath().parent_path(); }

// The file of the library (or executable) that holds address, a function of
// its own: how a module loaded by another program finds its folder. Empty
// when the system cannot say.
std::filesystem::path ModulePath(const void* address);

// --- Libraries ---

// The plug-in's file name on this system: Qimlab_Silkrun.so, Qimlab_Silkrun.dll.
const char* PluginFileName();

// In a developer's build tree, the plug-in that build made (to fall back to
// when none lies beside the program); null in a release, which names no
// build folder.
const char* BuildTreePluginPath();

// The pattern an effect library's file matches, for a file chooser: "*.so".
const char* LibraryFilePattern();

// The GLFW 3 library `fxhost view` opens: libglfw.so.3.
const char* GlfwLibraryName();

// Opens a library by path (or, for a bare name, the system's search) and
// resolves it now; null with the system's reason on failure. Under
// AddressSanitizer the code stays mapped after CloseLibrary, so that leak
// reports can still name it.
void* OpenLibrary(const std::string& path, std::string* error);
void* LibrarySymbol(void* library, const char* name);
void CloseLibrary(void* library);

// --- Audio ---

// One way for the ffmpeg program to read the default capture device:
// `ffmpeg -f format -i device`.
struct CaptureInput {
    const char* format;  // ffmpeg's input format, e.g. "pulse"
    const char* device;  // its input, e.g. "default"
    const char* system;  // the sound system, for messages, e.g. "PulseAudio"
};

// The capture inputs to try, best first; none where ffmpeg has no default
// capture device to open.
std::vector<CaptureInput> CaptureInputs();

}  // namespace platform
