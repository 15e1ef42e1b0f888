// "The DJ": a Link peer that plays a tempo, for the tests of the front ends
// that follow a Link session. It keeps the session at its tempo (a session
// it joins may have started at another), switches to a second tempo a while
// after someone joined when asked to, and writes on standard output what the
// tests compare with: each change of peers and tempo, and every tenth of a
// second an anchor, Link's clock with the session's beat in its bar of four,
// from which the bar at any later moment follows; and a tempo another peer
// proposed once the peers have met ("foreign tempo").
//
//   link_dj --bpm 128 [--then 140 --after 4] [--seconds 90]
//
// It ends when the peers that joined have all left, or after --seconds.
#include <ableton/Link.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr double kQuantum = 4.0;
constexpr auto kTick = std::chrono::milliseconds(20);
constexpr std::chrono::microseconds kAnchorEvery{100000};

struct Options {
    double bpm = 128.0;
    double then = 0.0;   // > 0: the tempo switched to
    double after = 4.0;  // seconds after the first peer joined
    double seconds = 90.0;
};

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const double value = std::atof(argv[i + 1]);
        if (!std::strcmp(argv[i], "--bpm")) o.bpm = value;
        else if (!std::strcmp(argv[i], "--then")) o.then = value;
        else if (!std::strcmp(argv[i], "--after")) o.after = value;
        else if (!std::strcmp(argv[i], "--seconds")) o.seconds = value;
        else return false;
    }
    return argc % 2 == 1 && o.bpm > 0.0 && o.seconds > 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: link_dj --bpm BPM [--then BPM --after SECONDS] [--seconds S]\n");
        return 2;
    }
    ableton::Link link(o.bpm);
    link.enable(true);
    const auto start = std::chrono::steady_clock::now();
    auto joined = start;
    std::size_t peers = 0;
    bool everJoined = false;
    double playing = o.bpm;
    double committed = o.bpm;  // the tempo the DJ last gave the session
    std::chrono::microseconds anchored{0};
    std::printf("tempo %.1f\n", playing);
    while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(o.seconds)) {
        const std::size_t now = link.numPeers();
        if (now != peers) {
            std::printf("peers %zu\n", now);
            peers = now;
            if (now > 0 && !everJoined) {
                everJoined = true;
                joined = std::chrono::steady_clock::now();
            }
        }
        if (everJoined && peers == 0) break;
        if (o.then > 0.0 && everJoined && playing != o.then &&
            std::chrono::steady_clock::now() - joined >= std::chrono::duration<double>(o.after)) {
            playing = o.then;
            std::printf("tempo %.1f\n", playing);
        }
        const std::chrono::microseconds t = link.clock().micros();
        ableton::Link::SessionState state = link.captureAppSessionState();
        // Whatever session it met, the DJ's tempo is the one playing. Once
        // the peers have met (a second after the first joined), any other
        // tempo was proposed by a peer, and is told.
        if (std::fabs(state.tempo() - committed) > 1e-6 && everJoined &&
            std::chrono::steady_clock::now() - joined >= std::chrono::seconds(1))
            std::printf("foreign tempo %.1f\n", state.tempo());
        if (std::fabs(state.tempo() - playing) > 1e-6) {
            committed = playing;
            state.setTempo(playing, t);
            link.commitAppSessionState(state);
            state = link.captureAppSessionState();
        }
        if (t - anchored >= kAnchorEvery) {
            anchored = t;
            std::printf("anchor %lld %.4f %.6f\n", static_cast<long long>(t.count()), state.tempo(),
                        state.phaseAtTime(t, kQuantum));
        }
        std::fflush(stdout);
        std::this_thread::sleep_for(kTick);
    }
    std::printf("done\n");
    return 0;
}
