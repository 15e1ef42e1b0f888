#include <gtest/gtest.h>

#include "support/gl_test_environment.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testgl::InstallEnvironment();
    return RUN_ALL_TESTS();
}
