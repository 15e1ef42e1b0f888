// What the front ends tell of a Link session as it changes: each change of
// peers or of the tempo shown once, nothing while it holds. No session is
// joined here: the moments are written as a table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/link_session.h"

namespace {

struct ToldCase {
    LinkMoment moment;
    bool told;
    const char* line;  // LinkTempoLine when told with a peer; empty otherwise
};

TEST(LinkTold, TellsEachChangeOnce) {
    const std::vector<ToldCase> steps = {
        {{0, 120.0, 0.0, 0}, false, ""},  // alone from the start: nothing to tell
        {{1, 128.0, 1.0, 0}, true, "Link tempo 128.0 BPM, 1 peer"},
        {{1, 128.0, 2.0, 0}, false, ""},   // the bar moves on: no news
        {{1, 128.02, 3.0, 0}, false, ""},  // drift under a tenth of a BPM
        {{1, 140.0, 0.0, 0}, true, "Link tempo 140.0 BPM, 1 peer"},
        {{3, 140.0, 1.0, 0}, true, "Link tempo 140.0 BPM, 3 peers"},
        {{0, 140.0, 1.0, 0}, true, ""},  // everyone left
        {{0, 90.0, 1.0, 0}, false, ""},  // our own tempo alone is not the session's news
        {{1, 140.0, 1.0, 0}, true, "Link tempo 140.0 BPM, 1 peer"},  // back, at the tempo last told
        {{1, 900.0, 1.0, 0}, true,
         "Link tempo 900.0 BPM, 1 peer; not followed, outside 20 to 400 BPM: the fixed tempo leads"},
    };
    LinkTold told;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const ToldCase& step = steps[i];
        EXPECT_EQ(told.Update(step.moment), step.told) << "step " << i;
        if (*step.line) {
            EXPECT_EQ(LinkTempoLine(step.moment), step.line) << "step " << i;
        }
    }
}

}  // namespace
