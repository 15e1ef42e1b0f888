// Compares two pictures (.png or .pam, each read by its own extension) channel
// by channel: prints the largest and mean difference and fails when the
// largest exceeds the tolerance.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/media/frame_input.h"
#include "host/media/pam_io.h"
#include "host/media/png_io.h"
#include "support/picture_difference.h"

namespace {

bool ReadPicture(const std::string& path, Image& image, std::string* error) {
    return EndsWithNoCase(path, ".png") ? ReadPng(path, image, error) : ReadPam(path, image, error);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: image_compare A B TOLERANCE (.png or .pam)\n");
        return 2;
    }
    Image a, b;
    std::string error;
    if (!ReadPicture(argv[1], a, &error) || !ReadPicture(argv[2], b, &error)) {
        std::printf("FAIL: %s\n", error.c_str());
        return 1;
    }
    if (a.width != b.width || a.height != b.height) {
        std::printf("FAIL: %s is %dx%d, %s is %dx%d\n", argv[1], a.width, a.height, argv[2],
                    b.width, b.height);
        return 1;
    }
    const PictureDifference d = ComparePictures(a, b);
    const int tolerance = std::atoi(argv[3]);
    std::printf("%s: %s vs %s: largest difference %d, mean %.4f\n",
                d.largest <= tolerance ? "PASS" : "FAIL", argv[1], argv[2], d.largest, d.mean);
    return d.largest <= tolerance ? 0 : 1;
}
