#pragma once
// One headless GL 4.1 core context for the whole GL test binary, with the
// plug-in's entry-point table loaded from it and the host-side calls beside it.
#include <gtest/gtest.h>

#include "host/core/host_gl.h"

namespace testgl {

// The host-side GL calls of the current context.
hostgl::Api& gl();

// Makes the environment's context current again, after a test used another.
bool MakeEnvironmentCurrent();

// Fails the current test when no context could be made.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
};

// Installs the context before any test runs; call from main.
void InstallEnvironment();

}  // namespace testgl
