#pragma once
// What a profiling build of Silkrun lets a host see inside it, through exports
// only that build has: the GPU time of each pass, and its intermediate
// textures, with how to show each. Any other plug-in simply has neither.
#include <string>
#include <vector>

#include "host/core/pass_times.h"
#include "host/core/plugin_library.h"
#include "host/view/picture_view.h"

// A debug view: one of the effect's textures shown in false colour.
struct DebugView {
    const char* label;   // as the panel lists it
    const char* target;  // the name the export gives the texture
    FalseColour colour;
};

class EffectProbe {
public:
    explicit EffectProbe(const PluginLibrary& library);
    bool hasPassTimes() const { return passTimes_.available(); }
    bool hasTargets() const { return targets_ != nullptr; }
    // The debug views the view offers, "output" (the effect's own output)
    // first, then those the effect names, in its order.
    const std::vector<DebugView>& Views() const { return views_; }
    // The pass times of the last frame (waits for the GPU: ask once a frame at most).
    std::vector<PassTime> PassTimes() const;
    // The GL texture of the named target for instance; 0 when there is none.
    unsigned Target(FFInstanceID instance, const std::string& name) const;

private:
    using TargetFn = const char* (*)(void*, int, unsigned*, int*, int*);
    using ViewFn = int (*)(int, const char**, const char**, const char**);
    ::PassTimes passTimes_;
    TargetFn targets_ = nullptr;
    std::vector<DebugView> views_;
};
