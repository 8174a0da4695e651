/*
 * SetUp enters the directory before a test body runs, so the relative names given to files_ and to
 * the helpers land there, and TearDown closes the channels before it leaves.
 */
#pragma once
// Each test runs in a fresh temporary directory that is its current
// directory, with one Files object.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "common/temp_dir.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace files_test {

using testcommon::CodeOf;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // If Enter fails, SetUp returns here and the test body does not run.
    ASSERT_NO_FATAL_FAILURE(temp_.Enter("korvel-files-"));
    dir_ = temp_.path().string();
  }

  void TearDown() override {
    try {
      // Closing may fail; the error is swallowed so that Leave still runs.
      files_.CloseAll();
    } catch (const platform::DosError&) {
    }
    temp_.Leave();
  }

  static void Write(const std::string& path, std::string_view bytes) {
    ASSERT_TRUE(testcommon::WriteBytes(path, bytes)) << path;
  }

  static std::string Read(const std::string& path) { return testcommon::ReadBytes(path); }

  static void MakeDir(const std::string& path) { std::filesystem::create_directories(path); }

  platform::Files files_;
  testcommon::TempDir temp_;
  std::string dir_;
};

}  // namespace files_test
