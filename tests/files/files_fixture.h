#pragma once
// Each test runs in a fresh temporary directory that is its current
// directory, with one Files object.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/errors.h"
#include "platform/files.h"

namespace files_test {

// The DOS error number an action throws, 0 when it throws nothing.
template <class F>
int CodeOf(F&& action) {
  try {
    action();
  } catch (const platform::DosError& e) {
    return e.code();
  }
  return 0;
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/korvel-files-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }

  void TearDown() override {
    try {
      files_.CloseAll();
    } catch (const platform::DosError&) {
    }
    std::filesystem::current_path(old_cwd_);
    std::filesystem::remove_all(dir_);
  }

  static void Write(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static void MakeDir(const std::string& path) { std::filesystem::create_directories(path); }

  platform::Files files_;
  std::string dir_;
  std::filesystem::path old_cwd_;
};

}  // namespace files_test
