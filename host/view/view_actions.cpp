// What each user action does, whether a key, the panel or a script asked.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "host/core/look.h"
#include "host/core/look_modulations.h"
#include "host/core/param_controls.h"
#include "host/view/live_view.h"
#include "host/view/panel_layout.h"
#include "host/view/preset_store.h"
#include "host/view/window_shot.h"

void LiveView::PerformOrSay(const ViewAction& action) {
    // kInput hands back state_.status itself as its error, so the comparison keeps that message
    // from being said twice.
    std::string error;
    // Some failures are told as they happen (an input that will not open).
    if (!Perform(action, &error) && error != state_.status) Say(error);
}

// Takes the picture from the session's output, where kWindowShot reads the window's framebuffer.
// The path comes by value because an empty one is replaced by a name with the time in it.
bool LiveView::Screenshot(std::string path, std::string* error) {
    if (path.empty()) path = TimestampedName("view-shot", ".png");
    Image output;
    session_->ReadOutput(output);
    if (!WriteScreenshot(path, output, error)) return false;
    Say("wrote " + std::filesystem::absolute(path).string());
    return true;
}

// An open Link session takes precedence: the audio side is then not asked at all.
bool LiveView::SetFollowing(bool on, std::string* error) {
    return link_.open() ? link_.SetFollowing(on, error) : audio_.SetFollowing(on, error);
}

// Makes the same choice between Link and audio as SetFollowing. Callers read wasFollowing before
// they touch the tempo, since the change itself may end the following.
void LiveView::TookTempoByHand(bool wasFollowing) {
    if (link_.open()) link_.TookTempoByHand(wasFollowing);
    else audio_.TookTempoByHand(wasFollowing);
}

// Carries out one action and returns false, with a message, when it fails. An action with nothing
// left to do, such as stopping a recording when none runs, counts as done.
bool LiveView::Perform(const ViewAction& a, std::string* error) {
    switch (a.kind) {
        case ViewAction::kSet: {
            Look look;
            // Resolved into a fresh Look first, so a text that fails leaves the values untouched.
            if (!ResolveSetting(params_, a.text, look, error)) return false;
            for (const ParamSetting& s : look.settings) state_.values[s.index] = s.value;
            for (const std::string& w : look.warnings) Say("warning: " + w);
            return true;
        }
        case ViewAction::kValue:
            if (const HostParam* p = FindParam(params_, a.text)) {
                state_.values[p->index] = Conform(*p, static_cast<float>(a.number));
                return true;
            }
            if (error) *error = UnknownParam(params_, a.text);
            return false;
        // A tempo given by hand wins over the music's until following is
        // switched back on; a Link session is told it instead, as any peer may.
        case ViewAction::kTap: {
            // Both are read before Tap, which can change them: one picks the branch below, the
            // other shows whether the tap gave a new tempo.
            const bool following = show_.following();
            const double before = show_.tempo().bpm();
            show_.Tap(glfwGetTime(), clock_.time());
            // Following a Link session, the taps' tempo goes to the session
            // (once there is one: the first tap only marks the downbeat).
            if (following && link_.open()) {
                show_.SetFollowing(true);
                // If the tempo was 120 and the tap leaves it at 120, nothing is proposed; if the
                // taps now give 124, the session is told 124.
                if (show_.tempo().bpm() != before) link_.Propose(show_.tempo().bpm());
                return true;
            }
            TookTempoByHand(following);
            return true;
        }
        case ViewAction::kBpm: {
            // A tempo outside the range is a field half typed: nothing changes yet.
            const bool following = show_.following();
            if (following && link_.open()) {
                // Only a tempo that SetTempo accepts reaches the session. A refused one still
                // returns true, so no error appears while the user is typing.
                if (show_.SetTempo(a.number)) link_.Propose(a.number);
                return true;
            }
            if (show_.TypeTempo(a.number)) TookTempoByHand(following);
            return true;
        }
        case ViewAction::kFollowAudio: return SetFollowing(a.number != 0.0, error);
        case ViewAction::kToggleFollowAudio: return SetFollowing(!state_.heard.follow, error);
        case ViewAction::kSpeed: clock_.SetSpeed(a.number); return true;
        case ViewAction::kPlay: clock_.SetPlaying(true); return true;
        case ViewAction::kPause: clock_.SetPlaying(false); return true;
        case ViewAction::kTogglePlay: clock_.SetPlaying(!clock_.playing()); return true;
        case ViewAction::kStep: clock_.StepOnce(); return true;
        case ViewAction::kScreenshot: return Screenshot(a.text, error);
        case ViewAction::kWindowShot:
            if (!WriteWindowShot(gl_, window_.framebufferWidth(), window_.framebufferHeight(),
                                 a.text, error))
                return false;
            Say("wrote " + std::filesystem::absolute(a.text).string());
            return true;
        case ViewAction::kPresetSave:
            if (!SavePreset(a.text, params_, state_.values, ModulationsJson(mappings_), error)) return false;
            Say("wrote " + std::filesystem::absolute(a.text).string());
            state_.presets = FindPresets(presetFolders_);  // it may have gone into one of them
            return true;
        case ViewAction::kPresetLoad: {
            // Read as render reads --preset; the controls it does not name keep their values.
            // A look's mappings replace the ones running.
            Look look;
            std::vector<Modulation> mappings;
            // Both reads must succeed before anything is changed, so a preset with a bad mapping
            // leaves the values and the running mappings alone.
            if (!ReadPreset(a.text, presetFolders_, params_, look, error) ||
                !ReadModulations(params_, look, mappings, error))
                return false;
            for (const ParamSetting& s : look.settings) state_.values[s.index] = s.value;
            // The new list replaces the old one even when it is empty, so a look that yields no
            // mappings stops those running.
            Modulate(std::move(mappings));
            Say("loaded " + look.file);
            for (const std::string& w : look.warnings) Say("warning: " + w);
            return true;
        }
        case ViewAction::kInput: {
            const int before = failures_;
            OpenInput(a.text == "performer" ? "" : a.text, false);
            // OpenInput's outcome is judged by two signs. The failure count is needed when the
            // source asked for is already the current one, because the name alone would then match
            // even if reopening failed.
            if (state_.inputSource != (a.text == "performer" ? "" : a.text) ||
                failures_ != before) {
                if (error) *error = state_.status;
                return false;
            }
            return true;
        }
        case ViewAction::kView: {
            const std::vector<DebugView>& views = probe_.Views();
            for (std::size_t i = 0; i < views.size(); ++i)
                if (a.text == views[i].label) {
                    state_.debugView = static_cast<int>(i);
                    return true;
                }
            if (error)
                *error = probe_.hasTargets() ? "no debug view \"" + a.text + "\""
                                             : "debug views need the profiling build of the effect";
            return false;
        }
        case ViewAction::kRecordStart:
            // Toggle would stop a running recording, so a start during one returns first and its
            // path is ignored. kRecordStop guards the opposite case.
            if (recording_.recording()) return true;
            return recording_.Toggle(a.text, *session_, FrameRate(), error);
        case ViewAction::kRecordStop:
            if (!recording_.recording()) return true;
            return recording_.Toggle("", *session_, FrameRate(), error);
        case ViewAction::kRecordToggle: return recording_.Toggle("", *session_, FrameRate(), error);
        case ViewAction::kToggleOverlay: overlay_ = !overlay_; return true;
        case ViewAction::kModulate: {
            Modulation m;
            if (!ParseModulation(params_, a.text, m, error)) return false;
            // The change is made on a copy and handed over whole, so mappings_ is replaced through
            // Modulate here as it is for a preset.
            std::vector<Modulation> next = mappings_;
            // One mapping a control and a source: editing one replaces it.
            const auto same = std::find_if(next.begin(), next.end(), [&m](const Modulation& n) {
                // Both control and source must match. The same control from another source gets
                // its own entry, and a replaced mapping keeps its place, so the numbers
                // kUnmodulate takes do not shift.
                return n.index == m.index && n.source == m.source;
            });
            if (same != next.end()) *same = m;
            else next.push_back(m);
            Modulate(std::move(next));
            return true;
        }
        case ViewAction::kUnmodulate: {
            if (a.text == "all") {
                Modulate({});
                return true;
            }
            // Counted from 1, as the panel and a script show them.
            const double place = a.text.empty() ? a.number : std::strtod(a.text.c_str(), nullptr);
            // Written as a negated range so that NaN is refused too. With an empty list no place
            // can pass.
            if (!(place >= 1.0 && place <= static_cast<double>(mappings_.size()))) {
                if (error) *error = "unmodulate takes all or a mapping's number, 1 to " + std::to_string(mappings_.size());
                return false;
            }
            std::vector<Modulation> next = mappings_;
            // The cast drops any fraction and the 1 turns a place into an index: with three
            // mappings, 3 erases index 2, and 2.5 erases index 1.
            next.erase(next.begin() + static_cast<std::ptrdiff_t>(place) - 1);
            Modulate(std::move(next));
            return true;
        }
        case ViewAction::kRandomise:
            // The seed moves on with each use, so asking again does not repeat the same draw.
            state_.values = Randomised(params_, state_.values, randomSeed_++, descriptions_);
            return true;
        case ViewAction::kReset: state_.values = DefaultValues(params_); return true;
        case ViewAction::kWait: return true;
        case ViewAction::kQuit: quit_ = true; return true;
    }
    // Each case returns by itself, so this is reached only by a kind outside the enum.
    return true;
}
