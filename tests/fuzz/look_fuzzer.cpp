// Feeds arbitrary bytes to the look reader as a preset's text, read against
// Silkrun's own parameter table, as a hand-edited or damaged preset would
// reach it. Beside not crashing, the reader must keep its promises: a failure
// names the file and a line of the text, every value it gives is one the
// control can hold, and what it read saves as text that reads back the same;
// its modulations, the same as mappings.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/core/look.h"
#include "host/core/look_modulations.h"
#include "host/core/param_controls.h"
#include "host/core/plugin_library.h"

namespace {

constexpr const char* kFile = "fuzz.json";

void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "look_fuzzer: %s: %s\n", what, detail.c_str());
    std::abort();
}

const std::vector<HostParam>& Params() {
    static PluginLibrary plugin;
    static const std::vector<HostParam> params = [] {
        std::string error;
        if (!plugin.Load(SILKRUN_PLUGIN_PATH, &error)) Fail("cannot load the plug-in", error);
        return plugin.QueryParams();
    }();
    return params;
}

// "fuzz.json:LINE: ..." with LINE a line of text.
void CheckNamesTheLine(const std::string& error, const std::string& text) {
    const std::string prefix = std::string(kFile) + ":";
    if (error.rfind(prefix, 0) != 0) Fail("a failure without the file", error);
    char* end = nullptr;
    const long line = std::strtol(error.c_str() + prefix.size(), &end, 10);
    long lines = 1;
    for (char c : text) lines += c == '\n';
    if (end == error.c_str() + prefix.size() || *end != ':' || line < 1 || line > lines)
        Fail("a failure without a line of the text", error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<HostParam>& params = Params();
    const std::string text(reinterpret_cast<const char*>(data), size);
    Look look;
    std::string error;
    if (!ReadPresetText(text, kFile, params, look, &error)) {
        CheckNamesTheLine(error, text);
        return 0;
    }
    for (const ParamSetting& s : look.settings)
        if (s.index >= params.size() || !(Conform(params[s.index], s.value) == s.value))
            Fail("a value its control cannot hold", params[s.index % params.size()].name);
    if (look.modulateLines.size() != look.modulate.size()) Fail("a modulation without its line", text);

    const std::vector<float> values = LookValues(params, look);
    const std::string saved = PresetText(params, values, look.modulate);
    Look again;
    if (!ReadPresetText(saved, kFile, params, again, &error)) Fail("what was saved does not read", error);
    if (LookValues(params, again) != values) Fail("what was saved reads back otherwise", saved);
    if (again.modulate.dump() != look.modulate.dump()) Fail("the modulations changed on saving", saved);

    // The modulations as mappings: a bad one is told with its line; good
    // ones save as entries that read back to the same mappings.
    std::vector<Modulation> mappings;
    if (!ReadModulations(params, look, mappings, &error)) {
        CheckNamesTheLine(error, text);
        return 0;
    }
    Look written;
    written.modulate = ModulationsJson(mappings);
    std::vector<Modulation> reread;
    if (!ReadModulations(params, written, reread, &error)) Fail("saved mappings do not read", error);
    if (reread.size() != mappings.size()) Fail("saved mappings read back otherwise", written.modulate.dump());
    for (std::size_t i = 0; i < mappings.size(); ++i)
        if (ModulationText(reread[i]) != ModulationText(mappings[i]))
            Fail("a saved mapping reads back otherwise", ModulationText(mappings[i]));
    return 0;
}
