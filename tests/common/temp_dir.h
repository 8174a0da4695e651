#pragma once
// A fresh temporary directory as the current directory of one test, small
// file helpers for it, and the DOS error number an action throws.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/errors.h"

namespace testcommon {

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

// Enter() makes /tmp/<start>XXXXXX and makes it the current directory;
// Leave() goes back to the directory before and removes it with all in it.
// Call Enter() from SetUp() through ASSERT_NO_FATAL_FAILURE.
class TempDir {
 public:
  void Enter(const std::string& start) {
    std::string tmpl = "/tmp/" + start + "XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    path_ = tmpl;
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  void Leave() {
    if (path_.empty()) return;
    std::filesystem::current_path(old_cwd_);
    std::filesystem::remove_all(path_);
    path_.clear();
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_, old_cwd_;
};

// Writes the bytes as the whole file; whether all went well.
inline bool WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out.good();
}

// The bytes of a file ("" when it cannot be read).
inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace testcommon
