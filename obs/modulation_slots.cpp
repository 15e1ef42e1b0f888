/*
 * Keeps the music slots in the OBS settings and turns them into modulations and back. The property
 * sheet, the defaults, the reader and the writer meet only through the keys SlotKey builds, so a
 * field added to one has to be added to the others. An empty control string marks a slot as
 * unused: the sheet stores it for "None", the defaults start with it, and reading skips it.
 */
#include "obs/modulation_slots.h"

#include <cmath>

namespace {

// The group goes with the effect's own groups when the library changes.
constexpr const char* kGroupKey = "group:Music moves controls";
const Modulation kDefaults{};

}  // namespace

// Slot 2 with "attack" gives "modulate_2_attack". Settings are stored under these keys, so
// changing the format would leave values saved earlier unread.
std::string SlotKey(int slot, const char* field) {
    return "modulate_" + std::to_string(slot) + "_" + field;
}

void AddModulationSlots(obs_properties_t* props, const std::vector<Control>& controls) {
    obs_properties_t* content = obs_properties_create();
    for (int slot = 1; slot <= kModulationSlots; ++slot) {
        const std::string n = std::to_string(slot);
        obs_property_t* control = obs_properties_add_list(content, SlotKey(slot, "control").c_str(),
                                                          ("Control " + n).c_str(), OBS_COMBO_TYPE_LIST,
                                                          OBS_COMBO_FORMAT_STRING);
        // The empty value beside "None" is what ReadModulationSlots tests to pass over the slot.
        obs_property_list_add_string(control, "None", "");
        // A colour is three parameters: the music moves single values.
        for (const Control& c : controls)
            if (c.kind != ControlKind::Colour) obs_property_list_add_string(control, c.label.c_str(), c.label.c_str());
        obs_property_t* source = obs_properties_add_list(content, SlotKey(slot, "source").c_str(),
                                                         ("Moved by " + n).c_str(), OBS_COMBO_TYPE_LIST,
                                                         OBS_COMBO_FORMAT_STRING);
        for (const ModulationSource& s : ModulationSources()) {
            obs_property_list_add_string(source, s.name, s.name);
            obs_property_set_long_description(source, s.what);
        }
        obs_properties_add_float_slider(content, SlotKey(slot, "amount").c_str(), ("Amount " + n).c_str(),
                                        -1.0, 1.0, 0.01);
        obs_property_t* attack = obs_properties_add_int_slider(
            content, SlotKey(slot, "attack").c_str(), ("Attack " + n).c_str(), 0, 2000, 1);
        obs_property_int_set_suffix(attack, " ms");
        obs_property_t* release = obs_properties_add_int_slider(
            content, SlotKey(slot, "release").c_str(), ("Release " + n).c_str(), 0, 5000, 1);
        obs_property_int_set_suffix(release, " ms");
    }
    // The group takes over content, so it is not destroyed here. Grouping affects the sheet alone:
    // the values stay under their plain keys in the settings.
    obs_properties_add_group(props, kGroupKey, "Music moves controls", OBS_GROUP_NORMAL, content);
}

// Defaults stand in where the settings hold no value of their own, so calling this does not
// overwrite what the user chose.
void SetModulationDefaults(obs_data_t* settings) {
    for (int slot = 1; slot <= kModulationSlots; ++slot) {
        obs_data_set_default_string(settings, SlotKey(slot, "control").c_str(), "");
        obs_data_set_default_string(settings, SlotKey(slot, "source").c_str(), "bass");
        obs_data_set_default_double(settings, SlotKey(slot, "amount").c_str(), 0.5);
        obs_data_set_default_int(settings, SlotKey(slot, "attack").c_str(), static_cast<long long>(kDefaults.attackMs));
        obs_data_set_default_int(settings, SlotKey(slot, "release").c_str(), static_cast<long long>(kDefaults.releaseMs));
    }
}

// Empty slots are skipped without a gap: with slots 1 and 3 filled, the result has two entries,
// and writing them back puts them in slots 1 and 2. A slot that MakeModulation rejects is left out
// while the others still load; problems may be null, and the message is then dropped.
std::vector<Modulation> ReadModulationSlots(obs_data_t* settings, const std::vector<HostParam>& params,
                                            std::vector<std::string>* problems) {
    std::vector<Modulation> mappings;
    for (int slot = 1; slot <= kModulationSlots; ++slot) {
        const char* control = obs_data_get_string(settings, SlotKey(slot, "control").c_str());
        const char* source = obs_data_get_string(settings, SlotKey(slot, "source").c_str());
        if (!control || !*control || !source || !*source) continue;
        Modulation m;
        std::string error;
        if (MakeModulation(params, control, source, obs_data_get_double(settings, SlotKey(slot, "amount").c_str()),
                           static_cast<double>(obs_data_get_int(settings, SlotKey(slot, "attack").c_str())),
                           static_cast<double>(obs_data_get_int(settings, SlotKey(slot, "release").c_str())), m,
                           &error))
            mappings.push_back(m);
        else if (problems)
            problems->push_back("music slot " + std::to_string(slot) + ": " + error);
    }
    return mappings;
}

// Mappings beyond kModulationSlots are not written. Each one written needs a non-null source, as
// its name is read through the pointer.
void WriteModulationSlots(obs_data_t* settings, const std::vector<Modulation>& mappings) {
    for (int slot = 1; slot <= kModulationSlots; ++slot) {
        const std::size_t i = static_cast<std::size_t>(slot - 1);
        if (i >= mappings.size()) {
            // Clearing the control is enough to empty the slot; its source, amount and times keep
            // their old values, which reading ignores.
            obs_data_set_string(settings, SlotKey(slot, "control").c_str(), "");
            continue;
        }
        const Modulation& m = mappings[i];
        obs_data_set_string(settings, SlotKey(slot, "control").c_str(), m.control.c_str());
        obs_data_set_string(settings, SlotKey(slot, "source").c_str(), m.source->name);
        obs_data_set_double(settings, SlotKey(slot, "amount").c_str(), m.amount);
        // The sliders hold whole milliseconds, so a time is rounded to the nearest: 12.6 is stored
        // as 13, and a fraction does not survive a write and a read.
        obs_data_set_int(settings, SlotKey(slot, "attack").c_str(), std::llround(m.attackMs));
        obs_data_set_int(settings, SlotKey(slot, "release").c_str(), std::llround(m.releaseMs));
    }
}
