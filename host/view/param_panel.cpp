/*
 * Draws the whole panel for one frame with Dear ImGui and returns what the user asked for as
 * ViewActions. Groups and help texts are worked out once, in the constructor; Draw then walks down
 * the sections, and DrawRow and DrawMusic append to the same list of actions in the order drawn.
 * Widgets edit copies of the values, which the caller changes when it performs the actions. The
 * text fields and the half-made mapping are the exception and live in PanelState between frames.
 * Draw has to be called inside an ImGui frame.
 */
#include "host/view/param_panel.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <cmath>
#include <filesystem>

#include "host/core/modulation.h"
#include "host/core/param_controls.h"
#include "host/platform/platform.h"
#include "host/view/key_map.h"
#include "host/view/link_following.h"

namespace {

constexpr float kLabelColumn = 150.0f;
constexpr float kSliderWidth = 140.0f;

// Asks about the last item submitted, so it has to come straight after the widget it resets.
bool ResetClicked() { return ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(0); }

void Section(const char* name) {
    ImGui::Spacing();
    ImGui::TextColored(ImVec4(0.55f, 0.8f, 1.0f, 1.0f), "%s", name);
    ImGui::Separator();
}

// The hovered row's description, wrapped to a readable width.
void Tooltip(const std::string& text) {
    if (text.empty() || !ImGui::IsItemHovered()) return;
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 26.0f);
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

}  // namespace

ParamPanel::ParamPanel(const std::vector<HostParam>& params, const HostPluginInfo& info,
                       const ParamDescriptions& descriptions)
    : params_(params), groups_(LayoutPanel(params)), title_(info.name + " - fxhost view") {
    for (const HostParam& p : params) helpTexts_.push_back(descriptions.HelpText(p.name));
}

void ParamPanel::DrawRow(const PanelRow& row, const PanelState& state,
                         std::vector<ViewAction>& actions) const {
    const HostParam& p = params_[row.index];
    // The panel edits a copy; what a user changes becomes an action, performed
    // as a key's or a script's would be.
    const auto set = [&](FFUInt32 index, float value) {
        actions.push_back(ViewAction{ViewAction::kValue, params_[index].name, value, 0});
    };
    float v = state.values[row.index];
    // Rows reuse the label ##v, and ImGui tells widgets apart by label and ID stack; without the
    // pushed index, rows would share one identity.
    ImGui::PushID(static_cast<int>(row.index));
    // The group makes label, control and display text one item, so the tooltip after EndGroup
    // answers over the whole row.
    ImGui::BeginGroup();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(row.label.c_str());
    ImGui::SameLine(kLabelColumn);
    ImGui::SetNextItemWidth(kSliderWidth);
    bool showDisplay = true;
    switch (row.kind) {
        case ControlKind::Slider:
        case ControlKind::Integer: {
            // Both kinds use a float slider and differ in the format. ImGui lets a user type a
            // number past a slider's ends with Ctrl+click, so the value goes through Conform
            // before it is asked for.
            const bool whole = row.kind == ControlKind::Integer;
            if (ImGui::SliderFloat("##v", &v, p.min, p.max, whole ? "%.0f" : "%.3f"))
                set(row.index, Conform(p, v));
            // Queued after any change the same click made, so the default is performed last and
            // wins.
            if (ResetClicked()) set(row.index, p.defaultValue);
            break;
        }
        case ControlKind::Options: {
            // An option's value is its position in the list, so choosing the third sends 2; with
            // no option at the current position the box shows a question mark.
            const std::size_t current = OptionAt(p.options, v);
            const char* preview = current < p.options.size() ? p.options[current].c_str() : "?";
            if (ImGui::BeginCombo("##v", preview)) {
                for (std::size_t o = 0; o < p.options.size(); ++o)
                    if (ImGui::Selectable(p.options[o].c_str(), o == current))
                        set(row.index, static_cast<float>(o));
                ImGui::EndCombo();
            }
            if (ResetClicked()) set(row.index, p.defaultValue);
            showDisplay = false;  // the combo already shows the option's name
            break;
        }
        case ControlKind::Toggle: {
            bool on = ToggleOn(v);
            if (ImGui::Checkbox("##v", &on)) set(row.index, on ? 1.0f : 0.0f);
            if (ResetClicked()) set(row.index, p.defaultValue);
            break;
        }
        case ControlKind::Colour: {
            // A colour is three parameters in a row, red first: a row at index 4 reads and sets 4,
            // 5 and 6, each by its own action.
            float rgb[3];
            for (FFUInt32 c = 0; c < 3; ++c) rgb[c] = state.values[row.index + c];
            const bool changed = ImGui::ColorEdit3("##v", rgb, ImGuiColorEditFlags_Float);
            const bool reset = ResetClicked();
            for (FFUInt32 c = 0; c < 3; ++c) {
                if (changed) set(row.index + c, rgb[c]);
                if (reset) set(row.index + c, params_[row.index + c].defaultValue);
            }
            showDisplay = false;
            break;
        }
        // Only 1 is sent; the view's loop puts the value back to 0 after the effect has processed
        // a frame.
        case ControlKind::Event:
            if (ImGui::Button("trigger")) set(row.index, 1.0f);
            showDisplay = false;
            break;
        case ControlKind::None:
            ImGui::TextDisabled("(%s: not editable here)", ParamTypeName(p.type));
            showDisplay = false;
            break;
    }
    if (showDisplay && row.index < state.displays.size() && !state.displays[row.index].empty()) {
        ImGui::SameLine();
        ImGui::TextDisabled("%s", state.displays[row.index].c_str());
    }
    ImGui::EndGroup();
    Tooltip(helpTexts_[row.index]);
    ImGui::PopID();
}

// Shows the music's levels, then the mappings with their controls, then a line for adding one.
// Changes leave as kModulate text or a kUnmodulate number, so state.mappings stays as it is for
// the whole loop.
void ParamPanel::DrawMusic(PanelState& state, std::vector<ViewAction>& actions) const {
    Section("Music moves controls");
    // Each source's level now, as a row of thin bars.
    std::size_t bar = 0;
    for (const ModulationSource& s : ModulationSources()) {
        if (!s.fromMusic) continue;
        // Three bars to a line: bars 0, 3 and 6 start a new one. Sources not from the music are
        // skipped before the count, so they leave no gap.
        if (bar++ % 3 != 0) ImGui::SameLine();
        const float level = state.levels[static_cast<std::size_t>(s.level)];
        ImGui::ProgressBar(level, ImVec2(112.0f, 0.0f), s.name);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", s.what);
    }
    // A mapping goes out whole, so a change to one of its numbers carries the others along
    // unchanged.
    const auto text = [](const PanelMapping& m) {
        return ModulationText(m.control, m.source, m.amount, m.attackMs, m.releaseMs);
    };
    for (std::size_t i = 0; i < state.mappings.size(); ++i) {
        PanelMapping m = state.mappings[i];
        ImGui::PushID(static_cast<int>(i));
        const float now = i < state.envelopes.size() ? state.envelopes[i] : 0.0f;
        ImGui::ProgressBar(now, ImVec2(60.0f, 0.0f), "");
        ImGui::SameLine();
        ImGui::Text("%s by %s", m.control.c_str(), m.source.c_str());
        ImGui::SameLine();
        // Mappings are numbered from 1 in the action: the first row sends 1.
        if (ImGui::SmallButton("remove")) actions.push_back({ViewAction::kUnmodulate, {}, static_cast<double>(i + 1), 0});
        ImGui::SetNextItemWidth(120.0f);
        // Gathered with |= and not ||, which would stop at the first change and leave the later
        // fields undrawn in that frame.
        bool changed = ImGui::SliderFloat("##amount", &m.amount, -1.0f, 1.0f, "amount %.2f");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(110.0f);
        changed |= ImGui::DragFloat("##attack", &m.attackMs, 1.0f, 0.0f, kLongestEnvelopeMs, "attack %.0f ms");
        ImGui::SameLine();
        ImGui::SetNextItemWidth(110.0f);
        changed |= ImGui::DragFloat("##release", &m.releaseMs, 1.0f, 0.0f, kLongestEnvelopeMs, "release %.0f ms");
        if (changed) actions.push_back({ViewAction::kModulate, text(m), 0.0, 0});
        ImGui::PopID();
    }
    // A new mapping: a control, a source, an amount.
    PanelMapping& adding = state.adding;
    ImGui::SetNextItemWidth(150.0f);
    if (ImGui::BeginCombo("##control", adding.control.empty() ? "control" : adding.control.c_str())) {
        for (const HostParam& p : params_)
            // What a mapping takes: a value a control holds (param_controls.h).
            if (HoldsValue(ControlKindOf(p)) && ImGui::Selectable(p.name.c_str()))
                adding.control = p.name;
        ImGui::EndCombo();
    }
    ImGui::SameLine();
    ImGui::SetNextItemWidth(110.0f);
    if (ImGui::BeginCombo("##source", adding.source.empty() ? "source" : adding.source.c_str())) {
        for (const ModulationSource& s : ModulationSources())
            if (ImGui::Selectable(s.name)) adding.source = s.name;
        ImGui::EndCombo();
    }
    ImGui::SameLine();
    // The button comes first in the condition so that it is drawn while a choice is still missing;
    // a click then does nothing.
    if (ImGui::Button("add") && !adding.control.empty() && !adding.source.empty())
        actions.push_back({ViewAction::kModulate, text(adding), 0.0, 0});
}

std::vector<ViewAction> ParamPanel::Draw(PanelState& state, const LiveClock& clock, float x,
                                         float width, float height) const {
    std::vector<ViewAction> actions;
    auto ask = [&actions](ViewAction::Kind kind, std::string text = {}, double number = 0.0) {
        actions.push_back(ViewAction{kind, std::move(text), number, 0});
    };
    ImGui::SetNextWindowPos(ImVec2(x, 0.0f), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(width, height), ImGuiCond_Always);
    ImGui::Begin(title_.c_str(), nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoSavedSettings);

    Section("Time and beat");
    if (ImGui::Button(WithKeys(clock.playing() ? "Pause" : "Play", ViewAction::kTogglePlay).c_str())) ask(ViewAction::kTogglePlay);
    ImGui::SameLine();
    if (ImGui::Button(WithKeys("Step", ViewAction::kStep).c_str())) ask(ViewAction::kStep);
    float speed = static_cast<float>(clock.speed());
    ImGui::SetNextItemWidth(120.0f);
    if (ImGui::SliderFloat("speed", &speed, 0.0f, 4.0f, "%.2fx"))
        ask(ViewAction::kSpeed, {}, speed);
    if (ResetClicked()) ask(ViewAction::kSpeed, {}, 1.0);
    float bpm = state.bpm;
    ImGui::SetNextItemWidth(120.0f);
    if (ImGui::InputFloat("BPM", &bpm, 1.0f, 10.0f, "%.1f")) ask(ViewAction::kBpm, {}, bpm);
    ImGui::SameLine();
    if (ImGui::Button(WithKeys("Tap", ViewAction::kTap).c_str())) ask(ViewAction::kTap);
    const double phase = state.barPhase;
    char beat[32];
    // The phase runs from 0 to 1 over four beats: 0.6 gives 2.4, cut to 2, so the bar reads beat 3
    // of 4.
    std::snprintf(beat, sizeof beat, "beat %d of 4", static_cast<int>(phase * 4.0) + 1);
    ImGui::ProgressBar(static_cast<float>(phase), ImVec2(-1.0f, 0.0f), beat);
    ImGui::Text("time %.2f s", clock.time());
    if (state.heard.present) {
        bool follow = state.heard.follow;
        const char* followed = state.heard.link ? "follow Link" : "follow audio";
        // The box asks for the state it now shows, 1 or 0, where the key in its label toggles.
        // Link and audio share the action.
        if (ImGui::Checkbox(WithKeys(followed, ViewAction::kToggleFollowAudio).c_str(), &follow))
            ask(ViewAction::kFollowAudio, {}, follow ? 1.0 : 0.0);
        ImGui::SameLine();
        // The beat light: lit for a tenth of a second from each beat heard.
        const bool lit = state.heard.sinceBeat >= 0.0 && state.heard.sinceBeat < 0.1;
        const float radius = ImGui::GetTextLineHeight() * 0.4f;
        const ImVec2 at = ImGui::GetCursorScreenPos();
        ImGui::GetWindowDrawList()->AddCircleFilled(
            ImVec2(at.x + radius, at.y + ImGui::GetTextLineHeight() * 0.5f + 2.0f), radius,
            lit ? IM_COL32(255, 200, 40, 255) : IM_COL32(70, 70, 70, 255));
        // The circle is painted straight into the draw list and takes up no room; Dummy reserves
        // it, so the text that follows does not land on top.
        ImGui::Dummy(ImVec2(radius * 2.0f, ImGui::GetTextLineHeight()));
        ImGui::SameLine();
        // The order of the cases matters: the two for Link come first, so the rest are reached for
        // audio alone, and ended is asked before hasTempo because a track that has ended may still
        // have a tempo.
        const BeatInfo& b = state.heard.beat;
        // After a track, the tracker hears silence: what it was sure of is
        // what the beat holds, and "0 % sure" would say nothing true.
        if (state.heard.link && state.heard.peers > 0)
            ImGui::Text("Link: %s, %.1f BPM", LinkPeers(state.heard.peers).c_str(), b.bpm);
        else if (state.heard.link)
            ImGui::TextDisabled("Link: no peers, the tempo above");
        else if (state.heard.ended && b.hasTempo && state.heard.follow)
            ImGui::Text("track ended; the beat holds %.1f BPM", b.bpm);
        else if (state.heard.ended)
            ImGui::TextDisabled("track ended; the beat is the tempo's, %.1f BPM", state.bpm);
        else if (b.hasTempo)
            ImGui::Text("heard %s, %.0f%% sure", TempoText(b).c_str(), b.confidence * 100.0f);
        else
            ImGui::TextDisabled("listening, %.0f%% sure", b.confidence * 100.0f);
    }

    for (const PanelGroup& group : groups_) {
        if (!ImGui::CollapsingHeader(group.name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) continue;
        for (const PanelRow& row : group.rows) DrawRow(row, state, actions);
    }
    if (ImGui::Button("Randomise")) ask(ViewAction::kRandomise);
    ImGui::SameLine();
    if (ImGui::Button("Reset all")) ask(ViewAction::kReset);
    ImGui::SameLine();
    ImGui::TextDisabled("double-click: default");

    DrawMusic(state, actions);

    Section("Looks");
    ImGui::SetNextItemWidth(200.0f);
    ImGui::InputText("##preset", &state.presetPath);
    ImGui::SameLine();
    if (ImGui::Button("Save")) ask(ViewAction::kPresetSave, state.presetPath);
    ImGui::SameLine();
    if (ImGui::Button("Load")) ask(ViewAction::kPresetLoad, state.presetPath);
    // The list shows bare names, without folder and extension, while the action carries the path
    // as found.
    for (const std::string& preset : state.presets)
        if (ImGui::Selectable(std::filesystem::path(preset).stem().string().c_str()))
            ask(ViewAction::kPresetLoad, preset);
    if (state.presets.empty()) ImGui::TextDisabled("no presets/ folder with looks found");

    Section("Capture");
    if (ImGui::Button(WithKeys("Screenshot", ViewAction::kScreenshot).c_str())) ask(ViewAction::kScreenshot);
    ImGui::SameLine();
    if (ImGui::Button(
            WithKeys(state.recording ? "Stop recording" : "Record", ViewAction::kRecordToggle).c_str()))
        ask(ViewAction::kRecordToggle);

    Section("Input");
    ImGui::SetNextItemWidth(200.0f);
    ImGui::InputTextWithHint("##input", "performer", &state.inputSource);
    ImGui::SameLine();
    // An empty field means the built-in performer, as its hint says, and is sent as that word.
    if (ImGui::Button("Open"))
        ask(ViewAction::kInput, state.inputSource.empty() ? "performer" : state.inputSource);
    ImGui::TextDisabled("a file dropped on the window opens too");

    Section("Inside the effect");
    // Run fills debugViews only when the probe has targets, so an empty list means a plug-in built
    // without them.
    if (state.debugViews.empty()) {
        ImGui::TextWrapped(
            "Pass times and debug views need the profiling build (build/profile/%s).",
            platform::PluginFileName());
    } else {
        // The action carries the view's label, not its position; shown is within the list whenever
        // Combo reports a choice.
        int shown = state.debugView;
        ImGui::SetNextItemWidth(200.0f);
        if (ImGui::Combo("view", &shown, state.debugViews.data(),
                         static_cast<int>(state.debugViews.size())))
            ask(ViewAction::kView, state.debugViews[static_cast<std::size_t>(shown)]);
    }

    // Read from the table that KeyAction looks keys up in, so the list and the keys agree.
    if (ImGui::CollapsingHeader("Keys"))
        for (const KeyBinding& k : KeyBindings()) ImGui::BulletText("%s: %s", k.label, k.what);

    if (!state.status.empty()) {
        ImGui::Separator();
        ImGui::TextWrapped("%s", state.status.c_str());
    }
    ImGui::End();
    return actions;
}
