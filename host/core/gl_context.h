#pragma once
// A headless OpenGL 4.1 core context for a host: EGL on Linux (Mesa's
// surfaceless platform, or a GPU device when there is one), WGL on Windows (a
// hidden window). It has no default framebuffer to draw into: hosts render
// into their own framebuffer objects.
#include <string>

class HostGLContext {
public:
    HostGLContext() = default;
    HostGLContext(const HostGLContext&) = delete;
    HostGLContext& operator=(const HostGLContext&) = delete;
    ~HostGLContext() { Destroy(); }

    // Creates the context and makes it current; false with a reason on failure.
    bool Create(std::string* error);
    bool MakeCurrent();
    // Makes no context current on this thread (the context stays alive).
    void ReleaseCurrent();
    void Destroy();

    // Any GL function of the context by name, OpenGL 1.1 ones included.
    static void* GetProc(const char* name);

    // The renderer string, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
    std::string Renderer() const;

private:
    void* display_ = nullptr;  // EGLDisplay, or the hidden window (HWND)
    [[maybe_unused]] void* device_ = nullptr;  // the window's device context (HDC) on Windows
    void* context_ = nullptr;  // EGLContext or HGLRC
};
