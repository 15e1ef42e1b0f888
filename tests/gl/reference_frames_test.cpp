// The look, held as pictures: a table of cases (tests/reference/cases.json)
// that together switch on every stage and branch a user can reach, each
// rendered through plugMain with a fixed frame step and compared with its PNG
// in tests/reference. A failing
// case leaves its expected, actual and difference pictures beside the build.
// With SILKRUN_UPDATE_REFERENCES=1 the cases rewrite the references whose
// picture changed instead (scripts/update_references.sh).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "gl/render_target.h"
#include "gl/texture.h"
#include "host/core/image.h"
#include "host/media/performer.h"
#include "host/media/png_io.h"
#include "support/ffgl_host.h"
#include "support/fixed_frame_step.h"
#include "support/gl_test_environment.h"
#include "support/gpu_image.h"
#include "support/picture_difference.h"

namespace {

constexpr int kW = 128;
constexpr int kH = 72;
// The longest frame step the clock takes: the animation gets going in few frames.
constexpr const char* kFrameStep = "0.1";
constexpr double kFrameSeconds = 0.1;
constexpr int kFrames = 10;

// What the same driver draws differently on another x86-64 processor:
// llvmpipe generates its code for the processor's vector units, and without
// AVX a few pixels round to the neighbouring level (docs/testing.md has the
// measurement). Anything beyond this is a change of the picture.
constexpr int kLargestSpread = 1;
constexpr int kPixelsSpread = 8;

struct ReferenceCase {
    std::string name;
    std::vector<std::pair<std::string, float>> settings;  // by parameter name, options by index
    int frames = kFrames;
    float bpm = 0.0f;  // above 0: the host sends its tempo and bar phase every frame
};

std::ostream& operator<<(std::ostream& os, const ReferenceCase& c) { return os << c.name; }

// The cases, in tests/reference/cases.json: the web page's test renders the
// same ones, and says there how close the browser comes.
std::vector<ReferenceCase> LoadCases() {
    std::vector<ReferenceCase> cases;
    std::ifstream file(std::string(SILKRUN_REFERENCE_DIR) + "/cases.json");
    const nlohmann::ordered_json table = nlohmann::ordered_json::parse(file, nullptr, false);
    if (table.is_discarded()) return cases;
    for (const auto& row : table["cases"]) {
        ReferenceCase c;
        c.name = row["name"].get<std::string>();
        for (const auto& [name, value] : row["settings"].items())
            c.settings.emplace_back(name, value.get<float>());
        c.frames = row.value("frames", kFrames);
        c.bpm = row.value("bpm", 0.0f);
        cases.push_back(std::move(c));
    }
    return cases;
}

const std::vector<ReferenceCase>& Cases() {
    static const std::vector<ReferenceCase> cases = LoadCases();
    return cases;
}

bool Updating() {
    const char* flag = std::getenv("SILKRUN_UPDATE_REFERENCES");
    return flag && std::string(flag) == "1";
}

std::string ReferencePath(const ReferenceCase& c) {
    return std::string(SILKRUN_REFERENCE_DIR) + "/" + c.name + ".png";
}

// Where a person looks: one folder per case beside the build.
std::string OutputFolder(const ReferenceCase& c) {
    const std::string folder = std::string(REFERENCE_OUTPUT_DIR) + "/" + c.name;
    std::filesystem::create_directories(folder);
    return folder;
}

void Write(const std::string& path, const Image& image, bool withAlpha) {
    std::string error;
    EXPECT_TRUE(WritePng(path, image, withAlpha, &error)) << path << ": " << error;
}

class ReferenceFrames : public testgl::GLTest,
                        public ::testing::WithParamInterface<ReferenceCase> {
protected:
    // The case's frames through plugMain into an 8-bit host framebuffer; the
    // last frame read back as the host's premultiplied bytes, rows top to bottom.
    Image Render(const ReferenceCase& c) {
        Image frame;
        const Image input = MakePerformer(kW, kH, 0.0);
        std::vector<std::uint8_t> rows(input.rgba.size());
        const std::size_t stride = static_cast<std::size_t>(kW) * 4;
        for (int y = 0; y < kH; ++y)  // GL's rows run upward
            std::copy_n(&input.rgba[static_cast<std::size_t>(kH - 1 - y) * stride], stride,
                        &rows[static_cast<std::size_t>(y) * stride]);
        fx::Texture texture;
        EXPECT_TRUE(texture.Create(kW, kH, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE, rows.data(),
                                   GL_RGBA, GL_UNSIGNED_BYTE));
        fx::RenderTarget output;
        EXPECT_TRUE(output.Create(kW, kH, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE));

        FFInstanceID instance = ffhost::Instantiate(kW, kH);
        EXPECT_NE(instance, nullptr);
        if (instance) {
            for (const auto& [name, value] : c.settings) {
                const int index = ffhost::ParamIndex(name);
                EXPECT_GE(index, 0) << name;
                EXPECT_EQ(ffhost::SetParam(instance, static_cast<FFUInt32>(index), value),
                          FF_SUCCESS)
                    << name;
            }
            for (int i = 0; i < c.frames; ++i) {
                if (c.bpm > 0.0f) {
                    const double beats = (i + 1) * kFrameSeconds * c.bpm / 60.0;
                    const double bars = beats / 4.0;
                    ffhost::Beat(instance, c.bpm, static_cast<float>(bars - std::floor(bars)));
                }
                EXPECT_EQ(ffhost::Frame(instance, texture.id, kW, kH, output.fbo), FF_SUCCESS);
            }
            const testgl::FloatImage read = testgl::ReadTarget(output);
            frame.Resize(kW, kH);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    for (int ch = 0; ch < 4; ++ch)
                        frame.Pixel(x, kH - 1 - y)[ch] = static_cast<std::uint8_t>(
                            std::lround(read.at(x, y)[static_cast<std::size_t>(ch)] * 255.0f));
            EXPECT_EQ(ffhost::Deinstantiate(instance), FF_SUCCESS);
        }
        output.Release();
        texture.Release();
        return frame;
    }
};

TEST_P(ReferenceFrames, MatchTheLook) {
    const ReferenceCase& c = GetParam();
    // The references are llvmpipe's pictures; a hardware driver rounds its own way.
    const auto* renderer = reinterpret_cast<const char*>(testgl::gl().GetString(hostgl::RENDERER));
    if (!renderer || !std::strstr(renderer, "llvmpipe"))
        GTEST_SKIP() << "the references are drawn by llvmpipe, this is "
                     << (renderer ? renderer : "an unknown renderer");
    testgl::FixedFrameStep step(kFrameStep);
    const Image actual = Render(c);
    ASSERT_EQ(actual.width, kW);

    Image expected;
    std::string error;
    const bool known = ReadPng(ReferencePath(c), expected, &error);
    const bool sameSize = known && expected.width == kW && expected.height == kH;
    const PictureDifference d = sameSize ? ComparePictures(actual, expected) : PictureDifference{};
    const bool within = sameSize && d.largest <= kLargestSpread && d.pixels <= kPixelsSpread;

    if (Updating()) {
        if (within) return;
        // The reference becomes this picture; the sheet shows old | new | difference.
        Write(ReferencePath(c), actual, true);
        const std::string sheet = OutputFolder(c) + "/update.png";
        if (sameSize)
            Write(sheet, SideBySide({expected, actual, DifferencePicture(expected, actual)}), false);
        else
            Write(sheet, SideBySide({actual}), false);
        std::printf("updated %s: %s\n", c.name.c_str(),
                    sameSize ? ("largest difference " + std::to_string(d.largest) + ", " +
                                std::to_string(d.pixels) + " pixels differ")
                                   .c_str()
                             : "new reference");
        return;
    }

    ASSERT_TRUE(known) << c.name << ": no reference (" << error
                       << "); scripts/update_references.sh makes one";
    ASSERT_TRUE(sameSize) << c.name << ": the reference is " << expected.width << "x"
                          << expected.height;
    if (within) return;
    const std::string folder = OutputFolder(c);
    Write(folder + "/actual.png", actual, true);
    Write(folder + "/expected.png", expected, true);
    Write(folder + "/difference.png", DifferencePicture(expected, actual), false);
    Write(folder + "/sheet.png", SideBySide({expected, actual, DifferencePicture(expected, actual)}),
          false);
    ADD_FAILURE() << c.name << " differs from its reference: largest difference " << d.largest
                  << " (allowed " << kLargestSpread << "), " << d.pixels
                  << " pixels differ (allowed " << kPixelsSpread
                  << "), mean " << d.mean << ". Expected, actual and difference in " << folder;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReferenceFrames, ::testing::ValuesIn(Cases()),
    [](const ::testing::TestParamInfo<ReferenceCase>& info) { return info.param.name; });

// A table that does not parse would leave no case to fail.
TEST(ReferenceCaseTable, IsRead) {
    EXPECT_FALSE(Cases().empty()) << SILKRUN_REFERENCE_DIR "/cases.json is missing or not JSON";
}

}  // namespace
