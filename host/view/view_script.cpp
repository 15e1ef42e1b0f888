/*
 * Turns a script's text into a list of actions and hands them out frame by frame. ParseScript
 * splits each line into its first word and the rest, sends preset and record to ParseTwoWord, and
 * looks other words up in kWords, whose entry decides how the rest is checked. ScriptRunner::Due
 * then walks the list with a cursor and a countdown, so a wait holds back everything after it.
 * Parsing ends at the first bad line, and the actions before it are already in the caller's vector
 * by then.
 */
#include "host/view/view_script.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

// Carriage returns count as blanks, so a file with Windows line ends parses the same.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The whole text must be a number: "12x" leaves end at the x and fails. strtod also accepts "inf"
// and "nan", which the last test refuses. value is overwritten even on failure.
bool Number(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && std::isfinite(value);
}

// One entry of the action table; argument picks the check that ParseScript makes on the rest of
// the line.
struct Word {
    const char* word;
    ViewAction::Kind kind;
    enum Argument { kNone, kText, kNumber, kCount, kSwitch } argument;
};

// preset and record are not here because ParseScript handles them before it searches the table.
// The two follow words share one kind, so the runner's caller can't tell them apart.
const Word kWords[] = {
    {"set", ViewAction::kSet, Word::kText},
    {"tap", ViewAction::kTap, Word::kNone},
    {"bpm", ViewAction::kBpm, Word::kNumber},
    {"speed", ViewAction::kSpeed, Word::kNumber},
    {"play", ViewAction::kPlay, Word::kNone},
    {"pause", ViewAction::kPause, Word::kNone},
    {"step", ViewAction::kStep, Word::kNone},
    {"follow-audio", ViewAction::kFollowAudio, Word::kSwitch},
    {"follow-link", ViewAction::kFollowAudio, Word::kSwitch},
    {"screenshot", ViewAction::kScreenshot, Word::kText},
    {"window-shot", ViewAction::kWindowShot, Word::kText},
    {"input", ViewAction::kInput, Word::kText},
    {"view", ViewAction::kView, Word::kText},
    {"modulate", ViewAction::kModulate, Word::kText},
    {"unmodulate", ViewAction::kUnmodulate, Word::kText},
    {"randomise", ViewAction::kRandomise, Word::kNone},
    {"reset", ViewAction::kReset, Word::kNone},
    {"wait", ViewAction::kWait, Word::kCount},
    {"quit", ViewAction::kQuit, Word::kNone},
};

// "preset save|load PATH" and "record start PATH|stop": a verb, then the rest.
bool ParseTwoWord(const std::string& head, const std::string& rest, ViewAction& action,
                  std::string& why) {
    // The extraction stops after the verb and getline takes all that remains, so a path may hold
    // spaces: "save my look.txt" gives "save" and "my look.txt".
    std::istringstream words(rest);
    std::string verb;
    words >> verb;
    std::string argument;
    std::getline(words, argument);
    argument = Trim(argument);
    if (head == "preset" && (verb == "save" || verb == "load")) {
        action.kind = verb == "save" ? ViewAction::kPresetSave : ViewAction::kPresetLoad;
        action.text = argument;
        if (argument.empty()) why = "preset " + verb + " needs a path";
        return argument.size() > 0;
    }
    if (head == "record" && verb == "start") {
        action.kind = ViewAction::kRecordStart;
        action.text = argument;
        if (argument.empty()) why = "record start needs a path";
        return argument.size() > 0;
    }
    // Trailing text after stop fails this test and ends in the usage message below.
    if (head == "record" && verb == "stop" && argument.empty()) {
        action.kind = ViewAction::kRecordStop;
        return true;
    }
    why = head == "preset" ? "preset takes save PATH or load PATH"
                           : "record takes start PATH or stop";
    return false;
}

}  // namespace

bool ParseScript(const std::string& text, std::vector<ViewAction>& actions, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before blank lines and comments are skipped, so the number in a message matches
        // the line in the file.
        ++number;
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        const auto space = line.find_first_of(" \t");
        // The line is trimmed and not empty, so head has at least one character; with no blank in
        // the line, npos makes it the whole line.
        const std::string head = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : Trim(line.substr(space));
        ViewAction action;
        action.line = number;
        std::string why;
        bool ok = false;
        if (head == "preset" || head == "record") {
            ok = ParseTwoWord(head, rest, action, why);
        } else {
            const Word* word = nullptr;
            for (const Word& w : kWords)
                if (head == w.word) word = &w;
            if (!word) {
                why = "unknown action \"" + head + "\"";
            } else {
                action.kind = word->kind;
                switch (word->argument) {
                    case Word::kNone:
                        ok = rest.empty();
                        if (!ok) why = head + " takes no argument";
                        break;
                    case Word::kText:
                        action.text = rest;
                        ok = !rest.empty();
                        if (!ok) why = head + " needs an argument";
                        break;
                    case Word::kNumber:
                        ok = Number(rest, action.number) && action.number > 0.0;
                        if (!ok) why = head + " needs a positive number, not \"" + rest + "\"";
                        break;
                    case Word::kSwitch:
                        ok = rest == "on" || rest == "off";
                        action.number = rest == "on" ? 1.0 : 0.0;
                        if (!ok) why = head + " takes on or off, not \"" + rest + "\"";
                        break;
                    case Word::kCount:
                        // Zero is allowed here, unlike for bpm and speed, but a fraction such as
                        // 2.5 is not.
                        ok = Number(rest, action.number) && action.number >= 0.0 &&
                             action.number == std::floor(action.number);
                        if (!ok)
                            why = head + " needs a whole number of frames, not \"" + rest + "\"";
                        break;
                }
            }
        }
        if (!ok) {
            if (error) *error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        actions.push_back(action);
    }
    return true;
}

std::vector<ViewAction> ScriptRunner::Due() {
    std::vector<ViewAction> due;
    // After "wait 2" is read in one call, the next call counts down to 1 and returns nothing, and
    // the one after reaches 0 and goes on with the following action.
    if (waiting_ > 0 && --waiting_ > 0) return due;
    while (next_ < actions_.size()) {
        const ViewAction& a = actions_[next_++];
        if (a.kind == ViewAction::kWait) {
            waiting_ = static_cast<long>(a.number);
            // The countdown starts with the next call; "wait 0" has no effect and the loop carries
            // on in this one.
            if (waiting_ > 0) break;
            continue;
        }
        due.push_back(a);
        // With the cursor at the end and waiting_ at 0 here, finished() is true from now on.
        if (a.kind == ViewAction::kQuit) {
            next_ = actions_.size();  // nothing runs after quit
            break;
        }
    }
    return due;
}
