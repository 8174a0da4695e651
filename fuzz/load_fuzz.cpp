// libFuzzer target for the data file reader.  The first byte of an input
// chooses one setting (mercury switch, dipole mode, orientation, all lines
// or the first line by name); the rest is the data file, read from memory.
// Loading must never crash and must leave the store's invariants whole; the
// lines loaded are then written with the writer (into memory) and loaded
// again with the same setting, which must give the same counts.
//
// The stores and the file layer are made once and reused, so that an input
// costs only its own reading and writing.  Built and run by scripts/fuzz.sh.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/errors.h"
#include "platform/files.h"
#include "store/data_file.h"
#include "store/survey_store.h"

namespace {

struct Reused {
  platform::Files files;
  store::SurveyStore loaded;
  store::SurveyStore again;
  std::string written;
};

Reused& Shared() {
  static Reused* r = new Reused;  // lives as long as the fuzzer
  return *r;
}

void Check(const store::SurveyStore& s, const char* when, bool ranges = true) {
  const std::string fault = store::CheckLoadedStore(s, ranges);
  if (!fault.empty()) {
    std::fprintf(stderr, "store invariant broken %s: %s\n", when, fault.c_str());
    std::abort();
  }
}

// Loads the bytes into the store as the Enter Data Files Menu does: the
// header record is read (and not checked: the reader itself is under test),
// then the scan.
store::ScanResult Load(platform::Files& files, std::string_view bytes, store::SurveyStore& s,
                       store::LoaderState& state, const store::ScanRequest& req) {
  files.OpenBytes(2, bytes);
  store::ScanResult r;
  std::string header;
  if (!files.Eof(2)) {
    files.ReadLine(2, header);
    r = store::ScanDataFile(s, state, files, 2, req);
  }
  files.Close(2);
  return r;
}

// The name of the first "L" record, to load by name.
std::string FirstLineName(std::string_view bytes) {
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = bytes.size();
    if (end > start && bytes[start] == 'L') {
      return store::RecordLineName(bytes.substr(start, end - start));
    }
    start = end + 1;
  }
  return "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t setting = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  Reused& r = Shared();
  store::ResetStore(r.loaded);
  store::LoaderState state;
  store::ScanRequest req;
  req.choice = {(setting & 2) ? 'H' : 'V', (setting & 4) ? '2' : '1', (setting & 1) != 0};
  if (setting & 8) {
    req.all = false;
    req.wanted = FirstLineName(bytes);
  }
  try {
    const store::ScanResult first = Load(r.files, bytes, r.loaded, state, req);
    Check(r.loaded, "after loading");

    // Written and loaded again: the same lines, points and comments.
    r.written.clear();
    r.files.OpenBytesOutput(3, r.written);
    store::WriteDataFileHeader(r.files, 3, "FUZZ.R17");
    for (int L = 1; L <= r.loaded.LineCount; ++L) store::WriteLineGroup(r.loaded, L, r.files, 3);
    r.files.Close(3);
    // Writing keeps the rounded values (a station 200.0005 becomes 200.001)
    // and the ranges stay as loaded, so they are not checked here.
    Check(r.loaded, "after writing", false);
    if (first.stop != store::ScanStop::kEnd) return 0;  // a stop: only part was loaded
    store::ResetStore(r.again);
    store::LoaderState fresh;
    store::ScanRequest all;
    all.choice = {req.choice.mode, req.choice.orient, true};
    Load(r.files, r.written, r.again, fresh, all);
    Check(r.again, "after loading the written file");
    if (r.again.LineCount != r.loaded.LineCount || r.again.PointCount != r.loaded.PointCount ||
        r.again.CommentCount != r.loaded.CommentCount) {
      std::fprintf(stderr, "written file loads differently: %d/%d/%d lines/points/comments, "
                           "stored %d/%d/%d\n",
                   r.again.LineCount, r.again.PointCount, r.again.CommentCount, r.loaded.LineCount,
                   r.loaded.PointCount, r.loaded.CommentCount);
      std::abort();
    }
  } catch (const platform::DosError& e) {
    // Reading bytes of any contents raises no error.
    std::fprintf(stderr, "unexpected file error %d: %s\n", e.code(), e.what());
    std::abort();
  }
  return 0;
}
