#pragma once
// Per-instance parameter values in real units, with the host's set, get and
// display-text rules for each kind.
#include <string>
#include <vector>

#include "framework/ffgl_abi.h"

namespace fx {

enum class ParamKind { Float, Option, Toggle, ColorRed, ColorGreen, ColorBlue };

struct ParamRecord {
    ParamKind kind = ParamKind::Float;
    std::string name;
    float min = 0.0f;
    float max = 1.0f;
    std::vector<std::string> optionNames;
};

// The FFGL type a host sees for a kind.
FFUInt32 HostTypeOf(ParamKind kind);

class ParamRegistry {
public:
    // Appends a record with its (unclamped) default; returns its index.
    int Add(ParamRecord record, float defaultValue);
    // Sizes the display texts; called once after the last Add.
    void Finish();

    // Clamps by kind; FF_FAIL for an index out of range or a non-finite value.
    FFUInt32 Set(FFUInt32 index, float value);
    // The stored value, 0 for an index out of range.
    float Get(FFUInt32 index) const;
    // Text for the stored value, valid until the next call for the same index.
    const char* Display(FFUInt32 index);

    std::size_t Count() const { return values_.size(); }
    const ParamRecord& Record(std::size_t index) const { return records_[index]; }
    const float* Values() const { return values_.data(); }

private:
    std::vector<ParamRecord> records_;
    std::vector<float> values_;
    std::vector<std::string> displayTexts_;
};

}  // namespace fx
