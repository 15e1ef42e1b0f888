#pragma once
// The view's time and beat: play and pause, a single step, a speed factor, the
// tempo (typed or tapped) and the bar phase sent to the effect as render --bpm
// sends it.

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

    void SetBpm(double bpm);
    double bpm() const { return bpm_; }
    // A tap at host wall-clock time now: taps less than 2 s apart average into
    // the tempo; the first tap of a series marks the downbeat.
    void Tap(double now);
    // Takes the tempo and bar phase heard in music as the clock's own from
    // now on, so the bar carries on from there when the music stops leading.
    void Follow(double bpm, double barPhase);
    // Four beats to the bar, from the downbeat, in 0..1.
    double BarPhase() const;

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

    double bpm_ = 120.0;
    double downbeat_ = 0.0;  // effect time of the bar's start
    double lastTap_ = -1.0;
    double firstTap_ = 0.0;
    int taps_ = 0;
};
