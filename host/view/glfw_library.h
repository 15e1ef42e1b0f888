#pragma once
// GLFW is opened when the view starts, not when fxhost does: the headless
// commands run on machines that have no GLFW installed. Every GLFW function
// the view and Dear ImGui's GLFW back end call goes through the table in
// glfw_library.cpp.
#include <string>

// Opens libglfw.so.3 and looks up the view's functions, once. False with a
// message naming the package to install when the library or a function is missing.
bool LoadGlfw(std::string* error);
