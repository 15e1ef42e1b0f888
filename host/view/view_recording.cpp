/*
 * Passes the calls on to a recorder whose own recording() state decides what each one does, so no
 * second flag can disagree with it.
 */
#include "host/view/view_recording.h"

#include <filesystem>

bool ViewRecording::Toggle(std::string path, const EffectSession& session, double fps,
                           std::string* error) {
    if (recorder_.recording()) {
        // Taken before Stop, so the message can name the file whatever Stop leaves in the
        // recorder.
        const std::string written = recorder_.path();
        if (!recorder_.Stop(error)) return false;
        say_("wrote " + std::filesystem::absolute(written).string());
        return true;
    }
    if (path.empty()) path = TimestampedName("view-recording", ".mp4");
    if (!recorder_.Start(path, session.width(), session.height(), fps, error)) return false;
    say_("recording to " + std::filesystem::absolute(path).string());
    return true;
}

void ViewRecording::Add(EffectSession& session) {
    if (!recorder_.recording()) return;
    session.ReadOutput(frame_);
    std::string error;
    if (recorder_.Add(frame_, &error)) return;
    // Only the failure that ended the recording is told; an error from Stop after it is dropped.
    say_(error);
    std::string ignored;
    recorder_.Stop(&ignored);
}

bool ViewRecording::Stop(std::string* error) {
    return !recorder_.recording() || recorder_.Stop(error);
}
