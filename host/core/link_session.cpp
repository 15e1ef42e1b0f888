#include "host/core/link_session.h"

#include "host/core/tempo_range.h"

#include <cmath>
#include <cstdio>

#if defined(FXHOST_HAS_LINK)
#include <ableton/Link.hpp>

#if defined(__GLIBCXX__) && defined(__linux__) && _GLIBCXX_RELEASE >= 12
// Link's threads wait on a condition variable, which GCC 12's library gives a
// new symbol version only so that a cancelled thread can unwind; nothing here
// cancels a thread. Bound to the version every GCC since 4.3 has, the host
// tools keep to the C++ runtime INSTALL.txt names (GCC 11's).
__asm__(".symver _ZNSt18condition_variable4waitERSt11unique_lockISt5mutexE,"
        "_ZNSt18condition_variable4waitERSt11unique_lockISt5mutexE@GLIBCXX_3.4.11");
#endif
#endif

HeardMusic HeardOfLink(const LinkMoment& m) {
    HeardMusic heard;
    // A session at a tempo no show plays (Link allows up to 999 BPM) is not
    // followed: the beat falls back as for music that stops.
    if (m.peers == 0 || !kTempoRange.Holds(m.bpm)) return heard;
    heard.heard = true;
    heard.beat = HostBeat{static_cast<float>(m.bpm),
                          BarPhaseOfBars(m.beatPhase / LinkSession::kQuantum)};
    return heard;
}

BeatInfo BeatInfoOfLink(const LinkMoment& m) {
    BeatInfo info;
    const HeardMusic heard = HeardOfLink(m);
    if (!heard.beat) return info;
    info.hasTempo = true;
    info.bpm = heard.beat->bpm;
    info.barPhase = heard.beat->barPhase;
    // The session's tempo is not guessed: it is what the peers play.
    info.confidence = 1.0f;
    return info;
}

std::string LinkPeers(std::size_t peers) {
    return std::to_string(peers) + (peers == 1 ? " peer" : " peers");
}

std::string LinkTempoLine(const LinkMoment& m) {
    char tempo[48];
    std::snprintf(tempo, sizeof tempo, "Link tempo %.1f BPM, ", m.bpm);
    std::string line = tempo + LinkPeers(m.peers);
    if (m.peers > 0 && !kTempoRange.Holds(m.bpm))
        line += "; not followed, outside " + kTempoRange.Text() + ": the fixed tempo leads";
    return line;
}

bool LinkTold::Update(const LinkMoment& m) {
    const bool tempoMoved = std::fabs(m.bpm - bpm) >= 0.05;
    if (m.peers == peers && (m.peers == 0 || !tempoMoved)) return false;
    peers = m.peers;
    bpm = m.peers > 0 ? m.bpm : 0.0;
    return true;
}

#if defined(FXHOST_HAS_LINK)

struct LinkSession::Peer {
    explicit Peer(double bpm) : link(bpm) {}
    ableton::Link link;
};

bool LinkSession::Available() { return true; }

bool LinkSession::Join(double bpm, std::string*) {
    peer_ = std::make_unique<Peer>(bpm);
    peer_->link.enable(true);
    return true;
}

LinkMoment LinkSession::Now() const {
    LinkMoment m;
    if (!peer_) return m;
    // The application-thread calls: safe from any thread, unlike the audio
    // thread's, which must stay on one.
    const ableton::Link& link = peer_->link;
    const std::chrono::microseconds now = link.clock().micros();
    const ableton::Link::SessionState state = link.captureAppSessionState();
    m.peers = link.numPeers();
    m.bpm = state.tempo();
    m.beatPhase = state.phaseAtTime(now, kQuantum);
    m.micros = now.count();
    return m;
}

void LinkSession::ProposeTempo(double bpm) {
    if (!peer_) return;
    ableton::Link& link = peer_->link;
    ableton::Link::SessionState state = link.captureAppSessionState();
    state.setTempo(bpm, link.clock().micros());
    link.commitAppSessionState(state);
}

#else

struct LinkSession::Peer {};

bool LinkSession::Available() { return false; }

bool LinkSession::Join(double, std::string* error) {
    if (error) *error = "this build has no Ableton Link (its headers, ableton-link-dev, were missing)";
    return false;
}

LinkMoment LinkSession::Now() const { return LinkMoment(); }

void LinkSession::ProposeTempo(double) {}

#endif

LinkSession::LinkSession() = default;
// Link leaves the session (a bye to the peers) when it is destroyed.
LinkSession::~LinkSession() = default;

HeardMusic LinkSession::At(double) const {
    const LinkMoment m = Now();
    std::lock_guard<std::mutex> lock(mutex_);
    latest_ = m;
    return HeardOfLink(m);
}

BeatInfo LinkSession::Latest() const { return BeatInfoOfLink(LatestMoment()); }

LinkMoment LinkSession::LatestMoment() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return latest_;
}

double LinkSession::SinceBeat(double) const {
    const LinkMoment m = Now();
    if (m.peers == 0 || !(m.bpm > 0.0)) return -1.0;
    return (m.beatPhase - std::floor(m.beatPhase)) * 60.0 / m.bpm;
}
