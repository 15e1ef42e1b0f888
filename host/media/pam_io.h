#pragma once
// Netpbm PAM files (RGB_ALPHA, 8 bits): an uncompressed format any platform
// writes without a library, used where PNG support is not built in.
#include <string>

#include "host/core/image.h"

bool WritePam(const std::string& path, const Image& image, std::string* error);
bool ReadPam(const std::string& path, Image& image, std::string* error);
