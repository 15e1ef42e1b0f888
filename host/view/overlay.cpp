/*
 * Draws a small see-through window with the frame rate, the effect's GPU time and, when passes
 * have been timed, a stacked bar with a legend. It keeps nothing between frames: the caller fills
 * OverlayFigures and calls it inside an ImGui frame.
 */
#include "host/view/overlay.h"

#include <imgui.h>

namespace {

// One colour per pass, so the bar and its legend read together.
ImU32 PassColour(std::size_t i) {
    static const ImU32 colours[] = {IM_COL32(230, 120, 80, 255),  IM_COL32(240, 200, 80, 255),
                                    IM_COL32(120, 210, 120, 255), IM_COL32(90, 180, 230, 255),
                                    IM_COL32(170, 120, 230, 255), IM_COL32(220, 220, 220, 255)};
    // Colours repeat after six, so pass 6 looks like pass 0.
    return colours[i % (sizeof colours / sizeof colours[0])];
}

}  // namespace

void DrawOverlay(const OverlayFigures& f, float x, float y) {
    ImGui::SetNextWindowPos(ImVec2(x, y), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.55f);
    // NoInputs lets clicks pass through to what lies beneath.
    ImGui::Begin("##overlay", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs);
    ImGui::Text("%.1f fps   %dx%d", f.fps, f.width, f.height);
    if (f.gpuMs >= 0.0)
        ImGui::Text("effect GPU %.2f ms/frame", f.gpuMs);
    else
        ImGui::TextUnformatted("effect GPU -- ms/frame");
    // A negative time marks a pass that is off; adding it would shrink the total and stretch the
    // other shares.
    double total = 0.0;
    for (const PassTime& p : f.passes)
        if (p.ms > 0.0) total += p.ms;
    if (total > 0.0) {
        const float barWidth = 240.0f, barHeight = 10.0f;
        const ImVec2 at = ImGui::GetCursorScreenPos();
        ImDrawList* draw = ImGui::GetWindowDrawList();
        float left = at.x;
        for (std::size_t i = 0; i < f.passes.size(); ++i) {
            if (f.passes[i].ms <= 0.0) continue;
            // Passes of 1 ms and 3 ms get 60 and 180 of the 240 pixels.
            const float w = static_cast<float>(f.passes[i].ms / total) * barWidth;
            draw->AddRectFilled(ImVec2(left, at.y), ImVec2(left + w, at.y + barHeight),
                                PassColour(i));
            left += w;
        }
        // Draw-list shapes do not move ImGui's cursor, so this reserves the bar's space.
        ImGui::Dummy(ImVec2(barWidth, barHeight));
        for (std::size_t i = 0; i < f.passes.size(); ++i) {
            // Starts a new legend row after every third pass.
            if (i % 3 != 0) ImGui::SameLine();
            ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(PassColour(i)), "%s %s",
                               f.passes[i].name, f.passes[i].ms < 0.0 ? "off" : "");
            if (f.passes[i].ms >= 0.0) {
                ImGui::SameLine(0.0f, 0.0f);
                ImGui::Text("%.2f", f.passes[i].ms);
            }
        }
    }
    if (!f.showing.empty())
        ImGui::TextColored(ImVec4(1, 0.8f, 0.3f, 1), "showing: %s", f.showing.c_str());
    ImGui::End();
}
