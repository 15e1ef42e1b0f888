/*
 * Checks the FFGL version, ID, name and type the plug-in reports, with no initialise call made
 * here beforehand.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "support/ffgl_host.h"

namespace {

TEST(PluginInfo, InformationExistsFromLoadTime) {
    const auto* info = static_cast<const PluginInfoStruct*>(ffhost::Call(FF_GETINFO, 0).PointerValue);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->APIMajorVersion, 2u);
    EXPECT_EQ(info->APIMinorVersion, 1u);
    EXPECT_EQ(std::memcmp(info->PluginUniqueID, "QMSR", 4), 0);
    // The 16-byte name may lack a terminating null, so strnlen bounds the read.
    EXPECT_EQ(std::string(info->PluginName, strnlen(info->PluginName, 16)), "Qim FX Silkrun");
    EXPECT_EQ(info->PluginType, FF_EFFECT);
}

}  // namespace
