#include "host/media/png_io.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "host/media/atomic_file.h"

bool ReadPng(const std::string& path, Image& image, std::string* error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        if (error) *error = "cannot read PNG " + path + ": " + png.message;
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    image.Resize(static_cast<int>(png.width), static_cast<int>(png.height));
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        if (error) *error = "cannot decode PNG " + path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

bool WritePng(const std::string& path, const Image& image, bool withAlpha, std::string* error) {
    AtomicFile file(path);
    if (!file.Open(error)) return false;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgb;
    const void* pixels = image.rgba.data();
    if (!withAlpha) {
        png.format = PNG_FORMAT_RGB;
        rgb.reserve(image.rgba.size() / 4 * 3);
        for (std::size_t i = 0; i < image.rgba.size(); i += 4)
            rgb.insert(rgb.end(), &image.rgba[i], &image.rgba[i] + 3);
        pixels = rgb.data();
    }
    if (!png_image_write_to_stdio(&png, file.stream(), 0, pixels, 0, nullptr)) {
        if (error) *error = "cannot write PNG " + path + ": " + png.message;
        return false;
    }
    return file.Commit(error);
}
