/*
 * Keeps one program slot per subset of optional stages, indexed by the subset's bits, and picks
 * the slot each draw uses. Select makes the choice and calls Advance, which moves a slot one step
 * per call: start, poll, then finish or fail. The steps leave a mark in work_ until TakeWork
 * clears it. BuildFull has to succeed first, because Select falls back on the full set but does
 * not build it.
 */
#include "effect/stage_variants.h"

#include "effect/glsl_pieces.h"

// Two switches give four slots, 0 to 3, with 3 the full set. The text and switch pointers are
// kept, not copied, so they must outlive the object. FullSet() reads count_, so count_ must stay
// declared before current_.
StageVariants::StageVariants(const char* fragmentText, const char* name,
                             const char* const* switches, int count, const char* vertexText)
    : text_(fragmentText),
      name_(name),
      switches_(switches),
      count_(count),
      vertex_(vertexText),
      programs_(std::size_t{1} << count),
      failed_(std::size_t{1} << count, 0),
      specialised_(std::size_t{1} << count, 0),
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
    // With two switches and stages = 1, only switches_[1] is defined as 0; the full set adds
    // nothing.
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
        work_ = true;
        return false;
    }
    // Read before Ready() so that a change of linking state across that call counts as work.
    const bool wasLinking = program.linking();
    if (!program.Ready()) {
        if (program.linking() != wasLinking) work_ = true;
        return false;
    }
    if (program.Finish()) return true;
    // Stops Select from trying this set again until Release.
    failed_[stages] = 1;
    return false;
}

fx::ShaderProgram& StageVariants::Select(unsigned stages) {
    stages &= FullSet();
    const bool lean = enabled_ && parallel_ && stages != FullSet() && !failed_[stages];
    if (!live_) {
        current_ = lean && Advance(stages) ? stages : FullSet();
        return programs_[current_];
    }
    // Live, only a trial draw ahead starts or advances a build, and a real
    // frame takes a leaner build only once a trial has drawn with it in this state.
    const bool built =
        lean && (programs_[stages].id() != 0 || (ahead_ && Advance(stages)));
    // A trial skips the Specialised check because it is what makes the first draw.
    const bool usable = built && (ahead_ || Specialised(stages));
    current_ = usable ? stages : FullSet();
    if (!Specialised(current_)) {
        // Marked before the draw, so the caller must draw with the returned program. Input mask 5
        // sets bit 5; inputs_ stays below 64, which keeps the shift valid.
        specialised_[current_] |= std::uint64_t{1} << inputs_;
        work_ = true;
    }
    return programs_[current_];
}

bool StageVariants::TakeWork() {
    const bool work = work_;
    work_ = false;
    return work;
}

bool StageVariants::building() const {
    for (const fx::ShaderProgram& program : programs_)
        if (program.pending()) return true;
    return false;
}

void StageVariants::Release() {
    for (fx::ShaderProgram& program : programs_) program.Release();
    for (char& failed : failed_) failed = 0;
    // Programs built after a release have not drawn in any binding state.
    for (std::uint64_t& states : specialised_) states = 0;
    current_ = FullSet();
    work_ = false;
}
