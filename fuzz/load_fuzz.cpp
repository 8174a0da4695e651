// libFuzzer target for the data file reader: any bytes, loaded as a data
// file into a store for every mode and orientation (with and without the
// mercury switch, all lines and one line by name), must never crash and must
// leave the store's invariants whole.  The lines loaded are then written
// with the writer and loaded again, which must give the same counts.
//
// Built and run by scripts/fuzz.sh.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "platform/errors.h"
#include "platform/files.h"
#include "store/data_file.h"
#include "store/survey_store.h"

namespace {

std::string g_input;   // the fuzzed bytes as a file
std::string g_output;  // the writer's file

std::string TempName(const char* stem) {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/" + stem + "-XXXXXX";
  int fd = mkstemp(path.data());
  if (fd < 0) {
    std::perror("mkstemp");
    std::abort();
  }
  close(fd);
  return path;
}

void Check(const store::SurveyStore& s, const char* when, bool ranges = true) {
  const std::string fault = store::CheckLoadedStore(s, ranges);
  if (!fault.empty()) {
    std::fprintf(stderr, "store invariant broken %s: %s\n", when, fault.c_str());
    std::abort();
  }
}

// Loads the file into the store as the Enter Data Files Menu does: the
// header record is read (and not checked: the reader itself is under test),
// then the scan.
store::ScanResult Load(platform::Files& files, const std::string& path, store::SurveyStore& s,
                       store::LoaderState& state, const store::ScanRequest& req) {
  files.Open(2, path, platform::OpenMode::kInput);
  store::ScanResult r;
  if (!files.Eof(2)) {
    files.ReadLine(2);
    r = store::ScanDataFile(s, state, files, 2, req);
  }
  files.Close(2);
  return r;
}

// The name of the first "L" record, to load by name.
std::string FirstLineName(const std::string& bytes) {
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    if (end > start && bytes[start] == 'L') {
      return store::RecordLineName(std::string_view(bytes).substr(start, end - start));
    }
    start = end + 1;
  }
  return "";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_input = TempName("korvel-fuzz-in");
  g_output = TempName("korvel-fuzz-out");
  std::atexit([] {
    std::remove(g_input.c_str());
    std::remove(g_output.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(g_input, std::ios::binary | std::ios::trunc) << bytes;

  platform::Files files;
  auto s = std::make_unique<store::SurveyStore>();
  store::ResetStore(*s);
  store::LoaderState state;
  try {
    const std::string name = FirstLineName(bytes);
    for (bool mercury : {true, false}) {
      for (char mode : {'V', 'H'}) {
        for (char orient : {'1', '2'}) {
          store::ScanRequest req;
          req.choice = {mode, orient, mercury};
          Load(files, g_input, *s, state, req);
          Check(*s, "after loading all lines");
          req.all = false;
          req.wanted = name;
          Load(files, g_input, *s, state, req);
          Check(*s, "after loading one line");
        }
      }
    }

    // Written and loaded again: the same lines, points and comments.
    files.Open(3, g_output, platform::OpenMode::kOutput);
    store::WriteDataFileHeader(files, 3, "FUZZ.R17");
    for (int L = 1; L <= s->LineCount; ++L) store::WriteLineGroup(*s, L, files, 3);
    files.Close(3);
    // Writing keeps the rounded values (a station 200.0005 becomes 200.001)
    // and the ranges stay as loaded, so they are not checked here.
    Check(*s, "after writing", false);
    auto again = std::make_unique<store::SurveyStore>();
    store::ResetStore(*again);
    store::LoaderState fresh;
    for (char mode : {'V', 'H'}) {
      for (char orient : {'1', '2'}) {
        store::ScanRequest req;
        req.choice = {mode, orient, true};
        Load(files, g_output, *again, fresh, req);
      }
    }
    Check(*again, "after loading the written file");
    if (again->LineCount != s->LineCount || again->PointCount != s->PointCount ||
        again->CommentCount != s->CommentCount) {
      std::fprintf(stderr, "written file loads differently: %d/%d/%d lines/points/comments, "
                           "stored %d/%d/%d\n",
                   again->LineCount, again->PointCount, again->CommentCount, s->LineCount,
                   s->PointCount, s->CommentCount);
      std::abort();
    }
  } catch (const platform::DosError& e) {
    // Reading a plain file of any contents raises no error.
    std::fprintf(stderr, "unexpected file error %d: %s\n", e.code(), e.what());
    std::abort();
  }
  return 0;
}
