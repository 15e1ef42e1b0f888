// Builds without libpng (the Windows host): pictures are written as .pam.
#include "host/media/png_io.h"

bool ReadPng(const std::string& path, Image&, std::string* error) {
    if (error) *error = "cannot read " + path + ": this build of fxhost reads no PNG files";
    return false;
}

bool WritePng(const std::string& path, const Image&, bool, std::string* error) {
    if (error) *error = "cannot write " + path + ": this build of fxhost writes .pam, not PNG";
    return false;
}
