// Many inputs done at once: the same files, bytes, outcomes and order as one
// after another, many files written into one folder at once (names found
// case-insensitively afterwards, no temporary file left), inputs that share
// a file done in their order; and the CSV table formed in one pass against
// the table formed a cell at a time.
#include "batch/inputs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch.h"
#include "common/file_size_limit.h"
#include "common/logger_files.h"
#include "platform/files.h"
#include "common/survey_builder.h"
#include "common/temp_dir.h"

namespace {

using namespace testcommon;
namespace fs = std::filesystem;

// Every outcome in the order it was reported.
class Recorded : public batch::Report {
 public:
  void Next(size_t index, const std::string& input) override {
    events.push_back("next " + std::to_string(index) + " " + input);
  }
  void Done(size_t index, const std::string& input, const batch::Outcome& outcome) override {
    events.push_back("done " + std::to_string(index) + " " + input + (outcome.failed ? " FAILED " : " ") +
                     outcome.text);
  }
  std::vector<std::string> events;
};

// Every file of a folder with its bytes, by name.
std::vector<std::pair<std::string, std::string>> FolderFiles(const fs::path& dir) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    files.emplace_back(e.path().filename().string(), ReadBytes(e.path()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Outcomes refer to the folder written: the same words with the folder's
// name made alike.
std::vector<std::string> WithFolder(std::vector<std::string> events, const std::string& from,
                                    const std::string& to) {
  for (std::string& e : events) {
    for (size_t at = e.find(from); at != std::string::npos; at = e.find(from, at + to.size())) {
      e.replace(at, from.size(), to);
    }
  }
  return events;
}

class ManyInputs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(temp_.Enter("korvel_inputs_"));
    old_mask_ = ::umask(022);
  }
  void TearDown() override {
    ::umask(old_mask_);
    temp_.Leave();
  }
  TempDir temp_;
  mode_t old_mask_ = 0;
};

// A conversion the disk cannot take whole leaves no part of its output: a
// new one is not made, an older one keeps its bytes, nothing hidden stays
// beside them; both for a small pair and for one converted in blocks.
TEST_F(ManyInputs, AConversionCutShortLeavesNoPartOfItsOutput) {
  for (const int readings : {600, 80000}) {  // about 9 KB and 1.2 MB of data
    SCOPED_TRACE(readings);
    const fs::path dir = "cut" + std::to_string(readings);
    fs::create_directories(dir / "out");
    std::vector<std::string> records(readings, "0.3125,-0.5,0");
    records.push_back("5,0,0");
    testcommon::HeaderFields line;
    line.count = std::to_string(readings);
    line.count.insert(0, 5 - line.count.size(), ' ');
    ASSERT_TRUE(WriteBytes(dir / "HCUT", HeaderFile("CUT", {LineRec("L100", line)})));
    ASSERT_TRUE(WriteBytes(dir / "DCUT", DataFile("CUT", records)));
    ASSERT_TRUE(WriteBytes(dir / "out/OLD.R17", "older"));
    const std::string older_out = (dir / "out/OLD.R17").string();
    for (const std::string& out : {(dir / "out/CUT.R17").string(), older_out}) {
      SCOPED_TRACE(out);
      const batch::PairNames names{(dir / "HCUT").string(), (dir / "DCUT").string(), out};
      {
        testcommon::FileSizeLimit full(8192);
        platform::Files files;
        EXPECT_THROW(batch::ConvertPair(files, names, ui::Variant::kKorvel), batch::Failure);
      }
      const auto left = FolderFiles(dir / "out");
      ASSERT_EQ(left.size(), 1u);
      EXPECT_EQ(left[0], std::make_pair(std::string("OLD.R17"), std::string("older")));
    }
  }
}

// Logger pairs under names of both letter cases, some of them failing, one
// pair named by both its files and one name twice; converted into one
// folder by one worker and by many, then exported from there.
TEST_F(ManyInputs, ManyFilesIntoOneFolderAsOneAfterAnother) {
  fs::create_directory("logger");
  std::vector<std::string> inputs;
  for (int k = 0; k < 90; ++k) {
    const std::string survey = "S" + std::to_string(100 + k);
    const bool lower = k % 3 == 1;
    const std::string h = std::string("logger/") + (lower ? "h" : "H") + (lower ? "s" : "S") + survey.substr(1);
    const std::string d = std::string("logger/") + (lower ? "d" : "D") + (lower ? "s" : "S") + survey.substr(1);
    std::vector<std::string> records;
    for (int i = 0; i < 40 + k; ++i) {
      records.push_back(std::to_string(0.25 + 0.125 * ((i * 7 + k) % 23)) + "," +
                        std::to_string(-0.5 + 0.0625 * ((i + k) % 17)) + "," + (i % 9 == 0 ? "4" : "0"));
    }
    records.push_back("5,0,0");
    ASSERT_TRUE(WriteBytes(h, HeaderFile(survey, {LineRec("L" + std::to_string(k % 7) + "00")})));
    if (k % 17 == 5) {
      ASSERT_TRUE(WriteBytes(d, "not a logger file\r\n"));  // not RX170
    } else if (k % 19 != 7) {
      ASSERT_TRUE(WriteBytes(d, DataFile(survey, records)));
    }  // else: the data file is missing
    inputs.push_back(k % 11 == 3 ? d : h);
    if (k % 13 == 4) inputs.push_back(d);          // the same pair by its other file
    if (k % 29 == 8) inputs.push_back("README");   // not a logger name
  }
  inputs.push_back(inputs[0]);

  Recorded one, many;
  fs::create_directory("one");
  fs::create_directory("many");
  const size_t failed_one = batch::ConvertInputs(inputs, "one", ui::Variant::kKorvel, one, 1);
  const size_t failed_many = batch::ConvertInputs(inputs, "many", ui::Variant::kKorvel, many, 8);
  EXPECT_GT(failed_one, 0u);
  EXPECT_EQ(failed_many, failed_one);
  EXPECT_EQ(WithFolder(many.events, "many/", "one/"), one.events);
  const auto converted = FolderFiles("many");
  ASSERT_EQ(converted, FolderFiles("one"));  // every file and byte, no temporary one
  ASSERT_GT(converted.size(), 70u);
  for (const auto& [name, bytes] : converted) {
    SCOPED_TRACE(name);
    struct stat st;
    ASSERT_EQ(::stat(("many/" + name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);  // 0666 less the umask, whatever ran beside it
    // Found with letter case ignored, from the folder's index.
    std::string folded = name;
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(platform::Files::HostPath("MANY/" + folded), "many/" + name);
    EXPECT_TRUE(platform::Files().Exists("many/" + folded));
  }

  // Exported at once into one folder, contour files and CSV tables, from
  // the converted files named in lower case.
  std::vector<std::string> data;
  for (const auto& [name, bytes] : converted) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    data.push_back("many/" + lower);
  }
  data.push_back("many/missing.r17");
  for (const bool csv : {false, true}) {
    SCOPED_TRACE(csv ? "csv" : "contour");
    batch::ExportJob job;
    job.geometry.settings.format = output::ContourFormat::kGeosoft;
    job.geometry.settings.geometry = output::kAlongYInterval;
    job.geometry.settings.interval = 25;
    job.csv = csv;
    job.extension = csv ? ".CSV" : ".XYZ";
    for (const char* dir : {"x1", "xn"}) {
      fs::remove_all(dir);
      fs::create_directory(dir);
    }
    Recorded e1, en;
    job.output_dir = "x1";
    EXPECT_EQ(batch::ExportInputs(data, job, e1, 1), 1u);
    job.output_dir = "xn";
    EXPECT_EQ(batch::ExportInputs(data, job, en, 8), 1u);
    EXPECT_EQ(WithFolder(en.events, "xn/", "x1/"), e1.events);
    const auto written = FolderFiles("xn");
    EXPECT_EQ(written.size(), converted.size());
    EXPECT_EQ(written, FolderFiles("x1"));
  }
}

// Inputs written to one output, and an input that an earlier one writes:
// done in their order, so that the last one wins and the later one reads
// what the earlier one wrote, as one after another.
TEST_F(ManyInputs, InputsThatShareAFileAreDoneInTheirOrder) {
  Recorded made;
  std::vector<std::string> pairs;
  for (const char* dir : {"a", "b", "c"}) {
    fs::create_directory(dir);
    const std::string survey = std::string(dir) == "b" ? "x" : "X";
    std::vector<std::string> records;
    for (int i = 0; i < 30; ++i) records.push_back(std::to_string(dir[0] - 'a' + i) + ".5,0.25,0");
    records.push_back("5,0,0");
    ASSERT_TRUE(WriteBytes(std::string(dir) + "/H" + survey, HeaderFile(survey, {LineRec(std::string("L") + dir)})));
    ASSERT_TRUE(WriteBytes(std::string(dir) + "/D" + survey, DataFile(survey, records)));
    pairs.push_back(std::string(dir) + "/H" + survey);
  }
  ASSERT_EQ(batch::ConvertInputs(pairs, "", ui::Variant::kKorvel, made, 1), 0u);
  ASSERT_TRUE(fs::exists("b/X.R17"));
  batch::ExportJob job;
  job.csv = true;
  job.extension = ".CSV";
  job.geometry.settings.geometry = output::kAlongXInterval;
  job.geometry.settings.interval = 10;
  std::vector<std::vector<std::string>> events;
  for (const auto& [dir, workers] : {std::pair{"o1", size_t{1}}, std::pair{"on", size_t{4}}}) {
    SCOPED_TRACE(dir);
    fs::create_directory(dir);
    const std::vector<std::string> inputs = {"a/X.R17", "b/x.r17", std::string(dir) + "/x.csv",
                                             "./c/X.R17", "a/X.R17", std::string(dir) + "/X.CSV",
                                             "b/X.R17"};
    job.output_dir = dir;
    Recorded r;
    EXPECT_EQ(batch::ExportInputs(inputs, job, r, workers), 2u);  // the CSV files are no data files
    events.push_back(WithFolder(r.events, std::string(dir) + "/", "OUT/"));
    const std::string csv = ReadBytes(std::string(dir) + "/X.CSV");
    EXPECT_NE(csv.find("\r\nLb,"), std::string::npos);  // the last input's lines
    EXPECT_EQ(FolderFiles(dir).size(), 1u);
  }
  EXPECT_EQ(events[1], events[0]);
  EXPECT_EQ(ReadBytes("on/X.CSV"), ReadBytes("o1/X.CSV"));
}

// The run itself, on made-up inputs: outcomes told in order, an input that
// shares a file with earlier ones done only after all of them, and an
// error other than Failure ending the run at its input (nothing told after
// it), on one worker and on many.
TEST(RunInputs, OrderSharedFilesAndAnUnexpectedError) {
  for (const size_t workers : {size_t{1}, size_t{8}}) {
    SCOPED_TRACE(workers);
    std::vector<std::string> inputs;
    for (int i = 0; i < 60; ++i) inputs.push_back(std::to_string(i));
    std::mutex mu;
    std::set<int> finished;
    auto files_of = [](const std::string& in) {
      // Every seventh input writes the file the others read.
      const bool writer = std::stoi(in) % 7 == 3;
      return batch::InputFiles{{writer ? "" : "shared"}, {writer ? "shared" : in + ".out"}};
    };
    auto work = [&](batch::Worker&, const std::string& in) {
      const int i = std::stoi(in);
      {
        std::lock_guard<std::mutex> lock(mu);
        if (i % 7 == 3) {
          for (int j = 0; j < i; ++j) EXPECT_EQ(finished.count(j), 1u) << in << " ran before " << j;
        }
      }
      if (i == 45) throw std::runtime_error("not a Failure");
      if (i % 5 == 1) std::this_thread::sleep_for(std::chrono::milliseconds(2));  // slower ones
      {
        std::lock_guard<std::mutex> lock(mu);
        finished.insert(i);
      }
      if (i % 11 == 0) throw batch::Failure(in + " failed");
      return in + " done";
    };
    Recorded r;
    EXPECT_THROW(batch::RunInputs(inputs, files_of, work, r, workers), std::runtime_error);
    std::vector<std::string> want;
    for (int i = 0; i < 45; ++i) {
      want.push_back("next " + std::to_string(i) + " " + std::to_string(i));
      want.push_back("done " + std::to_string(i) + " " + std::to_string(i) +
                     (i % 11 == 0 ? " FAILED " + std::to_string(i) + " failed" : " " + std::to_string(i) + " done"));
    }
    want.push_back("next 45 45");
    EXPECT_EQ(r.events, want);
  }
}

// ---- the CSV table

// The table formed as it was first written: a vector of cells per row, each
// cell its own string, each quoted as it needs.
std::string Number(float v) {
  char buf[32];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

std::string PlainCsv(const store::SurveyStore& s, const batch::GeometryOptions& o, int& rows) {
  output::ContourSettings set = o.settings;
  set.all_lines = o.lines.empty();
  struct Ask : output::LineQuestions {
    const store::SurveyStore& s;
    const batch::GeometryOptions& o;
    Ask(const store::SurveyStore& st, const batch::GeometryOptions& op) : s(st), o(op) {}
    bool WriteLine(int line) override { return o.lines.count(s.Line[line].LineName) > 0; }
    void Points(int line, float& x0, float& y0, float& x1, float& y1) override {
      auto it = o.points.find(s.Line[line].LineName);
      if (it == o.points.end()) {
        x0 = y0 = x1 = y1 = 0;
        return;
      }
      x0 = it->second[0], y0 = it->second[1], x1 = it->second[2], y1 = it->second[3];
    }
    float LineNumber(int, float x0) override { return x0; }
    bool CrossCoordinate(int line, float& c) override {
      auto it = o.coordinates.find(s.Line[line].LineName);
      if (it == o.coordinates.end()) return false;
      c = it->second;
      return true;
    }
  } ask(s, o);
  float running = o.settings.interval != 0.0f ? o.first - o.settings.interval : 0.0f;
  std::string text =
      "line name,station,X,Y,conductivity,inphase,mode,orientation,marker,segment start,comment\r\n";
  rows = 0;
  for (int line = 1; line <= s.LineCount; ++line) {
    const store::ProfileLine& l = s.Line[line];
    if (l.LineMode != set.mode || l.LineOrient != set.orient) continue;
    if (!set.all_lines && !ask.WriteLine(line)) continue;
    output::LinePlacement place;
    if (!output::PlaceLine(s, set, line, running, ask, place)) continue;
    std::vector<std::vector<std::string>> table;
    for (int p = l.LinePointRange[1]; p <= l.LinePointRange[2]; ++p) {
      const store::SurveyPoint& pt = s.Point[p];
      if (pt.PointFlag == store::kCommentMarkerFlag) {
        const float value = l.LineComponent == 'I' ? pt.Inph : pt.Cond;
        const int comment = static_cast<int>(value - store::kCommentBase + 0.5f);
        if (!table.empty() && comment >= 1 && comment <= s.CommentCount) {
          std::string& cell = table.back()[10];
          cell += (cell.empty() ? "" : "; ") + s.Comment[comment];
        }
        continue;
      }
      float x = 0, y = 0;
      output::PointPosition(s, set.geometry, line, place, p, x, y);
      auto reading = [](float v) { return v > store::kSkippedAbove ? std::string() : Number(v); };
      const bool has_cond = l.LineComponent != 'I', has_inph = l.LineComponent != 'Q';
      table.push_back({l.LineName, Number(pt.Station), Number(x), Number(y),
                       has_cond ? reading(pt.Cond) : "", has_inph ? reading(pt.Inph) : "",
                       std::string(1, l.LineMode), std::string(1, l.LineOrient),
                       (pt.PointFlag & store::kFlagMarker) ? "1" : "0",
                       (pt.PointFlag & store::kFlagSegment) ? "1" : "0", ""});
    }
    for (const auto& row : table) {
      for (size_t i = 0; i < row.size(); ++i) text += (i ? "," : "") + batch::CsvField(row[i]);
      text += "\r\n";
      ++rows;
    }
  }
  return text;
}

float RandomValue(std::mt19937& rng) {
  switch (rng() % 6) {
    case 0: return static_cast<float>(static_cast<int>(rng() % 20001) - 10000) / 100.0f;
    case 1: return std::uniform_real_distribution<float>(-1e6f, 1e6f)(rng);
    case 2: return 7000.0f + static_cast<float>(rng() % 3);  // at the skip limit
    case 3: return 9999.0f;                                   // skipped
    case 4: {
      const uint32_t bits = static_cast<uint32_t>(rng());
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return f;  // any bit pattern, NaN and infinities among them
    }
    default: return static_cast<float>(rng() % 1000) * 0.001f;
  }
}

// Generated stores (every component, both modes, comment markers first,
// last and in runs, names that need quoting, readings skipped or of any
// bit pattern) in every geometry: byte for byte the table formed a cell at
// a time.
TEST(CsvText, EqualsTheTableFormedCellByCell) {
  std::mt19937 rng(20261224);
  const char* names[] = {"L100", "L1,5", "say \"x\"", "L200N", "", "L2\r\n"};
  int compared = 0;
  for (int round = 0; round < 300; ++round) {
    auto s = std::make_unique<store::SurveyStore>();
    const int lines = 1 + static_cast<int>(rng() % 6);
    for (int line = 0; line < lines; ++line) {
      std::vector<Pt> pts;
      const int n = static_cast<int>(rng() % 40);
      for (int i = 0; i < n; ++i) {
        Pt p;
        p.station = RandomValue(rng);
        p.cond = RandomValue(rng);
        p.inph = RandomValue(rng);
        p.flag = rng() % 5 == 0 ? store::kCommentMarkerFlag : static_cast<int16_t>(rng() % 8);
        pts.push_back(p);
      }
      LineOptions lo;
      lo.as_loaded = false;
      lo.numbered_comments = rng() % 2 == 0;
      AppendLine(*s, names[rng() % 6], "QIB"[rng() % 3], rng() % 4 == 0 ? 'H' : 'V',
                 rng() % 4 == 0 ? '2' : '1', pts, lo);
    }
    for (int g = 1; g <= 5; ++g) {
      batch::GeometryOptions o;
      o.settings.geometry = g;
      o.settings.interval = (round % 3 == 0) ? 0.0f : 12.5f;
      o.first = 50;
      for (int line = 1; line <= s->LineCount; ++line) {
        const std::string& name = s->Line[line].LineName;
        if (rng() % 3) o.coordinates[name] = RandomValue(rng);
        if (rng() % 3) o.points[name] = {RandomValue(rng), RandomValue(rng), RandomValue(rng), RandomValue(rng)};
        if (rng() % 4 == 0) o.lines.insert(name);
      }
      int rows = -1, plain_rows = -2;
      const std::string text = batch::CsvText(*s, o, rows);
      ASSERT_EQ(text, PlainCsv(*s, o, plain_rows)) << "round " << round << " geometry " << g;
      ASSERT_EQ(rows, plain_rows);
      compared += rows;
    }
  }
  EXPECT_GT(compared, 20000);
}

}  // namespace
