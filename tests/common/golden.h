#pragma once
// Golden files: whole outputs (byte streams, pictures) compared with a file
// kept in the repository.
//
// - A missing golden file is written as a candidate and the test fails, so
//   a person looks at it before it is committed.
// - A mismatch writes what was made beside the golden file: NAME-ACTUAL for
//   bytes, NAME-ACTUAL.png and NAME-DIFF.png (the differing pixels in red
//   over a dimmed copy) for pictures.  .gitignore keeps them out.
// - KORVEL_UPDATE_GOLDEN=1 in the environment rewrites every golden file a
//   run meets with what was made (after a deliberate change; look at the
//   difference with git diff before committing).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/temp_dir.h"
#include "platform/png.h"

namespace testcommon {

// The golden file NAME under the folder of the source tree (for example
// GoldenPath("tests/output/golden", "listing.txt")).
inline std::filesystem::path GoldenPath(const std::string& folder, const std::string& name) {
  return std::filesystem::path(KORVEL_SOURCE_DIR) / folder / name;
}

inline bool UpdatingGolden() {
  const char* v = std::getenv("KORVEL_UPDATE_GOLDEN");
  return v != nullptr && std::string(v) == "1";
}

inline void ExpectGoldenBytes(const std::filesystem::path& golden, const std::string& bytes) {
  const bool exists = std::filesystem::exists(golden);
  if (!exists || UpdatingGolden()) {
    std::filesystem::create_directories(golden.parent_path());
    std::ofstream(golden, std::ios::binary) << bytes;
    if (!exists) ADD_FAILURE() << "no golden file " << golden << ": written as a candidate; look at it";
    return;
  }
  if (ReadBytes(golden) == bytes) return;
  const std::filesystem::path actual = golden.string() + "-ACTUAL";
  std::ofstream(actual, std::ios::binary) << bytes;
  ADD_FAILURE() << golden.filename().string() << " differs from its golden file; what was made is in "
                << actual;
}

// golden names a .png file.
inline void ExpectGoldenImage(const std::filesystem::path& golden, const platform::PixelImage& got) {
  platform::PixelImage want;
  const bool exists = platform::ReadPng(golden.string(), want);
  if (!exists || UpdatingGolden()) {
    std::filesystem::create_directories(golden.parent_path());
    ASSERT_TRUE(platform::WritePng(golden.string(), got)) << golden;
    if (!exists) ADD_FAILURE() << "no reference picture " << golden << ": written as a candidate; look at it";
    return;
  }
  if (want == got) return;
  platform::PixelImage diff(got.width, got.height);
  int differing = 0;
  for (int y = 0; y < got.height; ++y)
    for (int x = 0; x < got.width; ++x) {
      const bool same = x < want.width && y < want.height && want.rgb(x, y) == got.rgb(x, y);
      differing += !same;
      diff.set_rgb(x, y, same ? (got.rgb(x, y) >> 2) & 0x3F3F3F : 0xFF0000);
    }
  const std::filesystem::path stem = golden.parent_path() / golden.stem();
  const std::string actual = stem.string() + "-ACTUAL.png";
  const std::string diff_name = stem.string() + "-DIFF.png";
  platform::WritePng(actual, got);
  platform::WritePng(diff_name, diff);
  ADD_FAILURE() << golden.filename().string() << ": " << got.width << "x" << got.height << " against "
                << want.width << "x" << want.height << ", " << differing << " pixels differ; see "
                << actual << " and " << diff_name;
}

}  // namespace testcommon
