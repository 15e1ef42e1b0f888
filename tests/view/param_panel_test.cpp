// The panel on a Dear ImGui context with no window: a user's clicks on its
// rows come back as actions, and the panel itself changes no value.
#include "host/view/param_panel.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <set>
#include <string>
#include <vector>

#include "host/view/panel_layout.h"

namespace {

HostParam Param(FFUInt32 index, const char* name, FFUInt32 type, float def, float lo, float hi) {
    HostParam p;
    p.index = index;
    p.name = name;
    p.type = type;
    p.group = "Look";
    p.defaultValue = def;
    p.min = lo;
    p.max = hi;
    return p;
}

class HeadlessImGui : public ::testing::Test {
protected:
    void SetUp() override {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(600.0f, 700.0f);
        io.DeltaTime = 1.0f / 30.0f;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);  // the font atlas a frame needs
    }
    void TearDown() override { ImGui::DestroyContext(); }

    // One frame of the panel with the mouse at (x, y), its button as given.
    std::vector<ViewAction> Frame(const ParamPanel& panel, PanelState& state, float x, float y,
                                  bool down) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(x, y);
        io.MouseDown[0] = down;
        ImGui::NewFrame();
        std::vector<ViewAction> asked = panel.Draw(state, clock_, 200.0f, 400.0f, 700.0f);
        ImGui::Render();
        return asked;
    }

    LiveClock clock_{30.0};
};

// A click down the control column of every row: sliders, the toggle and the
// integer hand back exact values by name, within each range; the values the
// panel was given stay as they were.
TEST_F(HeadlessImGui, ClicksOnRowsBecomeValueActions) {
    const std::vector<HostParam> params = {
        Param(0, "Amount", FF_TYPE_STANDARD, 0.25f, -2.0f, 2.0f),
        Param(1, "On", FF_TYPE_BOOLEAN, 1.0f, 0.0f, 1.0f),
        Param(2, "Count", FF_TYPE_INTEGER, 3.0f, 0.0f, 10.0f),
        Param(3, "Fire", FF_TYPE_EVENT, 0.0f, 0.0f, 1.0f),
    };
    HostPluginInfo info;
    info.name = "Test";
    const ParamPanel panel(params, info, ParamDescriptions());
    PanelState state;
    state.values = DefaultValues(params);
    const std::vector<float> given = state.values;

    std::set<std::string> named;
    for (float y = 0.0f; y < 400.0f; y += 4.0f) {
        std::vector<ViewAction> asked = Frame(panel, state, 200.0f + 160.0f, y, true);
        const std::vector<ViewAction> released = Frame(panel, state, 200.0f + 160.0f, y, false);
        asked.insert(asked.end(), released.begin(), released.end());
        EXPECT_EQ(state.values, given) << "at y " << y;
        for (const ViewAction& a : asked) {
            if (a.kind != ViewAction::kValue) continue;
            SCOPED_TRACE(a.text);
            const HostParam* p = nullptr;
            for (const HostParam& q : params)
                if (q.name == a.text) p = &q;
            ASSERT_NE(p, nullptr);
            EXPECT_GE(a.number, p->min);
            EXPECT_LE(a.number, p->max);
            if (p->type != FF_TYPE_STANDARD) {
                EXPECT_EQ(a.number, static_cast<int>(a.number));
            }
            named.insert(a.text);
        }
    }
    EXPECT_EQ(named, (std::set<std::string>{"Amount", "On", "Count", "Fire"}));
}

}  // namespace
