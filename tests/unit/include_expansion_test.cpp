// Pasting the shared GLSL libraries into pass texts, and the shape of the
// library texts that the pasting relies on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "effect/glsl_pieces.h"
#include "effect/stage_threshold.h"
#include "gl/shader_program.h"
#include "shaders/comb.glsl.h"
#include "shaders/clump.glsl.h"
#include "shaders/common.glsl.h"
#include "shaders/composite.glsl.h"
#include "shaders/flow.glsl.h"
#include "shaders/flow_field.glsl.h"
#include "shaders/fullscreen_vertex.glsl.h"
#include "shaders/light.glsl.h"
#include "shaders/picture_uv.glsl.h"
#include "shaders/sim.glsl.h"
#include "shaders/snoise.glsl.h"
#include "shaders/strand.glsl.h"

namespace {

// Held as std::string so that the expected texts can be joined with + and the library text
// searched.
const std::string kCommon = fx::kCommonGLSL;
const std::string kSnoise = fx::kSnoiseGLSL;

bool StartsWith(const std::string& text, const std::string& prefix) {
    // compare shortens the range to what the text has, so a text shorter than the prefix is simply
    // unequal.
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
    // The size test must come first: for a shorter text the subtraction would wrap to a huge
    // position and compare would throw.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

struct ExpansionCase {
    const char* label;
    std::string source;
    std::string expected;
};

// Expected results are built from the real library texts, so editing a library does not mean
// editing this table.
std::vector<ExpansionCase> ExpansionCases() {
    const std::string v = "#version 410 core\n";
    // Only the marker's own characters are replaced. The line end after it stays, which is why
    // each pasted library is followed by another newline here. A marker matches as a plain
    // substring: "//#include commons" becomes the library followed by "s", while a space after the
    // slashes or a capital letter prevents the match. Each library is pasted at its first marker,
    // whichever comes first, and later markers remain as comments.
    return {
        {"SnoiseMarkerAlonePastesOnlySnoise",
         v + "//#include snoise\nvoid main() {}\n",
         v + kSnoise + "\nvoid main() {}\n"},
        {"BothMarkersInTheUsualOrder",
         v + "//#include common\n//#include snoise\nout vec4 fragColor;\n",
         v + kCommon + "\n" + kSnoise + "\nout vec4 fragColor;\n"},
        {"BothMarkersSnoiseFirst",
         v + "//#include snoise\n//#include common\n",
         v + kSnoise + "\n" + kCommon + "\n"},
        {"SecondCommonMarkerStaysAComment",
         v + "//#include common\nfloat a;\n//#include common\n",
         v + kCommon + "\nfloat a;\n//#include common\n"},
        {"SecondSnoiseMarkerStaysAComment",
         "//#include snoise\n//#include snoise\n",
         kSnoise + "\n//#include snoise\n"},
        {"RestOfTheMarkerLineIsKept",
         "  //#include common // shared helpers\n//#include snoise;x\n",
         "  " + kCommon + " // shared helpers\n" + kSnoise + ";x\n"},
        {"MarkerWithoutLineEndAtTheEnd", "float a;//#include common", "float a;" + kCommon},
        {"MarkerFoundInsideALongerWord", "x//#include commons", "x" + kCommon + "s"},
        {"NoMarkersLeavesTheTextAlone", v + "void main() {}\n", v + "void main() {}\n"},
        {"NearMissesAreNotMarkers",
         "// #include common\n//#include Common\n//#include snoi\n#include common\n",
         "// #include common\n//#include Common\n//#include snoi\n#include common\n"},
        {"EmptyText", "", ""},
    };
}

class IncludeExpansionTable : public ::testing::TestWithParam<ExpansionCase> {};

TEST_P(IncludeExpansionTable, PastesLibrariesAtTheFirstMarkers) {
    // Called without a table, the expansion knows only the common and snoise markers.
    EXPECT_EQ(fx::ExpandIncludes(GetParam().source), GetParam().expected);
}

// The label becomes part of the test name, so labels must be unique and contain no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, IncludeExpansionTable, ::testing::ValuesIn(ExpansionCases()),
                         [](const auto& info) { return std::string(info.param.label); });

// A program's own pieces: pasted at their first marker like the toolkit's, and
// only where the table names them.
TEST(ProgramPieces, PastedAtTheirFirstMarkerBesideTheToolkit) {
    const fx::GlslPiece pieces[] = {{"alpha", "float a;"}, {"beta", "float b;"}};
    // The count is given by hand and must match the array above.
    const fx::GlslLibrary library{pieces, 2};
    // The markers stand in the opposite order to the table, with a toolkit marker between them, so
    // the text's order decides where each piece lands. The repeated alpha marker is left alone.
    EXPECT_EQ(fx::ExpandIncludes("//#include beta\n//#include common\n//#include alpha\n"
                                 "//#include alpha\n",
                                 library),
              "float b;\n" + kCommon + "\nfloat a;\n//#include alpha\n");
    // Without the table its markers stay comments.
    EXPECT_EQ(fx::ExpandIncludes("//#include alpha\n"), "//#include alpha\n");
}

// Every marker in every text of the effect names a piece that exists.
TEST(ProgramPieces, EveryEffectTextExpandsCompletely) {
    for (const char* text : {silkrun::kSimFragmentGLSL, silkrun::kStrandVertexGLSL,
                             silkrun::kStrandFragmentGLSL, silkrun::kFlowFragmentGLSL,
                             silkrun::kCombFragmentGLSL, silkrun::kLightFragmentGLSL,
                             silkrun::kCompositeFragmentGLSL}) {
        const std::string expanded = fx::ExpandIncludes(text, SilkrunPieces());
        // A leftover marker means either an unknown name or a second use of a known one, as only
        // the first is replaced. The message takes exactly 120 characters, so a listed text must
        // be at least that long.
        EXPECT_EQ(expanded.find("//#include"), std::string::npos) << std::string(text, 120);
    }
}

// The programs' threshold is the C++ one, to the last bit.
TEST(ProgramPieces, StageThresholdReadsBackAsTheCppConstant) {
    const fx::GlslLibrary library = SilkrunPieces();
    std::string text;
    // If no piece has this name, text stays empty and the search below fails the test.
    for (std::size_t i = 0; i < library.count; ++i)
        if (library.pieces[i].name == "stage_off") text = std::string(library.pieces[i].text);
    // The match is literal, so the declaration in the shader piece must keep this spacing and
    // form.
    const std::string prefix = "const float kStageOff = ";
    const std::size_t at = text.find(prefix);
    // Fatal, because the pointer arithmetic below must not run on npos.
    ASSERT_NE(at, std::string::npos) << text;
    // strtof stops by itself at the first character after the number and rounds straight to float.
    // The comparison is exact, so the shader text needs enough digits to give back the same float.
    EXPECT_EQ(std::strtof(text.c_str() + at + prefix.size(), nullptr), kStageOff) << text;
}

// The markers sit right after the version line, so the library texts must
// neither bring a version line nor glue onto the lines around the marker.
TEST(LibraryText, CommonHasItsBannerAndEndLines) {
    EXPECT_TRUE(StartsWith(kCommon, "\n// ---- Qim FX common GLSL ----\n"))
        << kCommon.substr(0, 60);
    EXPECT_TRUE(EndsWith(kCommon, "\n// ---- end common ----\n"));
}

TEST(LibraryText, SnoiseBeginsAndEndsWithANewline) {
    // Fatal, since front and back need a non-empty string. Two characters at least also make the
    // opening and closing newline separate ones.
    ASSERT_GE(kSnoise.size(), 2u);
    EXPECT_EQ(kSnoise.front(), '\n');
    EXPECT_EQ(kSnoise.back(), '\n');
}

TEST(LibraryText, LibrariesCarryNoVersionLineAndNoMarkers) {
    for (const std::string& library : {kCommon, kSnoise, std::string(silkrun::kPictureUVGLSL),
                                       std::string(silkrun::kFlowFieldGLSL),
                                       std::string(silkrun::kClumpGLSL)}) {
        // GLSL allows only comments and white space before a version line, so one inside a pasted
        // library would break each text that includes it.
        EXPECT_EQ(library.find("#version"), std::string::npos);
        EXPECT_EQ(library.find("//#include"), std::string::npos);
    }
}

TEST(LibraryText, CommonDefinesNothingWithTheSnoisePrefix) {
    // Both libraries can be pasted into one text, where a shared name could clash.
    EXPECT_EQ(kCommon.find("sn_"), std::string::npos);
}

TEST(LibraryText, FullscreenVertexStageIsACompleteText) {
    const std::string vertex = fx::kFullscreenVertexGLSL;
    EXPECT_TRUE(StartsWith(vertex, "#version 410 core\n"));
    EXPECT_EQ(vertex.find("//#include"), std::string::npos);
    // With no markers, expansion must return the text unchanged, so it can be passed through the
    // same path as the others.
    EXPECT_EQ(fx::ExpandIncludes(vertex), vertex);
}

// Each pass text opens with the version line and then its markers, so the
// libraries land before the pass's own declarations.
struct PassText {
    const char* name;
    const char* text;
    // The exact opening expected, up to and including the newline after the last marker.
    const char* header;
};

class PassTextOpening : public ::testing::TestWithParam<PassText> {};

TEST_P(PassTextOpening, OpensWithVersionThenMarkers) {
    const std::string text = GetParam().text;
    EXPECT_TRUE(StartsWith(text, GetParam().header)) << text.substr(0, 80);
}

// Named strings rather than temporaries, because the parameters below keep only their c_str
// pointers. The order matters too: kBothHeader is built from kCommonHeader, and objects in one
// file are initialised from top to bottom.
const std::string kCommonHeader = "#version 410 core\n//#include common\n";
const std::string kBothHeader = kCommonHeader + "//#include snoise\n";

// The strand stages and comb take only the common library; the other four passes take snoise as
// well, always after common.
INSTANTIATE_TEST_SUITE_P(
    Passes, PassTextOpening,
    ::testing::Values(PassText{"sim", silkrun::kSimFragmentGLSL, kBothHeader.c_str()},
                      PassText{"strand", silkrun::kStrandFragmentGLSL, kCommonHeader.c_str()},
                      PassText{"strand_vertex", silkrun::kStrandVertexGLSL, kCommonHeader.c_str()},
                      PassText{"flow", silkrun::kFlowFragmentGLSL, kBothHeader.c_str()},
                      PassText{"comb", silkrun::kCombFragmentGLSL, kCommonHeader.c_str()},
                      PassText{"light", silkrun::kLightFragmentGLSL, kBothHeader.c_str()},
                      PassText{"comp", silkrun::kCompositeFragmentGLSL, kBothHeader.c_str()}),
    [](const auto& info) { return std::string(info.param.name); });


}  // namespace
