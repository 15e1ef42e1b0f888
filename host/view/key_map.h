#pragma once
// The view's keys: one table of key, action and the key's name as the panel
// shows it beside the control that does the same.
#include <string>
#include <vector>

#include "host/view/view_action.h"

struct KeyBinding {
    int key;                // GLFW's key code
    ViewAction::Kind action;
    const char* label;      // the key as a user reads it
    const char* what;       // what it does, for the panel's list of keys
};

// Every key the view answers, in the order the panel lists them.
const std::vector<KeyBinding>& KeyBindings();

// The action a key asks for; false for a key the view does not use.
bool KeyAction(int key, ViewAction& action);

// text, then the keys that do the same in brackets ("Screenshot (S)"); text
// alone when no key does.
std::string WithKeys(const std::string& text, ViewAction::Kind action);
