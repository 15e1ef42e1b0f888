#pragma once
// A headless OpenGL 4.1 core context through EGL (Mesa's surfaceless platform,
// or a GPU device when there is one). It has no default framebuffer: hosts
// render into their own framebuffer objects.
#include <string>

class EglContext {
public:
    EglContext() = default;
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;
    ~EglContext() { Destroy(); }

    // Creates the context and makes it current; false with a reason on failure.
    bool Create(std::string* error);
    bool MakeCurrent();
    // Makes no context current on this thread (the context stays alive).
    void ReleaseCurrent();
    void Destroy();

    // The renderer string, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
    std::string Renderer() const;

private:
    void* display_ = nullptr;
    void* context_ = nullptr;
};
