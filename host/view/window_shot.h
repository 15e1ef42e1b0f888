#pragma once
// The whole view window as drawn, written as an opaque PNG: the README's
// picture and the tests' look at the panel.
#include <string>

#include "host/core/host_gl.h"

// Reads the back buffer (before it is shown) of a width × height window.
bool WriteWindowShot(const hostgl::Api& gl, int width, int height, const std::string& path,
                     std::string* error);
