// Benchmarks of the text writers against their floor.
//
//   BM_ContourFile      the contour package file (generic format, both
//                       components, geometry 1) of a full store (60 lines of
//                       100 points) written through the PC's files, as the
//                       Contour File Menu writes it.
//   BM_Listing          the ASCII listing of the same store through the PC's
//                       files (header, column heads and one row a point).
//   BM_FloorContour,    the same bytes in one buffered write of a host file:
//   BM_FloorListing     the floor.  Target: each writer within 2x of its
//                       floor (compare the medians; bench/README.md).
//   BM_ContourFileReplace  the contour file written over an existing one by
//   BM_FloorContourReplace safe replacement (temporary file, fsync, rename),
//                       and the same steps with one buffered write: what
//                       the flush to the disk costs a file, writer and floor.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "output/contour_writer.h"
#include "output/listing.h"
#include "platform/pc.h"
#include "store/survey_store.h"

namespace {

namespace fs = std::filesystem;

std::unique_ptr<store::SurveyStore> FullStore() {
  auto s = std::make_unique<store::SurveyStore>();
  store::ResetStore(*s);
  for (int line = 1; line <= 60; ++line) {
    s->LineCount = static_cast<int16_t>(line);
    store::ProfileLine& l = s->Line[line];
    l.LineName = "L" + std::to_string(line * 25) + "N";
    l.LineComponent = 'B';
    l.LineMode = 'V';
    l.LineOrient = '1';
    l.LinePointRange[1] = static_cast<int16_t>(s->PointCount + 1);
    for (int i = 0; i < 100; ++i) {
      store::AppendLoadedPoint(*s, line, static_cast<float>(i) * 5.0f,
                               18.0f + static_cast<float>((i * 37 + line) % 400) / 7.0f,
                               0.4f + static_cast<float>((i * 11 + line) % 90) / 31.0f, 0);
    }
    l.LinePointRange[2] = s->PointCount;
  }
  return s;
}

struct AllLines : output::LineQuestions {
  bool WriteLine(int) override { return true; }
  void Points(int, float&, float&, float&, float&) override {}
  float LineNumber(int, float x0) override { return x0; }
  bool CrossCoordinate(int, float&) override { return true; }
};

const fs::path& Dir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("korvel-output-bench-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

output::ContourSettings Settings() {
  output::ContourSettings c;
  c.format = output::ContourFormat::kGeneric;
  c.component = 'B';
  c.geometry = output::kAlongXInterval;
  c.interval = 25;
  c.all_lines = true;
  return c;
}

// The PC is the program's, made once; each write opens, writes and closes
// its file as the menus do.
template <typename Write>
void WriteThroughFiles(const std::string& name, Write write,
                       platform::OpenMode mode = platform::OpenMode::kOutput) {
  static platform::VirtualPC pc;
  auto& files = pc.files();
  files.Open(2, (Dir() / name).string(), mode);
  write(files);
  files.Close(2);
}

std::string ContourBytes(const store::SurveyStore& s) {
  std::string bytes;
  float running = 0;
  AllLines ask;
  output::WriteContourLines(s, Settings(), running, ask, [&](std::string_view t) { bytes += t; });
  return bytes;
}

std::string ListingBytes(const store::SurveyStore& s) {
  std::string bytes;
  for (int line = 1; line <= s.LineCount; ++line) {
    for (const std::string& h : output::ListingHeader(s, line)) bytes += h + "\r\n";
    bytes += output::ListingColumns(s.Line[line].LineComponent) + "\r\n";
    for (int p = s.Line[line].LinePointRange[1]; p <= s.Line[line].LinePointRange[2]; ++p)
      bytes += output::ListingRow(s, line, p) + "\r\n";
  }
  return bytes;
}

void Floor(benchmark::State& state, const std::string& bytes, const char* name) {
  const std::string path = (Dir() / name).string();
  for (auto _ : state) {
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

void ContourFile(benchmark::State& state, platform::OpenMode mode) {
  const auto s = FullStore();
  size_t size = 0;
  for (auto _ : state) {
    WriteThroughFiles(
        "contour.txt",
        [&](platform::Files& files) {
          float running = 0;
          AllLines ask;
          output::WriteContourLines(*s, Settings(), running, ask, [&](std::string_view t) {
            files.Print(2, t);
            size += t.size();
          });
        },
        mode);
  }
  state.SetBytesProcessed(static_cast<int64_t>(size));
}

void BM_ContourFile(benchmark::State& state) { ContourFile(state, platform::OpenMode::kOutput); }
BENCHMARK(BM_ContourFile)->Unit(benchmark::kMillisecond);

// An existing file replaced safely (written under a temporary name, flushed
// to the disk, renamed over the old one), as the menus write over a file;
// its floor does the same with the same bytes in one buffered write.
void BM_ContourFileReplace(benchmark::State& state) {
  ContourFile(state, platform::OpenMode::kReplace);
}
BENCHMARK(BM_ContourFileReplace)->Unit(benchmark::kMillisecond);

void BM_FloorContourReplace(benchmark::State& state) {
  const auto s = FullStore();
  const std::string bytes = ContourBytes(*s);
  const std::string path = (Dir() / "contour-floor-replace.txt").string();
  const std::string temp = (Dir() / ".contour-floor-replace.tmp").string();
  for (auto _ : state) {
    FILE* f = fopen(temp.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fflush(f);
    ::fsync(fileno(f));
    fclose(f);
    ::rename(temp.c_str(), path.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_FloorContourReplace)->Unit(benchmark::kMillisecond);

void BM_FloorContour(benchmark::State& state) {
  const auto s = FullStore();
  Floor(state, ContourBytes(*s), "contour-floor.txt");
}
BENCHMARK(BM_FloorContour)->Unit(benchmark::kMillisecond);

void BM_Listing(benchmark::State& state) {
  const auto s = FullStore();
  size_t size = 0;
  std::unique_ptr<char[]> text;  // its room kept, as the listing keeps it
  size_t text_room = 0;
  for (auto _ : state) {
    WriteThroughFiles("listing.txt", [&](platform::Files& files) {
      for (int line = 1; line <= s->LineCount; ++line) {
        for (const std::string& h : output::ListingHeader(*s, line)) files.PrintLine(2, h);
        files.PrintLine(2, output::ListingColumns(s->Line[line].LineComponent));
        // A line's rows formed in one buffer and written as one text, as
        // the listing writes a file.
        const int first = s->Line[line].LinePointRange[1], last = s->Line[line].LinePointRange[2];
        const size_t room = output::ListingLinesRoom(*s, line, first, last);
        if (room > text_room) {
          text = std::make_unique<char[]>(room);
          text_room = room;
        }
        char* end = text.get();
        for (int p = first; p <= last; ++p) end = output::WriteListingLine(end, *s, line, p);
        const std::string_view rows(text.get(), static_cast<size_t>(end - text.get()));
        files.Print(2, rows);
        size += rows.size();
      }
    });
  }
  state.SetBytesProcessed(static_cast<int64_t>(size));
}
BENCHMARK(BM_Listing)->Unit(benchmark::kMillisecond);

void BM_FloorListing(benchmark::State& state) {
  const auto s = FullStore();
  Floor(state, ListingBytes(*s), "listing-floor.txt");
}
BENCHMARK(BM_FloorListing)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(Dir(), ec);
  return 0;
}
