/*
 * Holds the one GL context and call table that the GL tests share. SetUp stops at the first step
 * that fails and leaves its reason in g_error; g_ready turns true only after all three steps, and
 * GLTest::SetUp fails each test with that reason otherwise.
 */
#include "support/gl_test_environment.h"

#include <string>

#include "gl/gl_loader.h"
#include "host/core/gl_context.h"

namespace testgl {
namespace {

hostgl::Api g_api;
bool g_ready = false;
class Environment;
Environment* g_environment = nullptr;
std::string g_error = "the GL test environment was not installed";

class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!context_.Create(&g_error)) return;
        if (!hostgl::Load(g_api, HostGLContext::GetProc)) {
            g_error = "the host GL calls are incomplete";
            return;
        }
        if (!fx::EnsureGLFunctions()) {
            g_error = "the plug-in's GL entry points could not be loaded";
            return;
        }
        g_ready = true;
        std::printf("GL renderer: %s\n", context_.Renderer().c_str());
    }
    void TearDown() override { context_.Destroy(); }
    bool MakeCurrent() { return context_.MakeCurrent(); }

private:
    HostGLContext context_;
};

}  // namespace

hostgl::Api& gl() { return g_api; }

void GLTest::SetUp() {
    ASSERT_TRUE(g_ready) << g_error;
}

bool MakeEnvironmentCurrent() { return g_environment && g_environment->MakeCurrent(); }

void InstallEnvironment() {
    // GoogleTest takes ownership and deletes the environment itself, so this pointer must not be
    // deleted here.
    g_environment = new Environment;
    ::testing::AddGlobalTestEnvironment(g_environment);
}

}  // namespace testgl
