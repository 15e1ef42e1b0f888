// Parameters looked up by the name a user typed.
#include <gtest/gtest.h>

#include "host/core/param_controls.h"

namespace {

HostParam Param(FFUInt32 index, const char* name) {
    HostParam p;
    p.index = index;
    p.name = name;
    return p;
}

TEST(FindParam, ExactNameFirstThenAnyCase) {
    // Two names that differ only in case: each typed exactly finds itself.
    const std::vector<HostParam> params = {Param(0, "Beat Kick"), Param(1, "Glow"), Param(2, "glow")};
    const struct {
        const char* typed;
        int index;  // -1: none
    } cases[] = {
        {"Beat Kick", 0}, {"beat KICK", 0}, {"Glow", 1}, {"glow", 2}, {"GLOW", 1},
        {"Beat", -1},     {"Beat Kick ", -1}, {"", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const HostParam* found = FindParam(params, c.typed);
        if (c.index < 0) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->index, static_cast<FFUInt32>(c.index));
        }
    }
}

}  // namespace
