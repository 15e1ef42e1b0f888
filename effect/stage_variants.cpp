#include "effect/stage_variants.h"

#include "effect/glsl_pieces.h"

StageVariants::StageVariants(const char* fragmentText, const char* name,
                             const char* const* switches, int count, const char* vertexText)
    : text_(fragmentText),
      name_(name),
      switches_(switches),
      count_(count),
      vertex_(vertexText),
      programs_(std::size_t{1} << count),
      failed_(std::size_t{1} << count, 0),
      current_(FullSet()) {}

bool StageVariants::BuildFull() {
    return programs_[FullSet()].Build(text_, name_, vertex_, SilkrunPieces());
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

bool StageVariants::Advance(unsigned stages) {
    fx::ShaderProgram& program = programs_[stages];
    if (program.id()) return true;
    if (!program.pending()) {
        program.Start(Text(stages).c_str(), name_, vertex_, SilkrunPieces());
        return false;
    }
    if (!program.Ready()) return false;
    if (program.Finish()) return true;
    failed_[stages] = 1;
    return false;
}

fx::ShaderProgram& StageVariants::Select(unsigned stages) {
    stages &= FullSet();
    const bool lean = enabled_ && parallel_ && stages != FullSet() && !failed_[stages];
    current_ = lean && Advance(stages) ? stages : FullSet();
    return programs_[current_];
}

void StageVariants::Release() {
    for (fx::ShaderProgram& program : programs_) program.Release();
    for (char& failed : failed_) failed = 0;
    current_ = FullSet();
}
