/*
 * Answers two questions from one static table of bindings: which action a pressed key asks for,
 * and which key labels belong to an action, for the panel's buttons. A new row reaches both
 * lookups and the panel's key list.
 */
#include "host/view/key_map.h"

#include <GLFW/glfw3.h>

const std::vector<KeyBinding>& KeyBindings() {
    static const std::vector<KeyBinding> keys = {
        {GLFW_KEY_SPACE, ViewAction::kTogglePlay, "Space", "play or pause"},
        {GLFW_KEY_PERIOD, ViewAction::kStep, ".", "one frame on"},
        {GLFW_KEY_RIGHT, ViewAction::kStep, "Right", "one frame on"},
        {GLFW_KEY_T, ViewAction::kTap, "T", "tap the tempo"},
        {GLFW_KEY_A, ViewAction::kToggleFollowAudio, "A", "follow the beat of --audio or --link"},
        {GLFW_KEY_S, ViewAction::kScreenshot, "S", "screenshot"},
        {GLFW_KEY_R, ViewAction::kRecordToggle, "R", "record or stop"},
        {GLFW_KEY_O, ViewAction::kToggleOverlay, "O", "figures over the picture"},
        {GLFW_KEY_ESCAPE, ViewAction::kQuit, "Esc", "quit"},
    };
    return keys;
}

bool KeyAction(int key, ViewAction& action) {
    for (const KeyBinding& k : KeyBindings())
        if (k.key == key) {
            action = ViewAction{k.action, {}, 0.0, 0};
            return true;
        }
    return false;
}

// Two keys may share an action, so the labels are gathered in table order: "Step" with kStep
// becomes "Step (. or Right)".
std::string WithKeys(const std::string& text, ViewAction::Kind action) {
    std::string keys;
    for (const KeyBinding& k : KeyBindings())
        if (k.action == action) keys += (keys.empty() ? "" : " or ") + std::string(k.label);
    return keys.empty() ? text : text + " (" + keys + ")";
}
