#pragma once
// A pass program together with leaner builds of it that leave out stages the
// frame has switched off. A branch on a uniform still costs its whole body on
// a software rasteriser, and on any driver that sizes registers for the worst
// path; a build without the stage skips that cost and, since the stage would
// not have run, draws the same picture.
#include <string>

#include "gl/shader_program.h"

class StageVariants {
public:
    static constexpr int kMaxStages = 4;

    // switches: the GLSL macro of each stage, bit i of a stage set naming
    // switches[i]; the text defaults every macro to 1.
    // At most kMaxStages switches.
    StageVariants(const char* fragmentText, const char* name, const char* const* switches,
                  int count);

    // Builds the program with every stage; its failure is the effect's.
    bool BuildFull();
    // The program for a set of stages, built on its first use. A set whose
    // build fails falls back to the full program, which draws the same.
    fx::ShaderProgram& Select(unsigned stages);
    // The program Select returned last; the full one before any frame.
    fx::ShaderProgram& current() { return *current_; }
    const fx::ShaderProgram& current() const { return *current_; }
    void Release();

    // Off: every frame uses the full program, for comparing against it.
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    // The fragment text with the switches of the stages not in the set defined as 0.
    std::string Text(unsigned stages) const;

private:
    bool Build(unsigned stages, const char* text);
    unsigned FullSet() const { return (1u << count_) - 1u; }

    const char* text_;
    const char* name_;
    const char* const* switches_;
    int count_;
    bool enabled_ = true;
    fx::ShaderProgram programs_[1 << kMaxStages];
    bool failed_[1 << kMaxStages] = {};
    fx::ShaderProgram* current_;
};
