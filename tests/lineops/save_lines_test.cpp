// Saving lines: the name prompt and the extension rule, the overwrite
// question, picking, the file written (read back with the loader) and the
// file errors, each followed by the dialog again.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/file_size_limit.h"
#include "common/temp_dir.h"
#include "lineops/save_lines.h"
#include "platform/errors.h"
#include "store/data_file.h"
#include "survey_lines.h"

namespace lineopstest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNamePrompt = "Name of file to be created (<Esc>exit, .R17) :";

std::vector<Key> Typed(const std::string& text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back(Ch(c));
  return keys;
}

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string ReadHostFile(const fs::path& path) { return testcommon::ReadBytes(path); }

void WriteHostFile(const fs::path& path, const std::string& bytes) {
  testcommon::WriteBytes(path, bytes);
}

class SaveLines : public SurveyLinesTest {
 protected:
  void SetUp() override {
    // Short, so that a full path to it fits in the 24 characters of the
    // name field.
    ASSERT_NO_FATAL_FAILURE(temp_.Enter("k"));
    dir_ = temp_.path();
  }
  void TearDown() override {
    if (!dir_.empty()) fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    temp_.Leave();
  }

  // F9's operation with the keys; the code comes back unchanged.
  void RunSave(const std::vector<Key>& keys) {
    EXPECT_EQ(Run(lineops::kSave, keys), lineops::kSave);
  }

  // The lines of a data file as the loader reads them (mode V, orientation 1).
  std::unique_ptr<store::SurveyStore> Reload(const std::string& name) {
    auto s = std::make_unique<store::SurveyStore>();
    store::ResetStore(*s);
    platform::Files files;
    files.Open(1, name, platform::OpenMode::kInput);
    EXPECT_TRUE(store::IsDataFileHeader(files.ReadLine(1)));
    store::LoaderState state;
    store::ScanDataFile(*s, state, files, 1, store::ScanRequest{});
    files.Close(1);
    return s;
  }

  std::string Row1(size_t length) const { return TextAt(1, 1, length); }

  testcommon::TempDir temp_;
  fs::path dir_;
};

TEST_F(SaveLines, WritesThePickedLinesInTheOrderPicked) {
  Line("A", 'B', {{0, 18.465f, .833f}, {50, 28, -1.25f, 3}});
  store().Line[1].LineDirection = 3;
  store().Line[1].LineTime = {0, 9, 5};
  store().Line[1].LineDate = {0, 17, 5, 95};
  Line("B", 'Q', {{0, 12, 0, 2}, Comment(), {100, 8000, 8000, 1}});
  store().Line[2].LineTime = {0, 10, 30};
  store().Line[2].LineDate = {0, 3, 7, 95};

  RunSave(Typed("lines") + std::vector<Key>{kEnter, kDown, kEnter, kUp, kEnter, Ch('s')});

  EXPECT_EQ(ReadHostFile(dir_ / "lines.R17"),
            "RX170 V1.0 lines.R17    PC\r\n"
            "L   B        QV1  N  N 0.0\r\n"
            "T   10:30  3- 7-95\r\n"
            "NV10     0.000    12.000     0.000\r\n"
            "C   note 1\r\n"
            "SV11   100.000  8000.000  8000.000\r\n"
            "L   A        BV1  E  N 0.0\r\n"
            "T    9: 5 17- 5-95\r\n"
            "SV10     0.000    18.465      .833\r\n"
            "NV11    50.000    28.000    -1.250\r\n");
  const std::string last = "Please wait. Writing Line A to file lines.R17 ...";
  EXPECT_EQ(Row1(last.size()), last);
  EXPECT_EQ(ColourAt(1, 1), 12);
}

// Every line (A), read back by the loader: the same lines, points, flags and
// comments, the values to the three decimals written.
TEST_F(SaveLines, FileSavedWithAllReadsBackAsTheSameLines) {
  Line("A", 'B', {{0, 18.465f, .833f}, Comment(), {50, 28, -1.25f, 3}, {75, 8000, 8000, 2}});
  Line("B", 'Q', {{-20.5f, 12.25f, 0, 1}, {100, 9.125f, 0}, Comment()});
  Line("C", 'I', {{5, 0, 2.5f}, Comment(), Comment(), {10, 0, -0.75f}});
  store().Line[3].LineDirection = 1;
  store().Line[3].LineTime = {0, 23, 59};
  store().Line[3].LineDate = {0, 31, 12, 99};

  RunSave(Typed("ALL") + std::vector<Key>{kEnter, Ch('a')});

  const auto back = Reload("ALL.R17");
  ASSERT_EQ(back->LineCount, 3);
  for (int l = 1; l <= 3; ++l) {
    SCOPED_TRACE(l);
    const store::ProfileLine& a = store().Line[l];
    const store::ProfileLine& b = back->Line[l];
    EXPECT_EQ(b.LineName, a.LineName);
    EXPECT_EQ(b.LineComponent, a.LineComponent);
    EXPECT_EQ(b.LineMode, a.LineMode);
    EXPECT_EQ(b.LineOrient, a.LineOrient);
    EXPECT_EQ(b.LineDirection, a.LineDirection);
    EXPECT_EQ(b.LineTime, a.LineTime);
    EXPECT_EQ(b.LineDate, a.LineDate);
    const int n = a.LinePointRange[2] - a.LinePointRange[1] + 1;
    ASSERT_EQ(b.LinePointRange[2] - b.LinePointRange[1] + 1, n);
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(i);
      const int pa = a.LinePointRange[1] + i, pb = b.LinePointRange[1] + i;
      const store::SurveyPoint& x = store().Point[pa];
      const store::SurveyPoint& y = back->Point[pb];
      EXPECT_EQ(y.PointFlag, x.PointFlag);
      EXPECT_EQ(y.Station, x.Station);
      if (x.PointFlag == store::kCommentMarkerFlag) {
        EXPECT_EQ(back->Comment[store::MarkerComment(*back, l, pb)], CommentOf(l, pa));
        continue;
      }
      if (a.LineComponent != 'I') {
        EXPECT_NEAR(y.Cond, x.Cond, 1e-3f);
      }
      if (a.LineComponent != 'Q') {
        EXPECT_NEAR(y.Inph, x.Inph, 1e-3f);
      }
    }
  }
}

TEST_F(SaveLines, NameRuleAndTheHeaderName) {
  fs::create_directory(dir_ / "SURVEY");
  std::string absolute = "A:" + dir_.string() + "/LINES.R17";  // 24 characters
  for (char& c : absolute) c = c == '/' ? '\\' : c;
  struct Case {
    std::string typed;
    fs::path file;
    std::string header;
  };
  const Case cases[] = {
      {"LINES", "LINES.R17", "RX170 V1.0 LINES.R17    PC\r\n"},
      {absolute, "LINES.R17", "RX170 V1.0 LINES.R17    PC\r\n"},
      {"A:SURVEY\\LINES.R17", "SURVEY/LINES.R17", "RX170 V1.0 LINES.R17    PC\r\n"},
      {"SURVEY/NOEXT.", "SURVEY/NOEXT", "RX170 V1.0 NOEXT        PC\r\n"},
      {"  PAD.DAT ", "PAD.DAT", "RX170 V1.0 PAD.DAT      PC\r\n"},
      {"ABCDEFGHIJKLMN.R17", "ABCDEFGHIJKLMN.R17", "RX170 V1.0 ABCDEFGHIJKL PC\r\n"},
  };
  ASSERT_EQ(absolute.size(), 24u);
  Line("A", 'B', {{0, 1, 1}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    fs::remove(dir_ / c.file);
    // A full field ends by itself.  "S" with no line picked: the header alone.
    std::vector<Key> keys = Typed(c.typed);
    if (c.typed.size() < 24) keys.push_back(kEnter);
    RunSave(keys + std::vector<Key>{Ch('S')});
    EXPECT_EQ(ReadHostFile(dir_ / c.file), c.header);
  }
}

TEST_F(SaveLines, ExistingFileIsOverwrittenOnlyWhenAsked) {
  const std::string header = "RX170 V1.0 OLD.R17      PC\r\n";
  const std::string question = "OLD.R17 exists, (O)verwrite or (C)hange (default is C):";
  struct Case {
    const char* name;
    std::string contents;
    std::vector<Key> answer;  // after the name
    bool asked;
    std::string after;
  };
  const Case cases[] = {
      {"no file", "", {Ch('S')}, false, header},
      {"0 bytes", "", {Ch('S')}, false, header},
      {"1 byte", "x", {Ch('S')}, false, header},
      {"2 bytes, O", "xy", {Ch('o'), Ch('S')}, true, header},
      {"2 bytes, C", "xy", {Ch('C'), kEsc}, true, "xy"},
      {"2 bytes, Enter", "xy", {kEnter, kEsc}, true, "xy"},
      {"2 bytes, an extended key", "xy", {Key::Extended(79), kEsc}, true, "xy"},  // End: "O"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ / "OLD.R17");
    if (std::string(c.name) != "no file") WriteHostFile(dir_ / "OLD.R17", c.contents);
    *k_.store = store::SurveyStore{};
    Line("A", 'B', {{0, 1, 1}});
    pc_.speaker().ClearLog();
    RunUntilWait(lineops::kSave, Typed("OLD") + std::vector<Key>{kEnter});
    if (c.asked) {
      EXPECT_NE(Row1(80).find(question), std::string::npos) << Row1(80);
      EXPECT_EQ(Tones(), (std::vector<std::pair<double, double>>{{100, 1}, {150, 2}}));
    } else {
      EXPECT_EQ(Row1(5), "Save ");
      EXPECT_TRUE(Tones().empty());
    }
    RunSave(Typed("OLD") + std::vector<Key>{kEnter} + c.answer);
    EXPECT_EQ(ReadHostFile(dir_ / "OLD.R17"), c.after);
  }
}

TEST_F(SaveLines, ChangeGoesBackToTheNamePrompt) {
  WriteHostFile(dir_ / "OLD.R17", "keep me");
  Line("A", 'B', {{0, 1, 1}});
  RunSave(Typed("OLD") + std::vector<Key>{kEnter, Ch('c')} + Typed("NEW") +
          std::vector<Key>{kEnter, Ch('a')});
  EXPECT_EQ(ReadHostFile(dir_ / "OLD.R17"), "keep me");
  EXPECT_EQ(ReadHostFile(dir_ / "NEW.R17").substr(0, 28), "RX170 V1.0 NEW.R17      PC\r\n");
}

TEST_F(SaveLines, SavingWritesTheAdjustedValuesBack) {
  Line("A", 'B', {{123.4567f, 18.465f, -0.25f}});
  RunSave(Typed("W") + std::vector<Key>{kEnter, kEnter, Ch('s')});
  EXPECT_NE(ReadHostFile(dir_ / "W.R17").find("SV10   123.457    18.465     -.250\r\n"),
            std::string::npos);
  EXPECT_NEAR(store().Point[1].Station, 123.4572f, 1e-5f);
}

TEST_F(SaveLines, EscAndEmptyNames) {
  Line("A", 'B', {{0, 1, 1}});
  PaintBackground();
  const std::vector<uint8_t> before = pc_.screen().framebuffer();
  RunSave({kEnter, kF1, kEsc});
  const std::vector<uint8_t> after = pc_.screen().framebuffer();
  EXPECT_TRUE(std::equal(before.begin() + 8 * 640, before.end(), after.begin() + 8 * 640));
  EXPECT_TRUE(fs::is_empty(dir_));

  // An empty name and blanks ask again; an extended key leaves the field
  // where it was.
  RunUntilWait(lineops::kSave, {kEnter, Ch(' '), kEnter, kF1});
  EXPECT_EQ(Row1(46), kNamePrompt);
  EXPECT_EQ(ColourAt(1, 1), 7);
  EXPECT_EQ(TextAt(1, 48, 2), "_ ");

  // Esc while picking: the file chosen is there, empty.
  RunSave(Typed("EMPTY") + std::vector<Key>{kEnter, kEnter, kEsc});
  EXPECT_TRUE(fs::exists(dir_ / "EMPTY.R17"));
  EXPECT_EQ(ReadHostFile(dir_ / "EMPTY.R17"), "");
}

// "O" lets the file be replaced, not lost: Esc at the picking or a full
// disk while writing leaves the old file byte for byte and nothing beside
// it; the message of a full disk comes at the line that did not fit.
TEST_F(SaveLines, OverwrittenFileStaysUntilTheNewOneIsComplete) {
  const std::string old = "RX170 V1.0 OLD.R17      PC\r\nL   OLD      QV1  N  N 0.0\r\n";
  std::vector<Pt> many;
  for (int i = 0; i < 100; ++i) many.push_back({static_cast<float>(i), 1, 1});
  Line("A", 'B', {{0, 1, 1}});
  Line("B", 'B', many);
  struct Case {
    const char* what;
    std::vector<Key> after_overwrite;
    rlim_t full_at;  // 0: a disk with room
    std::string row1;
  };
  const Case cases[] = {
      {"Esc at the picking", {kEsc}, 0, ""},
      {"disk full", {Ch('A')}, 1024, "Disk full. Save the file to another disk, press any key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteHostFile(dir_ / "OLD.R17", old);
    std::optional<testcommon::FileSizeLimit> full;
    if (c.full_at != 0) full.emplace(c.full_at);
    const std::vector<Key> keys = Typed("OLD") + std::vector<Key>{kEnter, Ch('O')} + c.after_overwrite;
    if (c.row1.empty()) {
      RunSave(keys);
    } else {
      RunUntilWait(lineops::kSave, keys);
      EXPECT_EQ(Row1(c.row1.size()), c.row1);
    }
    full.reset();
    EXPECT_EQ(ReadHostFile(dir_ / "OLD.R17"), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
  }
  // With room the new lines take the old file's place.
  RunSave(Typed("OLD") + std::vector<Key>{kEnter, Ch('O'), Ch('A')});
  EXPECT_NE(ReadHostFile(dir_ / "OLD.R17").find("L   B "), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST(SaveErrorText, TextsOfTheErrorNumbers) {
  struct Case {
    int code;
    const char* text;
  };
  const Case cases[] = {
      {52, "Bad file name"},
      {53, "File not found"},
      {57, "Device I/O error. You should probably format the disk"},
      {61, "Disk full. Save the file to another disk"},
      {64, "The drive/file name you specified was not correct"},
      {68, "The drive you named is anavailable"},
      {70, "Probably disk is write-protected"},
      {71, "The drive was not ready. Check the drive !"},
      {72, "Disk media error"},
      {75, "Path/File access error"},
      {76, "Path not found"},
      {81, "Invalid name"},
      {62, "An unexpected error has occured"},
      {7, "An unexpected error has occured"},
  };
  for (const Case& c : cases) EXPECT_EQ(lineops::SaveErrorText(c.code), c.text) << c.code;
}

// A file error: the beep, its text in colour 14, a key, and the dialog again
// from the name prompt.
TEST_F(SaveLines, FileErrorsShowTheirTextAndStartAgain) {
  fs::create_directory(dir_ / "SUB");
  struct Case {
    std::string typed;
    std::vector<Key> after_name;
    std::string message;
    rlim_t full_at = 0;  // a disk that takes no file longer than this
  };
  const Case cases[] = {
      {"NODIR\\X", {}, "Path not found, press any key"},
      {"SUB.", {}, "Path/File access error, press any key"},
      {"FULL", {Ch('A')}, "Disk full. Save the file to another disk, press any key", 1024},
      {"A*B", {}, "The drive/file name you specified was not correct, press any key"},
      // sysfs lets nobody, the superuser included, create a file in it.
      {"/sys/LINES", {}, "Probably disk is write-protected, press any key"},
  };
  Line("A", 'B', {{0, 1, 1}, {10, 2, 2}});
  std::vector<Pt> many;
  for (int i = 0; i < 100; ++i) many.push_back({static_cast<float>(i), 1, 1});
  Line("B", 'B', many);  // all lines do not fit on the full disk; A alone does
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::optional<testcommon::FileSizeLimit> full;
    if (c.full_at != 0) full.emplace(c.full_at);
    pc_.speaker().ClearLog();
    const std::vector<Key> keys = Typed(c.typed) + std::vector<Key>{kEnter} + c.after_name;
    RunUntilWait(lineops::kSave, keys);
    EXPECT_EQ(Row1(c.message.size()), c.message);
    EXPECT_EQ(ColourAt(1, 1), 14);
    ASSERT_FALSE(pc_.speaker().log().empty());
    EXPECT_EQ(pc_.speaker().log().front().kind, platform::SoundEvent::kBeep);
    EXPECT_FALSE(pc_.files().IsOpen(2));

    RunUntilWait(lineops::kSave, keys + std::vector<Key>{Ch('x')});
    EXPECT_EQ(Row1(46), kNamePrompt);
    // The dialog goes on as before: a good name now saves.
    RunSave(keys + std::vector<Key>{Ch('x')} + Typed("GOOD") +
            std::vector<Key>{kEnter, kEnter, Ch('S')});
    EXPECT_NE(ReadHostFile(dir_ / "GOOD.R17").find("L   A "), std::string::npos);
    fs::remove(dir_ / "GOOD.R17");
  }
}

}  // namespace
}  // namespace lineopstest
