// The built plug-in library as a host loads it: its exports, and answers that
// come through the loaded copy rather than the one linked into this binary.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/ffgl_host.h"

namespace {

using PlugMainFn = FFMixed (*)(FFUInt32, FFMixed, FFInstanceID);
using SetLogCallbackFn = void (*)(PFNLog);

int g_logCalls = 0;
void RecordLog(char*) { ++g_logCalls; }

class PluginLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        module_ = dlopen(SILKRUN_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!module_) return;
        plugMain_ = reinterpret_cast<PlugMainFn>(dlsym(module_, "plugMain"));
        setLogCallback_ = reinterpret_cast<SetLogCallbackFn>(dlsym(module_, "SetLogCallback"));
    }

    static void TearDownTestSuite() {
        if (!module_) return;
        // A host de-initialises before unloading, so the prototype goes with it.
        if (plugMain_) Call(FF_DEINITIALISE, 0);
        dlclose(module_);
        module_ = nullptr;
        plugMain_ = nullptr;
        setLogCallback_ = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(module_, nullptr) << SILKRUN_PLUGIN_PATH << ": " << dlerror();
        ASSERT_NE(plugMain_, nullptr);
        ASSERT_NE(setLogCallback_, nullptr);
    }

    static FFMixed Call(FFUInt32 code, FFUInt32 number) {
        FFMixed input;
        input.PointerValue = nullptr;
        input.UIntValue = number;
        return plugMain_(code, input, nullptr);
    }

    static FFMixed CallPtr(FFUInt32 code, void* pointer) {
        FFMixed input;
        input.PointerValue = pointer;
        return plugMain_(code, input, nullptr);
    }

    static void* module_;
    static PlugMainFn plugMain_;
    static SetLogCallbackFn setLogCallback_;
};

void* PluginLibrary::module_ = nullptr;
PlugMainFn PluginLibrary::plugMain_ = nullptr;
SetLogCallbackFn PluginLibrary::setLogCallback_ = nullptr;

// Names of the defined, strong dynamic symbols, as nm lists them.
std::set<std::string> ExportedSymbols(const std::string& path, bool* ok) {
    std::set<std::string> names;
    const std::string command = "nm -D --defined-only '" + path + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    *ok = pipe != nullptr;
    if (!pipe) return names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get())) {
        std::istringstream fields(line);
        std::vector<std::string> parts;
        for (std::string part; fields >> part;) parts.push_back(part);
        if (parts.size() < 2) continue;
        const std::string& type = parts[parts.size() - 2];
        // Weak symbols and version nodes are the toolchain's, not exports of ours.
        if (type == "w" || type == "W" || type == "v" || type == "V" || type == "A") continue;
        std::string name = parts.back();
        name = name.substr(0, name.find('@'));
        names.insert(name);
    }
    *ok = pclose(pipe.release()) == 0;
    return names;
}

TEST_F(PluginLibrary, ExportsOnlyTheTwoEntryPoints) {
    bool ok = false;
    const std::set<std::string> names = ExportedSymbols(SILKRUN_PLUGIN_PATH, &ok);
    ASSERT_TRUE(ok) << "nm failed on " << SILKRUN_PLUGIN_PATH;
    EXPECT_EQ(names, (std::set<std::string>{"SetLogCallback", "plugMain"}));
}

TEST_F(PluginLibrary, AnswersThroughTheLoadedCopy) {
    // RTLD_LOCAL keeps the library's exports to itself: the entry point found
    // is the library's, not the one linked into this test binary.
    EXPECT_NE(reinterpret_cast<void*>(plugMain_), reinterpret_cast<void*>(&plugMain));

    const auto* info = static_cast<const PluginInfoStruct*>(Call(FF_GETINFO, 0).PointerValue);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::memcmp(info->PluginUniqueID, "QMSR", 4), 0);
    EXPECT_EQ(std::string(info->PluginName, strnlen(info->PluginName, 16)), "Qim FX Silkrun");
    EXPECT_EQ(info->PluginType, FF_EFFECT);

    // Ask with no prototype: the loaded copy must make its own on demand.
    ASSERT_EQ(Call(FF_DEINITIALISE, 0).UIntValue, FF_SUCCESS);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(Call(FF_GETNUMPARAMETERS, 0).PointerValue), 39u);
}

TEST_F(PluginLibrary, LogCallbackIsNeverCalled) {
    g_logCalls = 0;
    setLogCallback_(&RecordLog);

    Call(FF_GETINFO, 0);
    Call(FF_GETEXTENDEDINFO, 0);
    Call(FF_INITIALISE_V2, 0);
    const FFUInt32 count = Call(FF_GETNUMPARAMETERS, 0).UIntValue;
    // Include one index past the end: a refused query must stay silent too.
    for (FFUInt32 i = 0; i <= count; ++i) {
        Call(FF_GETPARAMETERNAME, i);
        Call(FF_GETPARAMETERDEFAULT, i);
        Call(FF_GETPARAMETERTYPE, i);
        Call(FF_GET_NUM_PARAMETER_ELEMENTS, i);
        GetParameterElementNameStruct element{i, 0};
        CallPtr(FF_GET_PARAMETER_ELEMENT_NAME, &element);
        CallPtr(FF_GET_PARAMETER_ELEMENT_VALUE, &element);
        GetRangeStruct range{};
        range.parameterNumber = i;
        CallPtr(FF_GET_RANGE, &range);
        char group[32] = {};
        GetStringStruct query{};
        query.parameterNumber = i;
        query.stringBuffer.address = group;
        query.stringBuffer.maxToWrite = sizeof group - 1;
        CallPtr(FF_GET_PARAMETER_GROUP, &query);
    }
    Call(FF_GETPLUGINCAPS, FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION);
    Call(FF_ENABLE_PLUGIN_CAP, FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION);
    Call(60, 0);  // an unknown code
    Call(FF_GETPARAMETER, 0);  // a per-instance code without an instance

    setLogCallback_(nullptr);
    EXPECT_EQ(count, 39u);
    EXPECT_EQ(g_logCalls, 0);
}

}  // namespace
