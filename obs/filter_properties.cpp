/*
 * Builds the effect's part of an OBS property sheet and takes it off again, so the sheet can
 * follow a change of library. AddEffectControls puts in a status line, then the controls in their
 * given order, opening a group when its first control comes up, and last the modulation slots.
 * RemoveEffectControls keeps no record of what was added: it finds the entries again by their
 * keys, so both sides must agree on the key constants below. AddBeatSourceList stands apart from
 * that pair, and its entries do not depend on the effect.
 */
#include "obs/filter_properties.h"

#include "obs/audio_beat.h"
#include "obs/modulation_slots.h"

#include <cmath>
#include <cstring>

namespace {

constexpr const char* kStatusKey = "effect_status";
// Put before a group's name to make its key, so a group "Blur" gets "group:Blur";
// RemoveEffectControls finds groups by it.
constexpr const char* kGroupPrefix = "group:";

double Step(const Control& c) {
    // About a thousand steps across the range, as fine as a slider can show.
    const double span = static_cast<double>(c.max) - c.min;
    // A range of -180 to 180 gives steps of 0.36; an empty or reversed range falls back to 0.001,
    // so the step is never zero or negative.
    return span > 0.0 ? span / 1000.0 : 0.001;
}

obs_property_t* AddControl(obs_properties_t* props, const Control& c) {
    const char* key = c.key.c_str();
    const char* label = c.label.c_str();
    switch (c.kind) {
        case ControlKind::Slider:
            return obs_properties_add_float_slider(props, key, label, c.min, c.max, Step(c));
        case ControlKind::Integer:
            return obs_properties_add_int_slider(props, key, label,
                                                 static_cast<int>(std::lround(c.min)),
                                                 static_cast<int>(std::lround(c.max)), 1);
        case ControlKind::Options: {
            obs_property_t* list = obs_properties_add_list(props, key, label, OBS_COMBO_TYPE_LIST,
                                                           OBS_COMBO_FORMAT_STRING);
            // Each option's text is both label and stored value, so the setting holds the text and
            // not the index; OptionIndex in filter_settings.cpp turns it back.
            for (const std::string& option : c.options)
                obs_property_list_add_string(list, option.c_str(), option.c_str());
            return list;
        }
        case ControlKind::Toggle:
            return obs_properties_add_bool(props, key, label);
        case ControlKind::Colour:
            return obs_properties_add_color(props, key, label);
        case ControlKind::Event:
        case ControlKind::None: break;  // LayoutControls gives none of these
    }
    // Null tells AddDescribedControl that there is no property to give a tooltip.
    return nullptr;
}

// OBS shows a control's long description as its tooltip.
void AddDescribedControl(obs_properties_t* props, const Control& c) {
    obs_property_t* control = AddControl(props, c);
    if (control && !c.help.empty()) obs_property_set_long_description(control, c.help.c_str());
}

}  // namespace

void AddEffectControls(obs_properties_t* props, const std::vector<Control>& controls,
                       const std::string& status, bool failed) {
    obs_property_t* line =
        obs_properties_add_text(props, kStatusKey, status.c_str(), OBS_TEXT_INFO);
    obs_property_text_set_info_type(line, failed ? OBS_TEXT_INFO_ERROR : OBS_TEXT_INFO_NORMAL);
    for (const Control& c : controls) {
        if (c.group.empty()) {
            AddDescribedControl(props, c);
            continue;
        }
        const std::string groupKey = kGroupPrefix + c.group;
        // The sheet itself remembers which groups exist, so controls of one group need not be
        // neighbours: later ones join the group where its first control placed it.
        obs_property_t* group = obs_properties_get(props, groupKey.c_str());
        if (!group) {
            obs_properties_t* content = obs_properties_create();
            group = obs_properties_add_group(props, groupKey.c_str(), c.group.c_str(),
                                             OBS_GROUP_NORMAL, content);
        }
        AddDescribedControl(obs_property_group_content(group), c);
    }
    if (!failed) AddModulationSlots(props, controls);
}

void RemoveEffectControls(obs_properties_t* props) {
    // Names are copied first and removed in a second pass, since removing a property frees it and
    // would break the walk. A group goes together with the controls inside it.
    std::vector<std::string> names;
    for (obs_property_t* p = obs_properties_first(props); p; obs_property_next(&p)) {
        const char* name = obs_property_name(p);
        if (std::strcmp(name, kStatusKey) == 0 || IsControlKey(name) ||
            std::strncmp(name, kGroupPrefix, std::strlen(kGroupPrefix)) == 0)
            names.emplace_back(name);
    }
    for (const std::string& name : names) obs_properties_remove_by_name(props, name.c_str());
}

void AddBeatSourceList(obs_properties_t* props, const std::string& status) {
    obs_property_t* list = obs_properties_add_list(props, kBeatSourceKey, "Beat from",
                                                   OBS_COMBO_TYPE_LIST, OBS_COMBO_FORMAT_STRING);
    obs_property_list_add_string(list, "None (the tempo above)", "");
    obs_property_list_add_string(list, "Ableton Link (the session's tempo and bar)", AudioBeat::kLink);
    // The callback is a plain C function pointer and can capture nothing, so the list travels
    // through param. Returning true keeps the enumeration going past sources without audio.
    obs_enum_sources(
        [](void* param, obs_source_t* source) {
            if (obs_source_get_output_flags(source) & OBS_SOURCE_AUDIO)
                obs_property_list_add_string(static_cast<obs_property_t*>(param),
                                             obs_source_get_name(source),
                                             obs_source_get_name(source));
            return true;
        },
        list);
    obs_properties_add_text(props, "beat_status", status.c_str(), OBS_TEXT_INFO);
}
