// Which file a --preset value means, and that a name never leaves its folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "host/core/preset_lookup.h"

namespace fs = std::filesystem;

namespace {

// Accepted values mix letters, a digit, hyphens, underscores and inner spaces. Refused ones are
// empty, begin or end with whitespace, or hold a dot, slash, backslash or colon.
TEST(PresetLookup, OnlyPlainWordsAreNames) {
    const struct {
        const char* value;
        bool name;
    } cases[] = {
        {"wet-fall", true},  {"Heavy Caustics 2", true}, {"my_look", true},
        {"", false},         {"..", false},              {"../wet-fall", false},
        {"a/b", false},      {"a\\b", false},            {"wet.fall", false},
        {"C:look", false},   {" look", false},           {"look ", false},
        {"look\n", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPresetName(c.value), c.name) << '"' << c.value << '"';
}

class PresetFolders : public ::testing::Test {
protected:
    void SetUp() override {
        // The random suffix keeps test processes running side by side out of each other's tree,
        // which TearDown deletes whole.
        root_ = fs::temp_directory_path() /
                ("preset_lookup_test." + std::to_string(std::random_device{}()));
        fs::create_directories(root_ / "first");
        fs::create_directories(root_ / "second");
        std::ofstream(root_ / "first" / "shared.json") << "{}";
        std::ofstream(root_ / "second" / "shared.json") << "{}";
        std::ofstream(root_ / "second" / "only-second.json") << "{}";
        std::ofstream(root_ / "second" / "notes.txt") << "not a preset";
        // Order matters: shared.json is in both folders and the first must win. The last folder is
        // never created, so each search by name also has to cope with an absent one.
        folders_ = {root_ / "first", root_ / "second", root_ / "missing"};
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
    std::vector<fs::path> folders_;
};

TEST_F(PresetFolders, NamesAreFoundInFolderOrder) {
    const struct {
        const char* value;
        fs::path expected;  // relative to root_ when it has a folder
    } cases[] = {
        {"shared", "first/shared.json"},
        {"only-second", "second/only-second.json"},
        // Paths are taken as given, found or not.
        {"elsewhere/x.json", "elsewhere/x.json"},
        {"look.JSON", "look.JSON"},
        {"..\\shared", "..\\shared"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        fs::path file;
        std::string error;
        ASSERT_TRUE(FindPreset(c.value, folders_, file, &error)) << error;
        const bool named = IsPresetName(c.value);
        // A name resolves to a file under root_, while a path must come back unchanged:
        // "look.JSON" has a dot, so it is no name and succeeds although no such file exists.
        EXPECT_EQ(file, named ? root_ / c.expected : c.expected);
    }
}

TEST_F(PresetFolders, AMissingNameListsWhatThereIs) {
    fs::path file;
    std::string error;
    EXPECT_FALSE(FindPreset("nothing", folders_, file, &error));
    // The list is sorted and drops the extension. "shared" appears once despite its two files, and
    // notes.txt is left out.
    EXPECT_EQ(error, "no preset named \"nothing\"; presets: \"only-second\" \"shared\"");
    // Unlike "..\\shared", a bare ".." is not passed through as a path but fails with its own
    // message.
    EXPECT_FALSE(FindPreset("..", folders_, file, &error));
    EXPECT_NE(error.find("is not a preset name"), std::string::npos) << error;
}

}  // namespace
