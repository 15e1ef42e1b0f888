#pragma once
// A counting layer between a plug-in and the GL driver (Linux): fxhost exports
// eglGetProcAddress and the OpenGL 1.1 functions itself, so a plug-in that
// looks GL up through the process or links the system GL library reaches
// these thunks first. Calls are counted only while a plug-in call is running.

#include <string>
#include <utility>
#include <vector>

namespace glcount {

// True when the layer is linked in and sits in front of the driver.
bool Active();

// Marks the span of one plug-in call; counts start at zero on Begin.
void BeginPluginCall();
void EndPluginCall();

// While set, the plug-in's GL calls are counted but never reach the driver:
// what is left of a frame call is the plug-in's own CPU work.
void SetSwallow(bool swallow);

// GL calls the plug-in made in the last span, in total and by name.
long long Calls();
// Every function called in the last span, with its count.
std::vector<std::pair<std::string, long long>> CallsByName();
// The name of one function the plug-in called in the last span, or null.
const char* AnyCalledName();

}  // namespace glcount
