#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TempDir.h"
#include "glyphery/build_config.h"
#include "platform/crypto.h"
#include "platform/device.h"
#include "platform/files.h"

namespace {

class DeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* old = std::getenv("GLYPHERY_DEVICE_ID")) saved_ = old;
        eng::Files::SetDataPath(dir_.path());
        eng::Device::ResetForTesting();
    }
    void TearDown() override {
        if (saved_.empty()) {
            ::unsetenv("GLYPHERY_DEVICE_ID");
        } else {
            ::setenv("GLYPHERY_DEVICE_ID", saved_.c_str(), 1);
        }
        eng::Device::ResetForTesting();
        eng::Files::SetDataPath({});
    }
    TempDir dir_;
    std::string saved_;
};

TEST_F(DeviceTest, EnvironmentOverridesTheId) {
    ::setenv("GLYPHERY_DEVICE_ID", "forced-id", 1);
    EXPECT_EQ(eng::Device::UniqueIdentifier(), "forced-id");
    ::setenv("GLYPHERY_DEVICE_ID", "other", 1);
    EXPECT_EQ(eng::Device::UniqueIdentifier(), "forced-id");  // cached until reset
    eng::Device::ResetForTesting();
    EXPECT_EQ(eng::Device::UniqueIdentifier(), "other");
}

TEST_F(DeviceTest, IdIsAnAppKeyedHashOfTheMachineIdOrAKeptRandomId) {
    ::unsetenv("GLYPHERY_DEVICE_ID");
    // A copy: the reset below clears the string the call returns.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    const std::string id = eng::Device::UniqueIdentifier();
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    eng::Device::ResetForTesting();
    EXPECT_EQ(eng::Device::UniqueIdentifier(), id);  // stable

    auto machine = eng::Files::ReadText("/etc/machine-id");
    std::string trimmed = machine ? *machine : "";
    while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back()))) {
        trimmed.pop_back();
    }
    if (!trimmed.empty()) {
        const auto mac = eng::Crypto::HmacSha256(eng::Crypto::AsBytes(glyphery::build::kAppName),
                                                 eng::Crypto::AsBytes(trimmed));
        EXPECT_EQ(id, eng::Crypto::Hex(std::span(mac).first(16)));
        EXPECT_EQ(id.find(trimmed), std::string::npos);
        EXPECT_FALSE(eng::Files::Exists(dir_ / "device-id"));
    } else {
        // No machine id here: the random id is kept in the data folder.
        EXPECT_EQ(eng::Files::ReadText(dir_ / "device-id"), id + "\n");
    }
}

}  // namespace
