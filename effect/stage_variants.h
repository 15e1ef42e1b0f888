#pragma once
// A pass program together with leaner builds of it that leave out stages the
// frame has switched off. A branch on a uniform still costs its whole body on
// a software rasteriser, and on any driver that sizes registers for the worst
// path; a build without the stage skips that cost and, since the stage would
// not have run, draws the same picture.
//
// Leaner builds are made in the background where the driver can build without
// blocking (GL_KHR_parallel_shader_compile): a frame that asks for one starts
// it and draws with the full program until the driver reports it complete.
// Without parallel builds the full program is always used: a frame never
// waits for a build.
//
// Live, drivers also specialise a program at its first draw in each binding
// state (which earlier passes' textures are bound), and that can cost many
// frames on a software rasteriser. A live set therefore draws a real frame
// only with builds that have drawn once in that state; trial draws ahead of
// need (SetAhead) make those first draws before they are needed, and every
// Select records the work it did so a caller can bound it to a step per frame.
#include <cstdint>
#include <string>
#include <vector>

#include "gl/shader_program.h"

class StageVariants {
public:
    static constexpr int kMaxStages = 4;

    // switches: the GLSL macro of each stage, bit i of a stage set naming
    // switches[i]; the text defaults every macro to 1. At most kMaxStages
    // switches; a program without any is only ever its full build. A null
    // vertex text selects the shared fullscreen stage.
    StageVariants(const char* fragmentText, const char* name, const char* const* switches = nullptr,
                  int count = 0, const char* vertexText = nullptr);

    // Builds the program with every stage, waiting for it; its failure is the effect's.
    bool BuildFull();
    // Whether leaner builds may be started, without waiting, during frames.
    void SetParallelBuilds(bool available) { parallel_ = available; }
    // The program for a set of stages: its leaner build once complete, the
    // full program until then, or when it fails (the full one draws the same).
    fx::ShaderProgram& Select(unsigned stages);
    // The program Select returned last; the full one before any frame.
    fx::ShaderProgram& current() { return programs_[current_]; }
    const fx::ShaderProgram& current() const { return programs_[current_]; }
    // The build of a stage set, made or not; the full set is stages() - 1.
    const fx::ShaderProgram& build(unsigned stages) const { return programs_[stages]; }
    int stages() const { return 1 << count_; }
    void Release();

    // Off: every frame uses the full program, for comparing against it.
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    // Live: a real frame draws only with a build that has already drawn in the
    // same binding state, and starts no build itself. Off (rendering offline):
    // any finished build is used at once, as its first draw costs only time.
    void SetLive(bool live) { live_ = live; }
    // The passes that drew before this one in the coming draw, bit i for pass
    // i: whether their textures are bound is part of what drivers specialise on.
    void SetInputs(unsigned drawnMask) { inputs_ = drawnMask % kInputStates; }
    // On: the next Selects are trial draws ahead of need, which also start
    // and advance leaner builds and draw with them as soon as they are built.
    void SetAhead(bool ahead) { ahead_ = ahead; }
    // Whether a Select since the last call did work the driver pays for on this
    // thread: a build step, or a first draw in a binding state.
    bool TakeWork();
    // Whether a leaner build has been started and is not finished yet.
    bool building() const;

    // The fragment text with the switches of the stages not in the set defined as 0.
    std::string Text(unsigned stages) const;

private:
    unsigned FullSet() const { return (1u << count_) - 1u; }
    // Starts, polls or finishes the set's build; true once it is usable.
    bool Advance(unsigned stages);
public:
    // Drawn-input masks: one bit per pass before this one (at most six).
    static constexpr unsigned kInputStates = 64;

private:
    bool Specialised(unsigned stages) const { return (specialised_[stages] >> inputs_) & 1u; }

    const char* text_;
    const char* name_;
    const char* const* switches_;
    int count_;
    const char* vertex_;
    bool enabled_ = true;
    bool parallel_ = false;
    // By stage set; made once, at construction.
    std::vector<fx::ShaderProgram> programs_;
    std::vector<char> failed_;
    // By stage set: bit m set once the build has drawn with drawn-input mask m.
    std::vector<std::uint64_t> specialised_;
    unsigned current_;
    bool live_ = false;
    bool ahead_ = false;
    unsigned inputs_ = 0;
    bool work_ = false;
};
