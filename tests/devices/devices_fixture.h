#pragma once
// Each test runs in a fresh temporary directory that is its current
// directory, with no port settings from the environment or the user's own
// settings directory (which points into the temporary directory).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/scoped_env.h"
#include "common/temp_dir.h"
#include "platform/errors.h"

namespace devices_test {

using testcommon::CodeOf;

using testcommon::ScopedEnv;

class DevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(temp_.Enter("korvel-devices-"));
    dir_ = temp_.path();
    std::filesystem::create_directories(dir_ / "config" / "korvel");
  }
  void TearDown() override { temp_.Leave(); }

  static void Write(const std::filesystem::path& path, std::string_view bytes) {
    testcommon::WriteBytes(path, bytes);
  }
  static std::string Read(const std::filesystem::path& path) { return testcommon::ReadBytes(path); }

  testcommon::TempDir temp_;
  std::filesystem::path dir_;
  ScopedEnv lpt1_{"KORVEL_LPT1", std::nullopt};
  ScopedEnv lpt2_{"KORVEL_LPT2", std::nullopt};
  ScopedEnv xdg_{"XDG_CONFIG_HOME", std::string("/nonexistent-korvel-config")};
};

}  // namespace devices_test
