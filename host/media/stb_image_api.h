#pragma once
// The parts of the stb image libraries fxhost uses: PNG decoding from memory
// and PNG encoding through a callback. Their code is compiled once, in
// stb_image_build.cpp.
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
