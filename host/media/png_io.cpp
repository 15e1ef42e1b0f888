/*
 * Moves pictures between PNG files and Image buffers, with stb working only on memory and
 * callbacks while the code here does the file access. Reading loads the whole file, decodes it to
 * four channels and copies the result into the caller's image. Writing encodes into an
 * AtomicFile's stream and commits only after the encoder and the sink have both succeeded. The
 * error pointer may be null in either direction.
 */
#include "host/media/png_io.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "host/media/atomic_file.h"
#include "host/media/stb_image_api.h"

namespace {

// stb's write callback: remembers a short write instead of losing it.
struct PngSink {
    std::FILE* stream;
    bool failed = false;
};

void WriteToSink(void* context, void* data, int size) {
    // The callback returns nothing to stb, so the flag is the one way a short write can reach
    // WritePng.
    auto* sink = static_cast<PngSink*>(context);
    if (size > 0 && std::fwrite(data, 1, static_cast<std::size_t>(size), sink->stream) !=
                        static_cast<std::size_t>(size))
        sink->failed = true;
}

}  // namespace

bool ReadPng(const std::string& path, Image& image, std::string* error) {
    // Read through the C++ library rather than stb's fopen, so the same path
    // rules apply as for every other file fxhost opens.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error) *error = "cannot read PNG " + path + ": the file cannot be opened";
        return false;
    }
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file),
                                           std::istreambuf_iterator<char>()};
    // stb takes the length as an int, so a larger file must be refused before the cast below.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        if (error) *error = "cannot read PNG " + path + ": the file is too large";
        return false;
    }
    int width = 0, height = 0, channels = 0;
    // The final 4 makes stb expand grey, palette or RGB pictures to RGBA; channels receives the
    // file's own count and is not used.
    unsigned char* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()),
                                                  &width, &height, &channels, 4);
    if (!pixels) {
        if (error) *error = "cannot read PNG " + path + ": " + stbi_failure_reason();
        return false;
    }
    // The image is touched only after decoding succeeded, so a failed read leaves the caller's
    // picture as it was. The copy relies on Resize leaving width × height × 4 bytes.
    image.Resize(width, height);
    std::copy(pixels, pixels + image.rgba.size(), image.rgba.begin());
    stbi_image_free(pixels);
    return true;
}

bool WritePng(const std::string& path, const Image& image, bool withAlpha, std::string* error) {
    AtomicFile file(path);
    if (!file.Open(error)) return false;
    std::vector<std::uint8_t> rgb;
    const std::uint8_t* pixels = image.rgba.data();
    int channels = 4;
    if (!withAlpha) {
        channels = 3;
        // Alpha is dropped without blending, so colours stay as stored: 8 bytes of RGBA (two
        // pixels) become 6 of RGB.
        rgb.reserve(image.rgba.size() / 4 * 3);
        for (std::size_t i = 0; i < image.rgba.size(); i += 4)
            rgb.insert(rgb.end(), &image.rgba[i], &image.rgba[i] + 3);
        pixels = rgb.data();
    }
    PngSink sink{file.stream()};
    // Rows are tightly packed, hence a stride of width × channels. The sink must be checked as
    // well, since stb can report success after a short write.
    if (!stbi_write_png_to_func(WriteToSink, &sink, image.width, image.height, channels, pixels,
                                image.width * channels) ||
        sink.failed) {
        if (error) *error = "cannot write PNG " + path;
        return false;
    }
    return file.Commit(error);
}
