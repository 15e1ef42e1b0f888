#pragma once
// The view's recording: the effect's output, frame by frame, while the user
// has it on.
#include <functional>
#include <string>

#include "host/core/effect_session.h"
#include "host/view/capture.h"

class ViewRecording {
public:
    using Say = std::function<void(const std::string&)>;
    explicit ViewRecording(Say say) : say_(std::move(say)) {}

    // Starts at path (empty: a name with the time in it) or, when on, stops
    // and tells the file written; false with why.
    bool Toggle(std::string path, const EffectSession& session, double fps, std::string* error);
    // Once a frame while on: the output just drawn. A failure is told and ends it.
    void Add(EffectSession& session);
    // Finishes the file, if any; false with why.
    bool Stop(std::string* error);
    bool recording() const { return recorder_.recording(); }

private:
    Say say_;
    Recorder recorder_;
    Image frame_;
};
