/*
 * Stores each parameter as a record and a value at the same index of two parallel vectors, and
 * turns host input into legal values on the way in and into text on the way out. Set clamps by
 * kind before storing; Display formats the stored value into a string slot kept for that index.
 * Those slots come from Finish, which has to follow the last Add.
 */
#include "framework/param_registry.h"

#include <cmath>
#include <cstdio>

namespace fx {

FFUInt32 HostTypeOf(ParamKind kind) {
    switch (kind) {
        case ParamKind::Option: return FF_TYPE_OPTION;
        case ParamKind::Toggle: return FF_TYPE_BOOLEAN;
        case ParamKind::ColorRed: return FF_TYPE_RED;
        case ParamKind::ColorGreen: return FF_TYPE_GREEN;
        case ParamKind::ColorBlue: return FF_TYPE_BLUE;
        case ParamKind::Float: break;
    }
    // Float lands here through its break, as would a value outside the enum.
    return FF_TYPE_STANDARD;
}

int ParamRegistry::Add(ParamRecord record, float defaultValue) {
    const int index = static_cast<int>(records_.size());
    records_.push_back(std::move(record));
    values_.push_back(defaultValue);
    return index;
}

void ParamRegistry::Finish() { displayTexts_.assign(values_.size(), std::string()); }

FFUInt32 ParamRegistry::Set(FFUInt32 index, float x) {
    if (index >= values_.size()) return FF_FAIL;
    // NaN fails every comparison, so it would slip through the Float clamp below and be stored.
    if (!std::isfinite(x)) return FF_FAIL;
    const ParamRecord& r = records_[index];
    float v = x;
    switch (r.kind) {
        case ParamKind::Float: v = x < r.min ? r.min : (x > r.max ? r.max : x); break;
        case ParamKind::Option: {
            const float last = static_cast<float>(r.optionNames.size()) - 1.0f;
            // Clamped but not rounded: with three options, 1.4 is stored as 1.4 and 5 becomes 2.
            v = x < 0.0f ? 0.0f : (x < last ? x : last);
            break;
        }
        case ParamKind::Toggle: v = x > 0.5f ? 1.0f : 0.0f; break;
        case ParamKind::ColorRed:
        case ParamKind::ColorGreen:
        case ParamKind::ColorBlue: v = x < 0.0f ? 0.0f : (x < 1.0f ? x : 1.0f); break;
    }
    values_[index] = v;
    return FF_SUCCESS;
}

float ParamRegistry::Get(FFUInt32 index) const {
    return index < values_.size() ? values_[index] : 0.0f;
}

const char* ParamRegistry::Display(FFUInt32 index) {
    if (index >= values_.size() || index >= displayTexts_.size()) return nullptr;
    const ParamRecord& r = records_[index];
    const float v = values_[index];
    std::string& text = displayTexts_[index];
    switch (r.kind) {
        case ParamKind::Option: {
            // Rounds to the nearest position: 1.4 gives 1 and 1.5 gives 2.
            const int p = static_cast<int>(v + 0.5f);
            text = (p >= 0 && static_cast<std::size_t>(p) < r.optionNames.size())
                       ? r.optionNames[static_cast<std::size_t>(p)]
                       : std::string();
            break;
        }
        case ParamKind::Toggle: text = v > 0.5f ? "On" : "Off"; break;
        default: {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(v));
            text = buffer;
            break;
        }
    }
    return text.c_str();
}

}  // namespace fx
