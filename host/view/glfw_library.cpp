/*
 * Stands in for GLFW at link time: it defines the GLFW functions fxhost calls and forwards each to
 * the real library, opened at run time. One macro list is expanded three times, into the pointers
 * of GlfwFunctions, the lookups in Open and the forwarding definitions at the end, so the three
 * cannot disagree. A call passes through its forwarder to Loaded, which makes sure LoadGlfw has
 * succeeded, and then through the pointer in g_glfw. Loading is tried once per process, and its
 * result is kept.
 */
#include "host/view/glfw_library.h"

#include <GLFW/glfw3.h>

#include <cstdlib>
#include <iostream>

#include "host/platform/platform.h"

// Every GLFW function fxhost calls, with its parameters and the names that
// pass them on. A call to one that is missing here fails to link, so the list
// cannot fall behind the code that uses it.
#define FXHOST_GLFW_FUNCTIONS(X)                                                            \
    X(int, glfwInit, (void), ())                                                            \
    X(void, glfwTerminate, (void), ())                                                      \
    X(GLFWerrorfun, glfwSetErrorCallback, (GLFWerrorfun callback), (callback))              \
    X(void, glfwWindowHint, (int hint, int value), (hint, value))                           \
    X(GLFWwindow*, glfwCreateWindow,                                                        \
      (int width, int height, const char* title, GLFWmonitor* monitor, GLFWwindow* share), \
      (width, height, title, monitor, share))                                               \
    X(void, glfwDestroyWindow, (GLFWwindow * window), (window))                             \
    X(int, glfwWindowShouldClose, (GLFWwindow * window), (window))                          \
    X(int, glfwGetWindowAttrib, (GLFWwindow * window, int attrib), (window, attrib))        \
    X(void, glfwGetWindowSize, (GLFWwindow * window, int* width, int* height),              \
      (window, width, height))                                                              \
    X(void, glfwGetFramebufferSize, (GLFWwindow * window, int* width, int* height),         \
      (window, width, height))                                                              \
    X(void*, glfwGetWindowUserPointer, (GLFWwindow * window), (window))                     \
    X(void, glfwSetWindowUserPointer, (GLFWwindow * window, void* pointer), (window, pointer)) \
    X(void, glfwMakeContextCurrent, (GLFWwindow * window), (window))                        \
    X(GLFWglproc, glfwGetProcAddress, (const char* procname), (procname))                   \
    X(void, glfwSwapBuffers, (GLFWwindow * window), (window))                               \
    X(void, glfwSwapInterval, (int interval), (interval))                                   \
    X(void, glfwPollEvents, (void), ())                                                     \
    X(double, glfwGetTime, (void), ())                                                      \
    X(GLFWdropfun, glfwSetDropCallback, (GLFWwindow * window, GLFWdropfun callback),        \
      (window, callback))                                                                   \
    X(GLFWkeyfun, glfwSetKeyCallback, (GLFWwindow * window, GLFWkeyfun callback),           \
      (window, callback))                                                                   \
    X(GLFWcharfun, glfwSetCharCallback, (GLFWwindow * window, GLFWcharfun callback),        \
      (window, callback))                                                                   \
    X(GLFWmousebuttonfun, glfwSetMouseButtonCallback,                                       \
      (GLFWwindow * window, GLFWmousebuttonfun callback), (window, callback))               \
    X(GLFWscrollfun, glfwSetScrollCallback, (GLFWwindow * window, GLFWscrollfun callback),  \
      (window, callback))                                                                   \
    X(GLFWcursorenterfun, glfwSetCursorEnterCallback,                                       \
      (GLFWwindow * window, GLFWcursorenterfun callback), (window, callback))               \
    X(GLFWwindowfocusfun, glfwSetWindowFocusCallback,                                       \
      (GLFWwindow * window, GLFWwindowfocusfun callback), (window, callback))               \
    X(GLFWmonitorfun, glfwSetMonitorCallback, (GLFWmonitorfun callback), (callback))        \
    X(int, glfwGetInputMode, (GLFWwindow * window, int mode), (window, mode))               \
    X(void, glfwSetInputMode, (GLFWwindow * window, int mode, int value), (window, mode, value)) \
    X(int, glfwGetMouseButton, (GLFWwindow * window, int button), (window, button))         \
    X(void, glfwGetCursorPos, (GLFWwindow * window, double* xpos, double* ypos),            \
      (window, xpos, ypos))                                                                 \
    X(void, glfwSetCursorPos, (GLFWwindow * window, double xpos, double ypos),              \
      (window, xpos, ypos))                                                                 \
    X(GLFWcursor*, glfwCreateStandardCursor, (int shape), (shape))                          \
    X(void, glfwDestroyCursor, (GLFWcursor * cursor), (cursor))                             \
    X(void, glfwSetCursor, (GLFWwindow * window, GLFWcursor * cursor), (window, cursor))    \
    X(const char*, glfwGetClipboardString, (GLFWwindow * window), (window))                 \
    X(void, glfwSetClipboardString, (GLFWwindow * window, const char* string),              \
      (window, string))                                                                     \
    X(const float*, glfwGetJoystickAxes, (int jid, int* count), (jid, count))               \
    X(const unsigned char*, glfwGetJoystickButtons, (int jid, int* count), (jid, count))

namespace {

// Closes both of Open's messages, after a colon or a full stop, so it begins in lower case and has
// no full stop of its own.
constexpr const char* kInstallAdvice =
    "install GLFW 3.3 or later with your package manager (Debian, Ubuntu: sudo apt install "
    "libglfw3; Fedora: sudo dnf install glfw; Arch: sudo pacman -S glfw). The other fxhost "
    "commands do not need it";

// One pointer for each function in the list. The types come from the declarations in GLFW's
// header, so a pointer cannot drift from the signature that callers are compiled against.
struct GlfwFunctions {
// The :: makes the type refer to GLFW's global function, not to the member of the same name being
// declared. The entry for glfwGetTime becomes decltype(&::glfwGetTime) glfwGetTime = nullptr. The
// result, parameters and arguments go unused here; the forwarders need them.
#define FXHOST_GLFW_POINTER(result, name, parameters, arguments) decltype(&::name) name = nullptr;
    FXHOST_GLFW_FUNCTIONS(FXHOST_GLFW_POINTER)
#undef FXHOST_GLFW_POINTER
};

// Filled by Open and only read after that. If a lookup fails, the entries before it are set and
// the rest stay null, so LoadGlfw's result decides whether the table may be used, not a single
// pointer.
GlfwFunctions g_glfw;

// The library stays open for the life of the process: GLFW keeps callbacks
// and threads of its own that must not outlive its code.
bool Open(std::string* message) {
    const char* file = platform::GlfwLibraryName();
    std::string reason;
    void* library = platform::OpenLibrary(file, &reason);
    // Nothing has been looked up at this point, so g_glfw is still all null. The message carries
    // the platform's own reason along with the file name that was tried.
    if (!library) {
        *message = std::string("fxhost view needs the GLFW library (") + file +
                   "), which cannot be loaded: " + reason + ". " + kInstallAdvice;
        return false;
    }
// Expands to statements inside Open, so its return leaves Open at the first function that is
// missing. #name turns the entry into the string to look up: glfwInit is searched for as
// "glfwInit", and the same text goes into the message. An older GLFW that lacks a listed function
// is therefore refused at load, not at the first call to it.
#define FXHOST_GLFW_LOOKUP(result, name, parameters, arguments)                                \
    g_glfw.name = reinterpret_cast<decltype(&::name)>(platform::LibrarySymbol(library, #name)); \
    if (!g_glfw.name) {                                                                        \
        *message = std::string("the installed ") + file + " lacks " #name ": " +              \
                   kInstallAdvice;                                                             \
        return false;                                                                          \
    }
    FXHOST_GLFW_FUNCTIONS(FXHOST_GLFW_LOOKUP)
#undef FXHOST_GLFW_LOOKUP
    return true;
}

// The view checks LoadGlfw before its first GLFW call; this catches a call
// made before that check, which would otherwise jump through a null pointer.
const GlfwFunctions& Loaded() {
    // Runs on every forwarded call, but after the first one LoadGlfw only returns its stored
    // result. A forwarder has to return what GLFW would and has no way to report a failed load, so
    // the process ends here instead.
    std::string error;
    if (!LoadGlfw(&error)) {
        std::cerr << "fxhost: " << error << "\n";
        std::exit(1);
    }
    return g_glfw;
}

}  // namespace

bool LoadGlfw(std::string* error) {
    // Must come before loaded, whose initialiser writes to it. Being static, it keeps the reason,
    // so each later call after a failure gets the same message.
    static std::string message;
    // A function's static is initialised once, even when threads arrive together, so Open runs a
    // single time. Failure is remembered too: a GLFW installed while fxhost runs is not found
    // until it is started again.
    static const bool loaded = Open(&message);
    if (!loaded && error) *error = message;
    return loaded;
}

// The definitions the view and Dear ImGui link against, in place of the
// library's own: hidden inside fxhost, so GLFW's calls among its own
// functions still reach GLFW.
extern "C" {
// The entry for glfwGetTime becomes double glfwGetTime(void) { return Loaded().glfwGetTime(); }.
// The arguments must repeat the parameter names in order. Entries with a void result work as well,
// since C++ lets a void function return a void call.
#define FXHOST_GLFW_FORWARD(result, name, parameters, arguments) \
    result name parameters { return Loaded().name arguments; }
// These have C linkage, as GLFW's header declares them, so calls compiled against that header link
// to them. A function added to the list gets its pointer, lookup and forwarder together.
FXHOST_GLFW_FUNCTIONS(FXHOST_GLFW_FORWARD)
#undef FXHOST_GLFW_FORWARD
}
