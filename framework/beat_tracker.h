#pragma once
// Turns the host's tempo and bar phase into a beat position with beat and bar
// flags; runs freely at the last tempo until the host's phase moves.

namespace fx {

// The tempos a host may send: anything else keeps the previous tempo. Host
// tools that find a tempo themselves ask the same question before sending it.
constexpr bool AcceptsTempo(float tempo) { return tempo > 1.0f && tempo < 1000.0f; }

struct BeatState {
    float barPhase;
    double beatPos;
    bool newBeat;
    bool newBar;
};

class BeatTracker {
public:
    // The host's beat call (code 38): tempo and bar phase, each ignored when unusable.
    void SetHostBeat(float tempo, float barPhase);
    // Once per processed frame, after the frame step.
    BeatState Update(double step);

    float tempo() const { return tempo_; }

private:
    float tempo_ = 120.0f;
    float hostBarPhase_ = 0.0f;
    float lastBarPhase_ = -1.0f;
    bool followHost_ = false;
    double barCount_ = 0.0;
    double freeBeat_ = 0.0;
    double lastBeatPos_ = -1.0;
};

}  // namespace fx
