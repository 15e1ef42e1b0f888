/*
 * Owns the GLFW library's start and end together with one window and its GL context. Open must
 * succeed before the other window calls, since they hand window_ straight to GLFW. GLFW calls
 * OnDrop and OnKey from within Poll; they find the object through the window's user pointer and
 * fill two lists, which the frame loop empties with TakeDrops and TakeKeys.
 */
#include "host/view/view_window.h"

#include <GLFW/glfw3.h>

#include <cstdlib>

namespace {

// GLFW reports why a call failed only through its callback, so the text is copied here for Open to
// put in its message.
std::string g_lastGlfwError;

void OnGlfwError(int, const char* description) { g_lastGlfwError = description ? description : ""; }

}  // namespace

std::string MissingDisplayReason() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // Either variable is enough, and one that is set but empty counts as unset.
    if ((display && *display) || (wayland && *wayland)) return "";
    return "no display: the DISPLAY environment variable is not set. fxhost view needs a "
           "desktop session or a virtual X server, e.g. xvfb-run -a fxhost view (Xvfb)";
}

bool ViewWindow::Open(int width, int height, const std::string& title, std::string* error) {
    const std::string missing = MissingDisplayReason();
    if (!missing.empty()) {
        if (error) *error = missing;
        return false;
    }
    // GLFW allows this before glfwInit, and it has to come first for a failed init to leave its
    // reason.
    glfwSetErrorCallback(OnGlfwError);
    if (!glfwInit()) {
        const char* display = std::getenv("DISPLAY");
        if (error)
            *error = "cannot open the display DISPLAY=\"" + std::string(display ? display : "") +
                     "\" (" + g_lastGlfwError +
                     "); is an X server running there? Without a desktop, use Xvfb "
                     "(xvfb-run -a fxhost view)";
        return false;
    }
    // From here on Close must end GLFW, even if no window comes of it.
    initialised_ = true;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    // macOS gives a core context only with this hint.
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    window_ = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
    if (!window_) {
        // The message is built before Close, whose GLFW calls could report errors of their own and
        // replace the text.
        if (error) *error = "cannot open an OpenGL 4.1 core window: " + g_lastGlfwError;
        Close();
        return false;
    }
    glfwMakeContextCurrent(window_);
    // Set before any events are polled, as both handlers look the object up here.
    glfwSetWindowUserPointer(window_, this);
    glfwSetDropCallback(window_, OnDrop);
    // Installed before the panel's own handlers, which chain to it.
    glfwSetKeyCallback(window_, OnKey);
    // Applies to the current context, so it must follow glfwMakeContextCurrent.
    glfwSwapInterval(1);
    return true;
}

// The window goes before the library that made it. Clearing both members makes a second call do
// nothing, so the destructor may follow an explicit Close.
void ViewWindow::Close() {
    if (window_) glfwDestroyWindow(window_);
    window_ = nullptr;
    if (initialised_) glfwTerminate();
    initialised_ = false;
}

bool ViewWindow::ShouldClose() const { return glfwWindowShouldClose(window_) != 0; }

int ViewWindow::framebufferWidth() const {
    int w = 0, h = 0;
    glfwGetFramebufferSize(window_, &w, &h);
    return w;
}

int ViewWindow::framebufferHeight() const {
    int w = 0, h = 0;
    glfwGetFramebufferSize(window_, &w, &h);
    return h;
}

void ViewWindow::Swap() { glfwSwapBuffers(window_); }

void ViewWindow::SetVsync(bool on) { glfwSwapInterval(on ? 1 : 0); }

void ViewWindow::Poll() { glfwPollEvents(); }

std::vector<std::string> ViewWindow::TakeDrops() {
    std::vector<std::string> taken;
    // Swapping with an empty list hands over the gathered entries and clears the member in one
    // step.
    taken.swap(drops_);
    return taken;
}

std::vector<int> ViewWindow::TakeKeys() {
    std::vector<int> taken;
    taken.swap(keys_);
    return taken;
}

void* ViewWindow::GetProc(const char* name) {
    return reinterpret_cast<void*>(glfwGetProcAddress(name));
}

void ViewWindow::OnDrop(GLFWwindow* window, int count, const char** paths) {
    auto* self = static_cast<ViewWindow*>(glfwGetWindowUserPointer(window));
    // GLFW's path strings last only for this call, so each is copied into a std::string.
    for (int i = 0; self && i < count; ++i) self->drops_.push_back(paths[i]);
}

void ViewWindow::OnKey(GLFWwindow* window, int key, int, int action, int) {
    auto* self = static_cast<ViewWindow*>(glfwGetWindowUserPointer(window));
    // Key repeats and releases are dropped, so a held key counts once.
    if (self && action == GLFW_PRESS) self->keys_.push_back(key);
}
