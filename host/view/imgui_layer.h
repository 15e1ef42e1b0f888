#pragma once
// Dear ImGui on the view's window: started once the window's GL context is
// current, a frame begun before the panel is drawn and rendered after.
struct GLFWwindow;

class ImGuiLayer {
public:
    void Start(GLFWwindow* window);
    // Safe when never started.
    void Stop();
    void BeginFrame();
    void EndFrame();
    // Keys typed into the panel's text fields are the panel's.
    bool WantsKeys() const;

private:
    bool started_ = false;
};
