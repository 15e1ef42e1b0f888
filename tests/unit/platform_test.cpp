// The platform unit's answers on this system, against what the build and the
// running test know.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/platform/platform.h"

namespace {

// Only its address matters: ModulePath gets it below, and since it is compiled into this test, the
// module found must be the test executable.
void FunctionOfThisProgram() {}

TEST(Platform, PluginFileNameIsTheBuildsFile) {
    EXPECT_EQ(std::filesystem::path(SILKRUN_PLUGIN_PATH).filename().string(),
              platform::PluginFileName());
}

TEST(Platform, FileChooserPatternMatchesThePluginsFile) {
    const std::string pattern = platform::LibraryFilePattern();
    // With position 0, rfind can match only at the start, so this asks for a leading star; an
    // empty pattern stops here, before substr(1) could throw.
    ASSERT_EQ(pattern.rfind("*", 0), 0u) << pattern;
    // Dropping the star leaves the suffix with its dot, as extension() gives it: "*.so" would
    // compare as ".so".
    EXPECT_EQ(std::filesystem::path(platform::PluginFileName()).extension().string(),
              pattern.substr(1));
}

TEST(Platform, ExecutableIsThisTestAndModulePathFindsItToo) {
    const std::filesystem::path self = platform::ExecutablePath();
    ASSERT_FALSE(self.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(self)) << self;
    EXPECT_EQ(platform::ExecutableFolder(), self.parent_path());
    const std::filesystem::path module =
        platform::ModulePath(reinterpret_cast<const void*>(&FunctionOfThisProgram));
    // Compares the files themselves, so two spellings of one path, say through a symlink, still
    // match.
    EXPECT_TRUE(std::filesystem::equivalent(module, self)) << module << " vs " << self;
}

TEST(Platform, LibraryLoadingOpensThePluginAndSaysWhyNot) {
    std::string error;
    void* library = platform::OpenLibrary(SILKRUN_PLUGIN_PATH, &error);
    ASSERT_NE(library, nullptr) << error;
    // Symbols are looked up while the handle is open; it is invalid after CloseLibrary.
    EXPECT_NE(platform::LibrarySymbol(library, "plugMain"), nullptr);
    EXPECT_EQ(platform::LibrarySymbol(library, "noSuchExport"), nullptr);
    platform::CloseLibrary(library);

    EXPECT_EQ(platform::OpenLibrary("/no/such/folder/effect.so", &error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(Platform, CaptureInputsNameTheirSystem) {
    // An empty list passes; each pointer is tested for null before its first character is read.
    for (const platform::CaptureInput& input : platform::CaptureInputs()) {
        EXPECT_TRUE(input.format && *input.format);
        EXPECT_TRUE(input.device && *input.device);
        EXPECT_TRUE(input.system && *input.system);
    }
}

}  // namespace
