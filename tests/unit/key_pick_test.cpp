// --key auto reads the backdrop from the picture's border: what it picks must
// be the cloth's, whatever else reaches the border, and wide enough for the
// cloth but not for the subject.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "host/core/key_pick.h"
#include "support/green_screen.h"

namespace {

constexpr int kWidth = 160, kHeight = 90;

// A red-jumpered subject whose lower rows reach the bottom edge (a camera
// framing head and shoulders), in front of cloth.
Image Framed(const std::uint8_t cloth[3], int subjectRows) {
    Image subject;
    subject.Resize(kWidth, kHeight);
    for (int y = kHeight - subjectRows; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = subject.Pixel(x, y);
            p[0] = 170;
            p[1] = 40;
            p[2] = 30;
            p[3] = 255;
        }
    return InFrontOfCloth(subject, cloth);
}

// The picture fitted into a taller output: transparent bars above and below.
Image WithBars(const Image& picture, int rows) {
    Image out;
    out.Resize(picture.width, picture.height + 2 * rows);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            for (int c = 0; c < 4; ++c) out.Pixel(x, y + rows)[c] = picture.Pixel(x, y)[c];
    return out;
}

double ChromaDistance(const float a[3], const float b[3]) {
    float ca[2], cb[2];
    KeyChroma(a, ca);
    KeyChroma(b, cb);
    return std::hypot(ca[0] - cb[0], ca[1] - cb[1]) * 1000.0;
}

TEST(KeyPick, FindsTheClothWhateverElseReachesTheBorder) {
    const float jumper[3] = {170 / 255.0f, 40 / 255.0f, 30 / 255.0f};
    const struct {
        const char* name;
        const std::uint8_t* cloth;
        int subjectRows;  // the whole bottom edge and that far up both sides
        int barRows;
    } cases[] = {
        {"green cloth alone", kStudioGreen, 0, 0},
        {"blue cloth alone", kStudioBlue, 0, 0},
        {"subject along the bottom", kStudioGreen, 20, 0},
        {"subject along the bottom, blue", kStudioBlue, 20, 0},
        {"letterboxed", kStudioGreen, 20, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChromaKey alone, picked;
        std::string error;
        ASSERT_TRUE(PickKeyFromBorder(Framed(c.cloth, 0), alone, false, &error)) << error;
        ASSERT_TRUE(PickKeyFromBorder(WithBars(Framed(c.cloth, c.subjectRows), c.barRows), picked,
                                      false, &error))
            << error;
        // The subject and the bars move the pick little from the cloth's own...
        EXPECT_LT(ChromaDistance(picked.color, alone.color), 15.0);
        EXPECT_LT(picked.similarity, 2.0f * alone.similarity);
        // ...and the key the pick makes stops, soft edge and all, short of the subject.
        EXPECT_GT(ChromaDistance(picked.color, jumper), picked.similarity + picked.smoothness);
        // A key that close to grey would take out skin, hair and dark clothes.
        const float grey[3] = {0.5f, 0.5f, 0.5f};
        EXPECT_GT(ChromaDistance(picked.color, grey), picked.similarity + picked.smoothness);
    }
}

TEST(KeyPick, AGivenSimilarityIsKeptAndAPictureWithoutBackdropRefused) {
    ChromaKey key;
    key.similarity = 321.0f;
    std::string error;
    ASSERT_TRUE(PickKeyFromBorder(Framed(kStudioBlue, 0), key, true, &error)) << error;
    EXPECT_EQ(key.similarity, 321.0f);
    EXPECT_GT(key.color[2], key.color[1]) << "blue cloth, blue key";

    // Nothing opaque at all, and a subject keyed already: a disc on clear.
    Image nothing, keyed;
    nothing.Resize(kWidth, kHeight);
    keyed.Resize(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (std::hypot(x - kWidth / 2, y - kHeight / 2) < kHeight / 2) keyed.Pixel(x, y)[3] = 255;
    const struct {
        const Image* picture;
        const char* says;
    } refused[] = {{&nothing, "no opaque picture"}, {&keyed, "keyed already"}};
    for (const auto& r : refused) {
        EXPECT_FALSE(PickKeyFromBorder(*r.picture, key, false, &error)) << r.says;
        EXPECT_NE(error.find(r.says), std::string::npos) << error;
    }
}

TEST(KeyPick, TextNamesTheColourAndSimilarityAsTheOptionsTakeThem) {
    ChromaKey key;
    key.color[0] = 40 / 255.0f;
    key.color[1] = 170 / 255.0f;
    key.color[2] = 70 / 255.0f;
    key.similarity = 62.4f;
    EXPECT_EQ(KeyText(key), "#28aa46 at similarity 62");
}

}  // namespace
