// Pictures for the OBS tests, and the numbers they compare:
//   picture_tool performer OUT.png WIDTH HEIGHT
//     the built-in performer, still (time 0), straight alpha: the image source
//   picture_tool green-backed OUT.png WIDTH HEIGHT
//     the same performer in front of an unevenly lit green cloth, opaque: a
//     camera's picture before a key
//   picture_tool diff A B MASK.png X   (A and B: .png or .pam)
//     the mean absolute difference (0-255, over red, green and blue) between A
//     and B, both laid over black, in the MASK-sized region at column X: over
//     the pixels the mask's subject covers (alpha above half) and over all of it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/media/pam_io.h"
#include "host/media/performer.h"
#include "host/media/png_io.h"
#include "support/green_screen.h"

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "picture_tool: %s\n", message.c_str());
    return 2;
}

double OverBlack(const Image& image, int x, int y, int channel) {
    const std::uint8_t* p = image.Pixel(x, y);
    return static_cast<double>(p[channel]) * p[3] / 255.0;
}

// Frames cut from recordings come as PAM: no colour chunks for a PNG reader
// to apply on the way in.
bool ReadPicture(const std::string& path, Image& image, std::string* error) {
    const bool pam = path.size() > 4 && path.compare(path.size() - 4, 4, ".pam") == 0;
    return pam ? ReadPam(path, image, error) : ReadPng(path, image, error);
}

int Diff(const char* pathA, const char* pathB, const char* pathMask, int x0) {
    Image a, b, mask;
    std::string error;
    if (!ReadPicture(pathA, a, &error) || !ReadPicture(pathB, b, &error) ||
        !ReadPicture(pathMask, mask, &error))
        return Fail(error);
    if (a.width != b.width || a.height != b.height) return Fail("the pictures differ in size");
    if (x0 < 0 || x0 + mask.width > a.width || mask.height != a.height)
        return Fail("the mask does not fit the pictures at that column");
    double subject = 0.0, whole = 0.0;
    long subjectCount = 0, wholeCount = 0;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            double d = 0.0;
            for (int c = 0; c < 3; ++c)
                d += std::fabs(OverBlack(a, x0 + x, y, c) - OverBlack(b, x0 + x, y, c));
            whole += d;
            ++wholeCount;
            if (mask.Pixel(x, y)[3] > 128) {
                subject += d;
                ++subjectCount;
            }
        }
    if (!subjectCount) return Fail("the mask covers no subject");
    std::printf("subject=%.3f whole=%.3f\n", subject / (3.0 * subjectCount),
                whole / (3.0 * wholeCount));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "performer" && argc == 5) {
        Image performer = MakePerformer(std::atoi(argv[3]), std::atoi(argv[4]), 0.0);
        Unpremultiply(performer);
        std::string error;
        return WritePng(argv[2], performer, true, &error) ? 0 : Fail(error);
    }
    if (command == "green-backed" && argc == 5) {
        const Image filmed =
            InFrontOfCloth(MakePerformer(std::atoi(argv[3]), std::atoi(argv[4]), 0.0), kStudioGreen);
        std::string error;
        return WritePng(argv[2], filmed, true, &error) ? 0 : Fail(error);
    }
    if (command == "diff" && argc == 6) return Diff(argv[2], argv[3], argv[4], std::atoi(argv[5]));
    return Fail("usage: performer OUT.png W H | green-backed OUT.png W H | diff A.png B.png MASK.png X");
}
