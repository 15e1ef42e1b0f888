/*
 * Stores pictures as a short PAM text header followed directly by the raw RGBA bytes. WritePam
 * works through AtomicFile, so a failed write returns without Commit and does not rename over the
 * destination.
 */
#include "host/media/pam_io.h"

#include <cstdio>
#include <cstring>

#include "host/media/atomic_file.h"

bool WritePam(const std::string& path, const Image& image, std::string* error) {
    AtomicFile file(path);
    if (!file.Open(error)) return false;
    std::fprintf(file.stream(),
                 "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
                 image.width, image.height);
    if (std::fwrite(image.rgba.data(), 1, image.rgba.size(), file.stream()) != image.rgba.size()) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return file.Commit(error);
}

bool ReadPam(const std::string& path, Image& image, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    int width = 0, height = 0, depth = 0, maxval = 0;
    char line[128];
    bool header = std::fgets(line, sizeof line, f) && std::strncmp(line, "P7", 2) == 0;
    // Header fields may come in any order: each sscanf sets its variable on its own keyword and
    // leaves it alone otherwise. Stopping right after ENDHDR leaves the stream at the first pixel
    // byte.
    while (header && std::fgets(line, sizeof line, f) && std::strncmp(line, "ENDHDR", 6) != 0) {
        std::sscanf(line, "WIDTH %d", &width);
        std::sscanf(line, "HEIGHT %d", &height);
        std::sscanf(line, "DEPTH %d", &depth);
        std::sscanf(line, "MAXVAL %d", &maxval);
    }
    const bool ok = header && width > 0 && height > 0 && depth == 4 && maxval == 255;
    if (ok) image.Resize(width, height);
    // Reads nothing unless the header was accepted; a file with too few pixel bytes fails as well.
    const bool read = ok && std::fread(image.rgba.data(), 1, image.rgba.size(), f) == image.rgba.size();
    std::fclose(f);
    if (!read && error) *error = path + " is not an 8-bit RGB_ALPHA PAM file";
    return read;
}
