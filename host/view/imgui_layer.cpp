/*
 * Sets up Dear ImGui's context with its GLFW and OpenGL 3 back ends, wraps each frame, and takes
 * them down in reverse order.
 */
#include "host/view/imgui_layer.h"

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

void ImGuiLayer::Start(GLFWwindow* window) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // the layout is fixed; nothing to remember
    ImGui::StyleColorsDark();
    // true installs ImGui's own window callbacks, which pass events on to those set on the window
    // before this call.
    ImGui_ImplGlfw_InitForOpenGL(window, true);
    ImGui_ImplOpenGL3_Init("#version 410 core");
    started_ = true;
}

void ImGuiLayer::Stop() {
    if (!started_) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    started_ = false;
}

void ImGuiLayer::BeginFrame() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
}

void ImGuiLayer::EndFrame() {
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// started_ is tested first because GetIO needs a context.
bool ImGuiLayer::WantsKeys() const { return started_ && ImGui::GetIO().WantCaptureKeyboard; }
