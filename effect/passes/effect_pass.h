#pragma once
// What the frame asks of every pass: decide whether it draws this frame, draw,
// and say so. A pass that does not draw leaves nothing for later passes to read.
#include "effect/passes/pass_frame.h"
#include "effect/stage_variants.h"
#include "gl/render_target.h"

class EffectPass {
public:
    virtual ~EffectPass() = default;
    // Draws with these programs from now on: built once per GL context and
    // shared by every instance on it, they keep no state between frames.
    void Attach(StageVariants& programs) { programs_ = &programs; }
    // Draws the pass when the frame wants it and its target is usable; true
    // when it drew this frame.
    virtual bool Run(const PassFrame& f) = 0;
    // Deletes the pass's target (GL release); the programs belong to the context's set.
    void Release() { target_.Release(); }
    // The pass's texture as the last frame left it; empty for the composite.
    const fx::RenderTarget& target() const { return target_; }

protected:
    StageVariants* programs_ = nullptr;
    fx::RenderTarget target_;
};
