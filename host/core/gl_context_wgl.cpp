// WGL back end of the host's context: a hidden window, a legacy context to
// reach wglCreateContextAttribsARB, then an OpenGL 4.1 core context.
#include <windows.h>

#include "host/core/gl_context.h"

namespace {

constexpr int kContextMajorVersion = 0x2091;
constexpr int kContextMinorVersion = 0x2092;
constexpr int kContextProfileMask = 0x9126;
constexpr int kContextCoreProfileBit = 0x0001;

using CreateContextAttribs = HGLRC(WINAPI*)(HDC, HGLRC, const int*);

// The static's initialiser runs on the first call only, so the window class is registered once
// however often Create runs. CS_OWNDC gives the window a private device context, which device_ can
// hold for as long as the GL context lives.
const char* WindowClass() {
    static const char* name = [] {
        WNDCLASSA wc{};
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "fxhost_gl";
        RegisterClassA(&wc);
        return "fxhost_gl";
    }();
    return name;
}

}  // namespace

bool HostGLContext::Create(std::string* error) {
    // Destroy tears down whatever the members hold at that point, which is why display_, device_
    // and context_ are each filled as soon as their handle exists.
    auto fail = [&](const char* why) {
        if (error) *error = why;
        Destroy();
        return false;
    };
    // A second Create would otherwise overwrite the old handles and leak them.
    Destroy();
    HWND window = CreateWindowExA(0, WindowClass(), "fxhost", WS_OVERLAPPEDWINDOW, 0, 0, 16, 16,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!window) return fail("cannot create the hidden window");
    display_ = window;
    HDC dc = GetDC(window);
    device_ = dc;

    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cAlphaBits = 8;
    pfd.cDepthBits = 24;
    const int format = ChoosePixelFormat(dc, &pfd);
    // The pixel format must be set before wglCreateContext, and Windows lets a window's format be
    // set only once.
    if (!format || !SetPixelFormat(dc, format, &pfd)) return fail("no OpenGL pixel format");

    HGLRC legacy = wglCreateContext(dc);
    if (!legacy || !wglMakeCurrent(dc, legacy)) return fail("cannot create a legacy WGL context");
    // wglGetProcAddress finds extension functions only while a context is current, hence the
    // legacy one.
    auto createAttribs =
        reinterpret_cast<CreateContextAttribs>(
        reinterpret_cast<void*>(wglGetProcAddress("wglCreateContextAttribsARB")));
    if (!createAttribs) {
        // Destroy knows nothing of this local handle, so it is deleted here before fail runs.
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(legacy);
        return fail("the driver lacks wglCreateContextAttribsARB");
    }
    const int attribs[] = {kContextMajorVersion, 4, kContextMinorVersion, 1, kContextProfileMask,
                           kContextCoreProfileBit, 0};
    HGLRC context = createAttribs(dc, nullptr, attribs);
    // The legacy context has done its work whether or not createAttribs succeeded, so it goes
    // before the result is tested.
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(legacy);
    if (!context) return fail("no OpenGL 4.1 core context could be created");
    context_ = context;
    if (!MakeCurrent()) return fail("the OpenGL context cannot be made current");
    return true;
}

bool HostGLContext::MakeCurrent() {
    return context_ && wglMakeCurrent(static_cast<HDC>(device_), static_cast<HGLRC>(context_));
}

void HostGLContext::ReleaseCurrent() { wglMakeCurrent(nullptr, nullptr); }

// Teardown runs in reverse of creation: context, device context, window. Each member is nulled, so
// a repeated call does nothing.
void HostGLContext::Destroy() {
    if (context_) {
        ReleaseCurrent();
        wglDeleteContext(static_cast<HGLRC>(context_));
        context_ = nullptr;
    }
    if (device_) ReleaseDC(static_cast<HWND>(display_), static_cast<HDC>(device_));
    device_ = nullptr;
    if (display_) DestroyWindow(static_cast<HWND>(display_));
    display_ = nullptr;
}
