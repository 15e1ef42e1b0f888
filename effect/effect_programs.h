#pragma once
// The programs of every pass, one entry per row of the pass table. They hold
// no per-instance state (every frame sets every uniform it reads), so one set
// serves every instance on a GL context; program_table.h shares them.
#include <vector>

#include "effect/pass_table.h"
#include "effect/stage_variants.h"

class EffectPrograms {
public:
    EffectPrograms();

    // Builds every pass's full program in render order, waiting for each, and
    // stops at the first failure; leaner builds follow in the background where
    // the driver can make them without blocking.
    bool Build();
    // Deletes every program and every leaner build, finished or not.
    void Release();

    StageVariants& of(Pass pass) { return programs_[PassIndex(pass)]; }
    const StageVariants& of(Pass pass) const { return programs_[PassIndex(pass)]; }

    // Off: every pass always uses its full program.
    void SetEnabled(bool on);
    // Off: as on a driver without parallel builds, no leaner build is started.
    void SetParallelBuilds(bool on);
    // Live or offline selection (StageVariants::SetLive) for every pass.
    void SetLive(bool live);
    // Trial draws ahead of need, or real draws (StageVariants::SetAhead).
    void SetAhead(bool ahead);
    // Whether any pass's Selects did work since the last call (StageVariants::TakeWork).
    bool TakeWork();
    // Whether any leaner build is still in the driver's hands.
    bool Building() const;

private:
    std::vector<StageVariants> programs_;
};
