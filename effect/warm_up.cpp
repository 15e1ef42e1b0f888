// Live start-up and warm-up. A driver specialises a program at its first draw
// in each binding state, and on a software rasteriser that one draw can cost
// seconds; it cannot be split, and it belongs to the context that draws, so
// it cannot move to a thread of ours either. What can be chosen is when it
// happens: a trial run draws every pass exactly as a real frame would, under
// a one-pixel scissor, and stops after the first pass that made the driver
// work, so that each frame pays for at most one program. Until the current
// settings' programs have all drawn once, frames show the input; afterwards,
// idle frames make the same trials for every one-control change.
#include "effect/warm_up.h"

#include <algorithm>

#include "effect/frame_values.h"
#include "effect/silkrun.h"
#include "effect/stage_threshold.h"
#include "gl/one_pixel_scissor.h"

namespace {

// Every control whose value decides a stage or a pass, and so which programs
// a frame draws with and which textures they find bound. Together with the
// output size and "Quality" they decide everything a driver specialises on.
int ParamIndex::*const kWarmedControls[] = {
    &ParamIndex::caustics,    &ParamIndex::wrapShine, &ParamIndex::drips,
    &ParamIndex::glow,        &ParamIndex::strandOpacity, &ParamIndex::strands,
    &ParamIndex::combPicture, &ParamIndex::mix,
};
constexpr int kWarmedCount = static_cast<int>(sizeof kWarmedControls / sizeof kWarmedControls[0]);
// One trial per on/off pattern of those controls.
constexpr int kTrials = 1 << kWarmedCount;
// Trials that find nothing to do cost a few one-pixel draws: several fit in a frame.
constexpr int kTrialsPerFrame = 4;

// Trial k flips the controls of kFlips[k] from the current pattern: the
// current one first, then one flip, two flips and so on, so that the likeliest
// next changes are ready first.
struct FlipOrder {
    unsigned char flips[kTrials];
    FlipOrder() {
        int n = 0;
        for (int bits = 0; bits <= kWarmedCount; ++bits)
            for (int k = 0; k < kTrials; ++k)
                if (__builtin_popcount(static_cast<unsigned>(k)) == bits)
                    flips[n++] = static_cast<unsigned char>(k);
    }
};
const FlipOrder kOrder;

int WarmedControl(const ParamIndex& p, int i) { return p.*kWarmedControls[i]; }

}  // namespace

static_assert((1u << kPassCount) <= StageVariants::kInputStates,
              "a drawn-input mask must name every pass");

unsigned DrawnMask(const PassOutputs& outputs) {
    unsigned mask = 0;
    for (int i = 0; i < kPassCount; ++i)
        if (outputs.drawn[i]) mask |= 1u << i;
    return mask;
}


const float* Silkrun::TrialSettings(int k) {
    const float* now = ParamValues();
    std::copy(now, now + trial_.size(), trial_.begin());
    const unsigned flips = kOrder.flips[k];
    for (int i = 0; i < kWarmedCount; ++i) {
        if (!(flips & (1u << i))) continue;
        const auto index = static_cast<std::size_t>(WarmedControl(p_, i));
        // Off goes to 0; on goes to the default, or to 1 for a control off by default.
        const float byDefault = ParamInfo(static_cast<FFUInt32>(index))->defaultValue;
        const float on = byDefault > kStageOff ? byDefault : 1.0f;
        trial_[index] = trial_[index] > kStageOff ? 0.0f : on;
    }
    return trial_.data();
}

bool Silkrun::TrialRun(const fx::FrameContext& host, const float* params, bool ahead) {
    const FrameValues values = DeriveFrameValues(host, params, p_, clocks_);
    PassOutputs outputs;
    for (int i = 0; i < kPassCount; ++i) outputs.targets[i] = &passes_[i]->target();
    const PassFrame f{host, values, params, p_, clocks_, drawContext_, noise_.id, outputs};
    programs_->TakeWork();
    programs_->SetAhead(ahead);
    bool worked = false;
    for (const PassRow& row : kPassTable) {
        const int i = PassIndex(row.pass);
        programs_->of(row.pass).SetInputs(DrawnMask(outputs));
        outputs.drawn[i] = passes_[i]->Run(f);
        if (programs_->TakeWork()) {
            worked = true;
            break;
        }
    }
    programs_->SetAhead(false);
    return worked || programs_->Building();
}

bool Silkrun::Prepare(const fx::FrameContext& host) {
    // A new size or quality gives the targets new sizes: look at everything again.
    const float quality = Value(p_.quality);
    if (host.width != warmedWidth_ || host.height != warmedHeight_ || quality != warmedQuality_) {
        warmedWidth_ = host.width;
        warmedHeight_ = host.height;
        warmedQuality_ = quality;
        nextTrial_ = 0;
        quietTrials_ = 0;
        settled_ = false;
    }
    // A settled frame makes no trial, so it must not touch GL state either.
    if (showing_ && settled_) return true;
    // Trials draw one pixel each; the host's scissor is read and put back once
    // a frame, however many trials the frame makes. It must be back before a
    // pass-through frame copies the input, which the scissor would cut.
    const fx::OnePixelScissor scissor;
    if (!showing_) {
        // Start-up: the programs the current settings draw with, one a frame;
        // the first frame that finds nothing left to do is the first full one.
        if (TrialRun(host, TrialSettings(0), false)) return false;
        showing_ = true;
        return true;
    }
    // Then every on/off pattern, until a whole round finds nothing to do. A
    // trial that did work is run again the next frame, until it does none.
    for (int i = 0; i < kTrialsPerFrame && !settled_; ++i) {
        if (TrialRun(host, TrialSettings(nextTrial_), true)) {
            quietTrials_ = 0;
            break;
        }
        nextTrial_ = (nextTrial_ + 1) % kTrials;
        settled_ = ++quietTrials_ >= kTrials;
    }
    return true;
}
