#pragma once
// The built-in keyed performer: head, neck and shoulders with soft edges and a
// face-like colouring, transparent around them, premultiplied, gently swaying.
#include "host/core/image.h"

// Draws the performer at time t (seconds) into a width × height picture.
Image MakePerformer(int width, int height, double t);
