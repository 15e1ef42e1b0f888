#pragma once
// The "Quality" option: for each tier, what it caps and what it keeps at full
// size. The option's names and order come from this table; the passes size
// their targets from it and from nothing else.
#include <string>
#include <vector>

enum class Quality : int { kAuto, kLow, kMedium, kHigh, kFullSize };

struct QualityTier {
    Quality quality;
    const char* name;       // the option as hosts show it
    float strandLongSide;   // the strand texture's long side, at most, in texels
    bool combAtStrandSize;  // comb strips as fine as the strands; otherwise half their size
    double lightPixels;     // the light texture's pixel budget
};

// In option order. "Auto" keeps the strands as sharp as "High" (they are the
// thin detail the eye follows) and the comb and light, which are soft, at
// "Medium" cost.
inline constexpr QualityTier kQualityTiers[] = {
    {Quality::kAuto, "Auto", 2560.0f, false, 1920.0 * 1080.0},
    {Quality::kLow, "Low", 1280.0f, false, 1280.0 * 720.0},
    {Quality::kMedium, "Medium", 1920.0f, false, 1920.0 * 1080.0},
    {Quality::kHigh, "High", 2560.0f, true, 2560.0 * 1440.0},
    // 2^30: no limit in practice.
    {Quality::kFullSize, "Full Size", 1073741824.0f, true, 2560.0 * 1440.0},
};

// The tier of a "Quality" value: the option it rounds to, within the table.
const QualityTier& TierOf(float qualityValue);
// The tier of a quality.
const QualityTier& TierOf(Quality quality);
// The option names, in order, for the parameter's registration.
std::vector<std::string> QualityOptionNames();
