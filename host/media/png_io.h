#pragma once
// PNG files through the stb image libraries: the same code in the Linux and
// the Windows builds.
#include <string>

#include "host/core/image.h"

// Reads any PNG as straight-alpha RGBA8.
bool ReadPng(const std::string& path, Image& image, std::string* error);
// Writes RGBA (or RGB when withAlpha is false) to a temporary name and renames
// it into place, so a failed write leaves nothing half-written behind.
bool WritePng(const std::string& path, const Image& image, bool withAlpha, std::string* error);
