#include "effect/stage_variants.h"

#include "effect/glsl_pieces.h"

StageVariants::StageVariants(const char* fragmentText, const char* name,
                             const char* const* switches, int count)
    : text_(fragmentText), name_(name), switches_(switches), count_(count),
      current_(&programs_[FullSet()]) {}

bool StageVariants::BuildFull() { return Build(FullSet(), text_); }

bool StageVariants::Build(unsigned stages, const char* text) {
    return programs_[stages].Build(text, name_, nullptr, SilkrunPieces());
}

std::string StageVariants::Text(unsigned stages) const {
    std::string text(text_);
    // The switches go right after the "#version" line, which must stay first.
    const std::size_t lineEnd = text.find('\n');
    const std::size_t at = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
    std::string defines;
    for (int i = 0; i < count_; ++i)
        if (!(stages & (1u << i))) defines += std::string("#define ") + switches_[i] + " 0\n";
    text.insert(at, defines);
    return text;
}

fx::ShaderProgram& StageVariants::Select(unsigned stages) {
    stages &= FullSet();
    if (!enabled_ || failed_[stages]) stages = FullSet();
    if (stages != FullSet() && !programs_[stages].id() &&
        !Build(stages, Text(stages).c_str())) {
        failed_[stages] = true;
        stages = FullSet();
    }
    current_ = &programs_[stages];
    return *current_;
}

void StageVariants::Release() {
    for (fx::ShaderProgram& program : programs_) program.Release();
    for (bool& failed : failed_) failed = false;
    current_ = &programs_[FullSet()];
}
