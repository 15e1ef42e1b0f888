#include "host/core/beat_rule.h"

BeatSent ChooseBeat(bool tempoSet, bool following, MusicState music) {
    if (following && music == MusicState::kSure) return BeatSent::kMusic;
    // Music is playing but its beat is not known: kicking on the effect's own
    // clock would be kicking on beats nobody played, so the bar waits, over a
    // tempo and over the host's clock alike.
    if (following && music == MusicState::kUnsure) return BeatSent::kWaiting;
    return tempoSet ? BeatSent::kTempo : BeatSent::kNone;
}

std::optional<HostBeat> BeatOf(BeatSent sent, const std::optional<HostBeat>& music,
                               const HostBeat& tempo, bool first) {
    switch (sent) {
        case BeatSent::kNone: return std::nullopt;
        case BeatSent::kTempo: return tempo;
        case BeatSent::kMusic: return music ? music : std::optional<HostBeat>(tempo);
        case BeatSent::kWaiting: return WaitingBeat(tempo.bpm, first);
    }
    return std::nullopt;
}
