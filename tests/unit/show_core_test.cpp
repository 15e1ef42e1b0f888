// The show core's rules, as every front end meets them: which beat a frame
// sends for each source, what is heard of the music and what the user does;
// and the mappings that move controls with the music and the beat.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "host/core/link_session.h"
#include "host/core/show_core.h"
#include "host/core/track_playback.h"

namespace {

constexpr float kAny = std::numeric_limits<float>::quiet_NaN();
constexpr float kWaiting = 0.001f;  // the bar held at its start, moved once
const HostBeat kHeard{128.0f, 0.5f};

// Music written as a table: heard from `heardFrom`, sure of kHeard from
// `sureFrom`, gone from `goneFrom` on.
class ScriptedMusic final : public MusicTracker {
public:
    ScriptedMusic(double heardFrom, double sureFrom, double goneFrom)
        : heardFrom_(heardFrom), sureFrom_(sureFrom), goneFrom_(goneFrom) {}
    void Hear(const float*, std::size_t count, double) override { heardSamples += count; }
    HeardMusic At(double t) const override {
        HeardMusic m;
        m.heard = t >= heardFrom_ && t < goneFrom_;
        if (m.heard && t >= sureFrom_) m.beat = kHeard;
        return m;
    }
    BeatInfo Latest() const override { return BeatInfo(); }
    double SinceBeat(double) const override { return -1.0; }
    std::size_t heardSamples = 0;

private:
    double heardFrom_, sureFrom_, goneFrom_;
};

struct Want {
    BeatSent sent;
    float bpm = kAny;
    float barPhase = kAny;
};

struct Step {
    double t;
    Want want;
    std::function<void(ShowCore&)> before = nullptr;  // what the user does just before this frame
};

struct RuleCase {
    const char* name;
    double tempo;  // 0: the host's clock
    double heardFrom, sureFrom, goneFrom;  // negative heardFrom: no music at all
    std::vector<Step> steps;
};

// Runs a case's frames, the user's doings before each, and checks each beat sent.
void RunSteps(ShowCore& core, const char* name, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        if (step.before) step.before(core);
        const FrameInputs in = core.Frame(step.t, {});
        const std::string where = std::string(name) + " at " + std::to_string(step.t);
        EXPECT_EQ(core.lastSent(), step.want.sent) << where;
        EXPECT_EQ(in.beat.has_value(), step.want.sent != BeatSent::kNone) << where;
        if (!in.beat) continue;
        if (!std::isnan(step.want.bpm)) {
            EXPECT_FLOAT_EQ(in.beat->bpm, step.want.bpm) << where;
        }
        if (!std::isnan(step.want.barPhase)) {
            EXPECT_NEAR(in.beat->barPhase, BarPhaseOfBars(step.want.barPhase), 1e-5f) << where;
        }
    }
}

constexpr double kNever = 1e9;
constexpr double kNoMusic = -1.0;

TEST(ShowCore, TheBeatSentBySourceHeardAndDone) {
    const double beat128 = 60.0 / 128.0;
    const std::vector<RuleCase> cases = {
        {"host clock alone", 0.0, kNoMusic, 0, 0,
         {{0.0, {BeatSent::kNone}}, {2.0, {BeatSent::kNone}}}},
        {"a tempo alone", 124.0, kNoMusic, 0, 0,
         {{0.0, {BeatSent::kTempo, 124.0f, 0.0f}}, {60.0 / 124.0, {BeatSent::kTempo, 124.0f, 0.25f}}}},
        // Heard but not sure: the bar waits at the tempo, over the host's
        // clock too, so the effect kicks on no beat nobody played.
        {"heard, not sure, over the host clock", 0.0, 0.0, kNever, kNever,
         {{0.0, {BeatSent::kWaiting, kDefaultTempo, 0.0f}}, {1.0, {BeatSent::kWaiting, kDefaultTempo, kWaiting}}}},
        {"heard, not sure, over a tempo", 90.0, 0.0, kNever, kNever,
         {{0.0, {BeatSent::kWaiting, 90.0f, 0.0f}}, {1.0, {BeatSent::kWaiting, 90.0f, kWaiting}}}},
        {"not heard yet, then sure", 90.0, 1.0, 2.0, kNever,
         {{0.5, {BeatSent::kTempo, 90.0f, BarPhase(0.5, 90.0)}}, {1.5, {BeatSent::kWaiting, 90.0f, kWaiting}},
          {2.0, {BeatSent::kMusic, 128.0f, 0.5f}}}},
        // Gone: the tempo carries the music's bar on; the host's clock sends none.
        {"sure, then gone, over a tempo", 90.0, 0.0, 0.0, 3.0,
         {{2.0, {BeatSent::kMusic, 128.0f, 0.5f}}, {3.0 + beat128, {BeatSent::kTempo, 128.0f, 0.5f + 0.25f * (1.0f + static_cast<float>(128.0 / 60.0))}}}},
        {"sure, then gone, over the host clock", 0.0, 0.0, 0.0, 3.0,
         {{2.0, {BeatSent::kMusic, 128.0f, 0.5f}}, {3.5, {BeatSent::kNone}}}},
        // A tempo typed or tapped takes the beat; following gives it back.
        {"a typed tempo takes over", 0.0, 0.0, 0.0, kNever,
         {{1.0, {BeatSent::kMusic, 128.0f, 0.5f}},
          {2.0, {BeatSent::kTempo, 100.0f}, [](ShowCore& c) { EXPECT_TRUE(c.TypeTempo(100.0)); }},
          {3.0, {BeatSent::kMusic, 128.0f, 0.5f}, [](ShowCore& c) { EXPECT_TRUE(c.SetFollowing(true)); }}}},
        {"a tempo out of range changes nothing", 0.0, 0.0, 0.0, kNever,
         {{1.0, {BeatSent::kMusic, 128.0f}, [](ShowCore& c) { EXPECT_FALSE(c.TypeTempo(5000.0)); }}}},
        {"taps take over", 0.0, 0.0, 0.0, kNever,
         {{1.0, {BeatSent::kMusic, 128.0f}},
          {2.5, {BeatSent::kTempo, 120.0f, 0.75f}, [](ShowCore& c) {
               for (int i = 0; i < 4; ++i) c.Tap(10.0 + 0.5 * i, 1.0 + 0.5 * i);
           }}}},
        {"following off", 124.0, 0.0, 0.0, kNever,
         {{1.0, {BeatSent::kTempo, 124.0f}, [](ShowCore& c) { EXPECT_TRUE(c.SetFollowing(false)); }}}},
        {"a tempo setting leaves the music leading", 0.0, 0.0, 0.0, kNever,
         {{1.0, {BeatSent::kMusic, 128.0f}, [](ShowCore& c) { EXPECT_TRUE(c.SetTempo(140.0)); }}}},
    };
    for (const RuleCase& c : cases) {
        ShowCore core;
        ASSERT_TRUE(core.SetTempo(c.tempo)) << c.name;
        if (c.heardFrom >= 0.0)
            core.UseMusic(std::make_unique<ScriptedMusic>(c.heardFrom, c.sureFrom, c.goneFrom), 44100);
        RunSteps(core, c.name, c.steps);
    }
}

TEST(ShowCore, FollowingNeedsMusic) {
    ShowCore core;
    EXPECT_FALSE(core.SetFollowing(true));
    EXPECT_FALSE(core.following());
}

// A Link session written as a table: from each time on, what the session
// tells (its peers, tempo and beat in the bar of four), read as LinkSession
// reads it.
class ScriptedSession final : public MusicTracker {
public:
    explicit ScriptedSession(std::vector<std::pair<double, LinkMoment>> moments)
        : moments_(std::move(moments)) {}
    void Hear(const float*, std::size_t, double) override {}
    HeardMusic At(double t) const override {
        LinkMoment now;
        for (const auto& [from, moment] : moments_)
            if (t >= from) now = moment;
        return HeardOfLink(now);
    }
    BeatInfo Latest() const override { return BeatInfo(); }
    double SinceBeat(double) const override { return -1.0; }

private:
    std::vector<std::pair<double, LinkMoment>> moments_;
};

struct SessionCase {
    const char* name;
    double tempo;  // 0: the host's clock
    std::vector<std::pair<double, LinkMoment>> moments;
    std::vector<Step> steps;
};

// With nobody else in the session its tempo is only ours: the core falls back
// as when music is gone. With a peer the session's tempo and bar lead, four
// beats to the bar, and a tempo typed by hand takes the beat as from music.
TEST(ShowCore, TheBeatSentFromALinkSession) {
    const double beat128 = 60.0 / 128.0;
    const LinkMoment alone{0, 128.0, 2.0, 0};
    const LinkMoment dj{1, 128.0, 2.0, 0};
    const std::vector<SessionCase> cases = {
        {"no peers: the typed tempo", 124.0, {{0.0, alone}},
         {{0.0, {BeatSent::kTempo, 124.0f, 0.0f}}, {60.0 / 124.0, {BeatSent::kTempo, 124.0f, 0.25f}}}},
        {"no peers, no tempo: the host's clock", 0.0, {{0.0, alone}}, {{1.0, {BeatSent::kNone}}}},
        {"a peer: the session's tempo and bar", 124.0, {{0.0, dj}, {1.0, {2, 140.0, 3.0, 0}}},
         {{0.5, {BeatSent::kMusic, 128.0f, 0.5f}}, {1.5, {BeatSent::kMusic, 140.0f, 0.75f}}}},
        {"a peer joins later", 90.0, {{0.0, alone}, {1.0, dj}},
         {{0.5, {BeatSent::kTempo, 90.0f, BarPhase(0.5, 90.0)}}, {1.0, {BeatSent::kMusic, 128.0f, 0.5f}}}},
        {"the peers leave: the session's bar carries on at its tempo", 90.0, {{0.0, dj}, {3.0, alone}},
         {{2.0, {BeatSent::kMusic, 128.0f, 0.5f}},
          {3.0 + beat128, {BeatSent::kTempo, 128.0f, 0.5f + 0.25f * (1.0f + static_cast<float>(128.0 / 60.0))}}}},
        {"a session at a tempo no show plays is not followed", 90.0, {{0.0, dj}, {1.0, {1, 900.0, 0.0, 0}}},
         {{0.5, {BeatSent::kMusic, 128.0f}}, {1.5, {BeatSent::kTempo, 128.0f}}}},
        {"a typed tempo takes the beat; following gives it back", 0.0, {{0.0, dj}},
         {{1.0, {BeatSent::kMusic, 128.0f, 0.5f}},
          {2.0, {BeatSent::kTempo, 100.0f}, [](ShowCore& c) { EXPECT_TRUE(c.TypeTempo(100.0)); }},
          {3.0, {BeatSent::kMusic, 128.0f, 0.5f}, [](ShowCore& c) { EXPECT_TRUE(c.SetFollowing(true)); }}}},
    };
    for (const SessionCase& c : cases) {
        ShowCore core;
        ASSERT_TRUE(core.SetTempo(c.tempo)) << c.name;
        core.UseMusic(std::make_unique<ScriptedSession>(c.moments), 0);
        RunSteps(core, c.name, c.steps);
    }
}

// A track is handed over in step with the clock: by time t exactly the sound
// that plays by t, nothing more while paused, silence past the end.
TEST(TrackPlayback, HandsOverWhatPlaysByEachFrame) {
    ShowCore core;
    auto music = std::make_unique<ScriptedMusic>(0.0, kNever, kNever);
    ScriptedMusic* heard = music.get();
    core.UseMusic(std::move(music), 1000);
    TrackPlayback track(std::vector<float>(1500, 0.25f), 1000);
    const double times[] = {0.0, 1.0 / 30.0, 0.5, 0.5, 1.499, 2.0, 1.0};
    const std::size_t want[] = {0, 33, 500, 500, 1499, 2000, 2000};
    for (std::size_t i = 0; i < std::size(times); ++i) {
        track.PlayTo(times[i], core);
        EXPECT_EQ(heard->heardSamples, want[i]) << "at " << times[i];
    }
}

std::vector<HostParam> Params() {
    std::vector<HostParam> params(3);
    params[0] = {0, "Glow", FF_TYPE_STANDARD, "", 0.2f, 0.0f, 1.0f, {}};
    params[1] = {1, "Strands", FF_TYPE_INTEGER, "", 100.0f, 0.0f, 1000.0f, {}};
    params[2] = {2, "Style", FF_TYPE_OPTION, "", 0.0f, 0.0f, 5.0f, {"A", "B", "C", "D", "E", "F"}};
    return params;
}

struct MappingCase {
    const char* name;
    std::vector<std::string> mappings;
    std::vector<ParamSetting> given;
    double t;  // the bar: 120 BPM from 0
    std::vector<ParamSetting> want;
};

// Beat shapes with no attack or release: the value is the shape's at once.
TEST(ModulationMatrix, MovesControlsFromTheirOwnValueWithinTheirRange) {
    const std::vector<MappingCase> cases = {
        {"no mapping leaves the controls alone", {}, {{0, 0.3f}}, 0.0, {{0, 0.3f}}},
        {"a pulse on the beat lifts the default", {"Glow=beat-pulse:0.5:0:0"}, {}, 0.0, {{0, 0.7f}}},
        {"from the value given", {"Glow=beat-pulse:0.5:0:0"}, {{0, 0.1f}}, 0.0, {{0, 0.6f}}},
        {"a pulse is over a quarter beat in", {"Glow=beat-pulse:0.5:0:0"}, {{0, 0.1f}}, 0.125, {{0, 0.1f}}},
        {"two mappings add, then clamp", {"Glow=bar-sine:0.6:0:0", "Glow=beat-sine:0.6:0:0"}, {{0, 0.1f}}, 0.0, {{0, 1.0f}}},
        {"a negative amount", {"Glow=bar-sine:-1:0:0"}, {{0, 0.4f}}, 0.0, {{0, 0.0f}}},
        {"whole-valued controls stay whole", {"Strands=bar-ramp:0.5:0:0"}, {}, 0.413, {{1, 203.0f}}},
        {"an option moves by options", {"Style=bar-ramp:1:0:0"}, {}, 1.1, {{2, 3.0f}}},
    };
    const std::vector<HostParam> params = Params();
    for (const MappingCase& c : cases) {
        std::vector<Modulation> mappings;
        for (const std::string& text : c.mappings) {
            Modulation m;
            std::string error;
            ASSERT_TRUE(ParseModulation(params, text, m, &error)) << c.name << ": " << error;
            mappings.push_back(m);
        }
        ShowCore core;
        ASSERT_TRUE(core.SetTempo(120.0));
        core.SetModulations(mappings, params);
        const FrameInputs in = core.Frame(c.t, c.given);
        ASSERT_EQ(in.controls.size(), c.want.size()) << c.name;
        for (std::size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_EQ(in.controls[i].index, c.want[i].index) << c.name;
            EXPECT_NEAR(in.controls[i].value, c.want[i].value, 1e-5f) << c.name;
        }
    }
}

TEST(ParseModulation, NamesWhatIsWrong) {
    const struct {
        const char* text;
        const char* says;  // empty: accepted
    } cases[] = {
        {"Glow=bass:0.5", ""},
        {"glow=bass:-0.25:5:400", ""},
        {"Glo=bass:0.5", "did you mean \"Glow\""},
        {"Glow=bas:0.5", "no modulation source \"bas\""},
        {"Glow=bass:1.5", "-1 to 1"},
        {"Glow=bass:0.5:-3", "attack and release"},
        {"Glow=bass:half", "not a number"},
        {"Glow bass 0.5", "CONTROL=SOURCE:AMOUNT"},
    };
    const std::vector<HostParam> params = Params();
    for (const auto& c : cases) {
        Modulation m;
        std::string error;
        const bool ok = ParseModulation(params, c.text, m, &error);
        EXPECT_EQ(ok, std::string(c.says).empty()) << c.text << ": " << error;
        if (!ok) {
            EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
        } else {
            Modulation again;
            ASSERT_TRUE(ParseModulation(params, ModulationText(m), again, &error)) << error;
            EXPECT_EQ(again.index, m.index);
            EXPECT_EQ(again.source, m.source);
            EXPECT_EQ(again.amount, m.amount);
        }
    }
}

}  // namespace
