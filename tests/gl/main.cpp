#include <gtest/gtest.h>

#include <cstdlib>

#include "support/gl_test_environment.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The suite renders as an offline renderer does, every frame carrying the
    // effect from the first; the live start-up has tests of its own, which
    // clear the step while they run.
    setenv("FXQIM_FIXED_DT", "0.016666668", 0);
    testgl::InstallEnvironment();
    return RUN_ALL_TESTS();
}
