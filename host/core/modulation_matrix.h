#pragma once
// The mappings running: each follows its source through its own attack and
// release, and moves its control from the value the user gave it; what
// several add to one control is clamped into its range.
#include <vector>

#include "host/core/host_beat.h"
#include "host/core/modulation.h"
#include "host/core/music_levels.h"
#include "host/core/param_settings.h"

class ModulationMatrix {
public:
    // The mappings from now on, for a plug-in with these parameters; their
    // envelopes start at rest.
    void Set(std::vector<Modulation> mappings, const std::vector<HostParam>& params);
    const std::vector<Modulation>& mappings() const { return mappings_; }
    bool empty() const { return mappings_.empty(); }

    // One measurement of the music's levels, `seconds` of sound after the last.
    void Hear(const LevelValues& levels, double seconds);
    // The music went quiet for good (gone, stopped): its levels fall away as
    // they would in silence.
    void Silence();
    // Moves each mapped control at frame time t, bar at barPhase; a control
    // the user set keeps its value as the base, any other starts from its default.
    void Apply(double t, float barPhase, std::vector<ParamSetting>& controls);
    // Where each mapping's envelope is now, 0 to 1, in mapping order.
    std::vector<float> Envelopes() const;

private:
    static float Follow(float envelope, float target, float attackMs, float releaseMs, double seconds);

    std::vector<Modulation> mappings_;
    std::vector<HostParam> params_;
    std::vector<float> envelope_;
    double lastFrame_ = -1.0;
};
