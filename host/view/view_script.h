#pragma once
// A script of timed actions for `fxhost view --script`: one action a line,
// run in order after a frame is drawn, `wait N` letting N more frames render
// before the next line. Blank lines and lines starting with # are skipped.
//
//   set NAME=VALUE        a parameter, as --set takes it (applies from the next frame)
//   tap                   one tap-tempo tap
//   bpm N | speed F       the tempo; the speed factor
//   play | pause | step   time control (step: one frame while paused)
//   follow-audio on|off   the beat from --audio, or the clock's own tempo
//   follow-link on|off    the beat from --link's session (the same switch)
//   screenshot PATH       the effect's output at its own size, with alpha
//   window-shot PATH      the whole window, panel included
//   preset save|load PATH
//   input SOURCE            another input, as --input takes it
//   view NAME             a debug view ("output" for the effect's output)
//   record start PATH | record stop
//   randomise | reset     a random look; every parameter to its default
//   wait N                N more frames before the next line
//   quit
#include <string>
#include <vector>

#include "host/view/view_action.h"

// Parses a whole script; false with "line N: ..." for the first bad line.
bool ParseScript(const std::string& text, std::vector<ViewAction>& actions, std::string* error);

// Hands out the actions due after each frame.
class ScriptRunner {
public:
    explicit ScriptRunner(std::vector<ViewAction> actions) : actions_(std::move(actions)) {}
    // Called once per drawn frame: the actions up to the next wait (the wait
    // itself is consumed here, not returned).
    std::vector<ViewAction> Due();
    bool finished() const { return next_ >= actions_.size() && waiting_ == 0; }

private:
    std::vector<ViewAction> actions_;
    std::size_t next_ = 0;
    long waiting_ = 0;
};
