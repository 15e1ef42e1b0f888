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

    // The fragment text with the switches of the stages not in the set defined as 0.
    std::string Text(unsigned stages) const;

private:
    unsigned FullSet() const { return (1u << count_) - 1u; }
    // Starts, polls or finishes the set's build; true once it is usable.
    bool Advance(unsigned stages);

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
    unsigned current_;
};
