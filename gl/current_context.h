#pragma once
// The GL context current on this thread, as the platform reports it (WGL on
// Windows; EGL, then GLX, then CGL elsewhere): a key for what may be shared
// between users of one context and must never cross to another. Null when no
// context is current or the platform cannot say.
namespace fx {

const void* CurrentContext();

}  // namespace fx
