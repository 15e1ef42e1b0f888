#pragma once
// The view's time: play and pause, a single step, a speed factor. The beat
// sent on it is the show core's.

class LiveClock {
public:
    // fps > 0: every frame advances by exactly 1/fps (a fixed frame step);
    // fps = 0: by the wall-clock time between frames.
    explicit LiveClock(double fps = 0.0) : fps_(fps) {}

    // Moves time on by one frame; wallSeconds is the time since the last frame.
    // Paused, time stands still unless a single step was asked for.
    void Advance(double wallSeconds);
    void SetPlaying(bool playing) { playing_ = playing; }
    bool playing() const { return playing_; }
    // One frame step (or 1/60 s in wall-clock mode) at the next Advance.
    void StepOnce() { stepPending_ = true; }
    void SetSpeed(double speed);
    double speed() const { return speed_; }
    // Effect time in seconds.
    double time() const {
        return fps_ > 0.0 ? base_ + static_cast<double>(steps_) * speed_ / fps_ : base_;
    }

private:
    void Rebase();

    double fps_;
    double speed_ = 1.0;
    bool playing_ = true;
    bool stepPending_ = false;
    // time = base_ + steps_ × speed / fps: counting whole steps keeps a
    // fixed-step run on exactly the times render gives its frames (i / fps).
    double base_ = 0.0;
    long steps_ = 0;
};
