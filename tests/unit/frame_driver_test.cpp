// The host core's frame sequence, seen from a plug-in that writes down what
// it is sent: beat, time, only the parameters that changed, then the frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/core/frame_driver.h"

namespace {

struct Sent {
    unsigned code;
    unsigned index;
    float value;
    bool operator==(const Sent& o) const {
        return code == o.code && index == o.index && value == o.value;
    }
};

std::ostream& operator<<(std::ostream& os, const Sent& s) {
    return os << "code " << s.code << " (" << s.index << ", " << s.value << ")";
}

void HOSTGL_APIENTRY NoBind(hostgl::Enum, hostgl::Uint) {}
void HOSTGL_APIENTRY NoViewport(hostgl::Int, hostgl::Int, hostgl::Sizei, hostgl::Sizei) {}

class FrameDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(library_.Load(RECORDING_PLUGIN_PATH, &error)) << error;
        take_ = reinterpret_cast<Take>(library_.Symbol("TakeRecordedCalls"));
        ASSERT_NE(take_, nullptr);
        // The frame binds the host's framebuffer and viewport; no context needed here.
        gl_.BindFramebuffer = &NoBind;
        gl_.Viewport = &NoViewport;
    }

    std::vector<Sent> Taken() {
        unsigned codes[64], indices[64];
        float values[64];
        const int n = take_(codes, indices, values, 64);
        std::vector<Sent> sent;
        for (int i = 0; i < n; ++i) sent.push_back({codes[i], indices[i], values[i]});
        return sent;
    }

    using Take = int (*)(unsigned*, unsigned*, float*, int);
    PluginLibrary library_;
    hostgl::Api gl_;
    Take take_ = nullptr;
    int instance_ = 0;  // any address will do: the recorder keeps no instances
};

TEST_F(FrameDriverTest, SendsBeatTimeChangedParametersThenTheFrame) {
    FrameDriver driver(library_, gl_);
    driver.Attach(&instance_);
    driver.Set(2, 0.25f);
    driver.Set(5, 1.0f);
    HostFrame frame;
    frame.beat = HostBeat{128.0f, 0.5f};
    frame.time = 1.5;
    driver.Frame(frame);
    EXPECT_EQ(Taken(), (std::vector<Sent>{{38, 0, 128.0f},
                                          {20, 0, 0.0f},
                                          {8, 2, 0.25f},
                                          {8, 5, 1.0f},
                                          {17, 0, 0.0f}}));

    // Nothing changed: no parameter goes again; no beat when the host has none.
    frame.beat.reset();
    driver.Set(2, 0.25f);
    driver.Frame(frame);
    EXPECT_EQ(Taken(), (std::vector<Sent>{{20, 0, 0.0f}, {17, 0, 0.0f}}));

    // One change goes once; a value never set (NaN) never goes.
    driver.Set(0, NAN);
    driver.Set(1, NAN);
    driver.Set(2, 0.75f);
    frame.time.reset();
    driver.Frame(frame);
    driver.Frame(frame);
    EXPECT_EQ(Taken(), (std::vector<Sent>{{8, 2, 0.75f}, {17, 0, 0.0f}, {17, 0, 0.0f}}));

    // A new instance knows nothing yet: every value set goes with its first frame.
    int other = 0;
    driver.Attach(&other);
    driver.Frame(frame);
    EXPECT_EQ(Taken(), (std::vector<Sent>{{8, 2, 0.75f}, {8, 5, 1.0f}, {17, 0, 0.0f}}));
}

}  // namespace
