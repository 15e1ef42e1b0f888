// The host's chroma key on the driver: the built-in performer filmed in front
// of an unevenly lit, noisy cloth, keyed back out, compared with the subject
// it started from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "host/core/chroma_key.h"
#include "host/core/gl_context.h"
#include "host/core/input_texture.h"
#include "host/media/performer.h"
#include "support/gl_test_environment.h"
#include "support/green_screen.h"
#include "support/texture_readback.h"

namespace {

using testgl::gl;
using testgl::ReadTexture;

constexpr int kWidth = 96, kHeight = 54;

// The filmed picture in an input texture, as the host uploads it for the key.
InputTexture Filmed(const Image& filmed) {
    InputTexture input;
    UploadPicture(gl(), filmed, input);
    return input;
}

// The subject's alpha is a (0 or 255) everywhere within two pixels: the
// cloth well clear of the subject, or the subject well inside its edge.
bool Clear(const Image& subject, int x, int y, int a) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const int px = std::clamp(x + dx, 0, subject.width - 1);
            const int py = std::clamp(y + dy, 0, subject.height - 1);
            if (subject.Pixel(px, py)[3] != a) return false;
        }
    return true;
}

struct KeyCase {
    const char* name;
    const std::uint8_t* cloth;
    const char* key;
    float similarity;
    bool clothGoes;  // false: the key is set too tight (or wrong) for this cloth
};
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

const KeyCase kCases[] = {
    {"GreenClothKeyedGreen", kStudioGreen, "green", 400.0f, true},
    // The performer's teal top lies about 0.40 from pure blue: a blue key at
    // 400 would thin it, as a real blue screen does teal clothes.
    {"BlueClothKeyedBlue", kStudioBlue, "blue", 280.0f, true},
    {"ClothsOwnColour", kStudioGreen, "#28aa46", 100.0f, true},
    {"CaseOfTheNameDoesNotMatter", kStudioGreen, "Green", 400.0f, true},
    {"GreenClothKeyedBlueStays", kStudioGreen, "blue", 280.0f, false},
    // The cloth lies 0.25 to 0.31 from pure green: 150 (0.15) plus the 80 of
    // smoothness stops short of it.
    {"SimilarityBelowTheClothKeepsIt", kStudioGreen, "green", 150.0f, false},
};

class ChromaKeyTest : public testgl::GLTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ChromaKeyTest, TakesOutTheClothAndKeepsTheSubject) {
    const KeyCase& c = GetParam();
    const Image subject = MakePerformer(kWidth, kHeight, 0.0);
    const Image filmed = InFrontOfCloth(subject, c.cloth);
    ChromaKey key;
    std::string error;
    ASSERT_TRUE(ParseKeyColor(c.key, key, &error)) << error;
    key.similarity = c.similarity;
    ChromaKeyPass pass;
    ASSERT_TRUE(pass.Create(key, HostGLContext::GetProc, gl(), &error)) << error;

    InputTexture source = Filmed(filmed);
    const Image keyed = ReadTexture(pass.Apply(source.texture, kWidth, kHeight), kWidth, kHeight);

    int clothMax = 0, clothMin = 255, subjectMin = 255, worstColour = 0, notPremultiplied = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* k = keyed.Pixel(x, y);
            for (int ch = 0; ch < 3; ++ch) notPremultiplied += k[ch] > k[3] + 1;
            if (Clear(subject, x, y, 0)) {
                clothMax = std::max<int>(clothMax, k[3]);
                clothMin = std::min<int>(clothMin, k[3]);
            } else if (Clear(subject, x, y, 255)) {
                subjectMin = std::min<int>(subjectMin, k[3]);
                for (int ch = 0; ch < 3; ++ch)
                    worstColour = std::max(worstColour, std::abs(k[ch] - subject.Pixel(x, y)[ch]));
            }
        }
    EXPECT_EQ(notPremultiplied, 0);
    if (c.clothGoes) {
        EXPECT_LE(clothMax, 2) << "the cloth must be taken out";
    } else {
        EXPECT_GE(clothMin, 250) << "the cloth must stay";
    }
    EXPECT_GE(subjectMin, 250) << "the subject must stay opaque";
    EXPECT_LE(worstColour, 2) << "the subject must keep its colours";

    Release(gl(), source);
    pass.Release();
}

INSTANTIATE_TEST_SUITE_P(Table, ChromaKeyTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class ChromaKeyEdge : public testgl::GLTest {};

// A wider smoothness gives a softer edge: more pixels between clear and opaque.
TEST_F(ChromaKeyEdge, SmoothnessWidensIt) {
    const Image filmed = InFrontOfCloth(MakePerformer(kWidth, kHeight, 0.0), kStudioGreen);
    InputTexture source = Filmed(filmed);
    std::vector<int> partial;
    for (float smoothness : {20.0f, 300.0f}) {
        ChromaKey key;
        key.smoothness = smoothness;
        ChromaKeyPass pass;
        std::string error;
        ASSERT_TRUE(pass.Create(key, HostGLContext::GetProc, gl(), &error)) << error;
        const Image keyed = ReadTexture(pass.Apply(source.texture, kWidth, kHeight), kWidth, kHeight);
        int count = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) count += keyed.Pixel(x, y)[3] > 5 && keyed.Pixel(x, y)[3] < 250;
        partial.push_back(count);
        pass.Release();
    }
    Release(gl(), source);
    EXPECT_GT(partial[1], partial[0] + 20) << partial[0] << " then " << partial[1];
}

TEST(ChromaKeyColour, NamesHexAndAutoOnly) {
    ChromaKey key;
    std::string error;
    EXPECT_TRUE(ParseKeyColor("#ff8000", key, &error));
    EXPECT_FLOAT_EQ(key.color[0], 1.0f);
    EXPECT_NEAR(key.color[1], 128.0f / 255.0f, 1e-6f);
    // auto leaves the colour for the picture to give.
    EXPECT_TRUE(ParseKeyColor("Auto", key, &error));
    EXPECT_TRUE(IsAutoKey("Auto"));
    EXPECT_FLOAT_EQ(key.color[0], 1.0f);
    for (const char* bad : {"purple", "#12345", "#1234567", "ff8000", "#gg0000", "", "automatic"}) {
        EXPECT_FALSE(ParseKeyColor(bad, key, &error)) << bad;
        EXPECT_FALSE(IsAutoKey(bad)) << bad;
        EXPECT_NE(error.find("green, blue, auto or a colour as #rrggbb"), std::string::npos) << error;
    }
}

}  // namespace
