#pragma once
// The view's window: GLFW with an OpenGL 4.1 core context, the files dropped
// on it and the keys pressed, gathered for the frame loop.
#include <string>
#include <vector>

struct GLFWwindow;

class ViewWindow {
public:
    ViewWindow() = default;
    ViewWindow(const ViewWindow&) = delete;
    ViewWindow& operator=(const ViewWindow&) = delete;
    ~ViewWindow() { Close(); }

    // Opens the window and makes its context current; false with a message
    // that says what is missing (no DISPLAY, no display server, no GL 4.1).
    bool Open(int width, int height, const std::string& title, std::string* error);
    void Close();

    GLFWwindow* handle() const { return window_; }
    bool ShouldClose() const;
    // Sizes of the drawable area in pixels.
    int framebufferWidth() const;
    int framebufferHeight() const;
    // Shows the frame; without vsync when a script drives the view, so tests run at full speed.
    void Swap();
    void SetVsync(bool on);
    // Handles window events (and fills drops and keys).
    void Poll();

    // Taken (and cleared) by the frame loop.
    std::vector<std::string> TakeDrops();
    std::vector<int> TakeKeys();

    // Any GL function of the window's context by name.
    static void* GetProc(const char* name);

private:
    static void OnDrop(GLFWwindow* window, int count, const char** paths);
    static void OnKey(GLFWwindow* window, int key, int scancode, int action, int mods);

    GLFWwindow* window_ = nullptr;
    bool initialised_ = false;
    std::vector<std::string> drops_;
    std::vector<int> keys_;
};

// Why no window can be opened here, before trying: a message naming DISPLAY
// and Xvfb when the variable is unset, empty otherwise.
std::string MissingDisplayReason();
