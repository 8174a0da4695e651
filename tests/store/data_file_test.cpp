// The data file format: the name rule, the records the writer makes, the
// reading rules of a line group, the scan over a file and its stops.
#include "store/data_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

#include "platform/errors.h"
#include "store/r17_text.h"

namespace {

using store::GroupStatus;
using store::ScanRequest;
using store::ScanStop;

// --------------------------------------------------------------- names

TEST(DataFileName, ExtensionRule) {
  // The rule looks at the last path component alone: without a dot it gains ".R17", with a lone
  // dot at its end the dot goes and nothing is added, and any other extension stays as typed.
  struct Case {
    const char* typed;
    const char* opened;
  };
  for (const Case& c : {
           Case{"DATA", "DATA.R17"},
           Case{"DATA.", "DATA"},
           Case{"DATA.TXT", "DATA.TXT"},
           Case{"C:\\SURVEY\\DATA", "C:\\SURVEY\\DATA.R17"},
           // A "." in a directory is not an extension.
           Case{"..\\DATA", "..\\DATA.R17"},
           Case{"SURVEY.95/LINES", "SURVEY.95/LINES.R17"},
           Case{"SURVEY.95/LINES.", "SURVEY.95/LINES"},
       }) {
    EXPECT_EQ(store::ApplyDataFileExtension(c.typed), c.opened) << c.typed;
  }
}

// --------------------------------------------------------------- records

store::ProfileLine MakeLine(std::string name, char comp, char mode, char orient, int dir) {
  // Sets just the fields that make up an L record. Time, date and point range keep their defaults,
  // so a test that writes a whole group has to fill those in itself.
  store::ProfileLine l;
  l.LineName = std::move(name);
  l.LineComponent = comp;
  l.LineMode = mode;
  l.LineOrient = orient;
  l.LineDirection = static_cast<int16_t>(dir);
  return l;
}

// The directory is dropped at the last "\\" or "/", then the name is cut or padded to 12
// characters. "LINES.R17" has 9, so 3 blanks of padding and the separator put 4 blanks before
// "PC".
TEST(DataFileRecords, HeaderCarriesTheOwnNameOnly) {
  EXPECT_EQ(store::HeaderRecord("C:\\SURVEY\\LINES.R17"), "RX170 V1.0 LINES.R17    PC");
  EXPECT_EQ(store::HeaderRecord("A:\\LONGERNAME12345.R17"), "RX170 V1.0 LONGERNAME12 PC");
  EXPECT_EQ(store::HeaderRecord("/home/ann/x.R17"), "RX170 V1.0 x.R17        PC");
  // 11 characters of prefix, 12 of name, one blank and "PC" make 26, whatever the length of the
  // name.
  EXPECT_EQ(store::HeaderRecord("LINES.R17").size(), 26u);
}

TEST(DataFileRecords, LineRecordFitsTheNameAndSpellsTheDirection) {
  struct Case {
    int direction;
    char letter;
  };
  // 7 stands for a code outside 0 to 3; it is written as 'E', just as an unknown letter is read as
  // 3.
  for (const Case& c : {Case{0, 'N'}, Case{1, 'S'}, Case{2, 'W'}, Case{3, 'E'}, Case{7, 'E'}}) {
    const std::string r = store::LineRecord(MakeLine("LINE1", 'B', 'V', '2', c.direction));
    // The name field is 8 wide and a blank follows it, so "LINE1" is followed by 4 blanks.
    // Component, mode and orientation then stand together without separators.
    EXPECT_EQ(r, std::string("L   LINE1    BV2  ") + c.letter + "  N 0.0");
  }
  // A name of 10 characters is cut to 8.
  EXPECT_EQ(store::LineRecord(MakeLine("ABCDEFGHIJ", 'Q', 'H', '1', 0)),
            "L   ABCDEFGH QH1  N  N 0.0");
}

TEST(DataFileRecords, TimeRecordOfNineOFiveOnThirdOfJuly95) {
  store::ProfileLine l;
  // These arrays count from 1 and element 0 is a filler: hours and minutes sit at 1 and 2, day,
  // month and year at 1 to 3.
  l.LineTime = {0, 9, 5};
  l.LineDate = {0, 3, 7, 95};
  EXPECT_EQ(store::TimeRecord(l), "T    9: 5  3- 7-95");
  EXPECT_EQ(store::TimeRecord(l).size(), 18u);
  // Two characters come out in each case: a longer number keeps its last two, a shorter one gets a
  // blank in front. A year of 123 would therefore be written as "23".
  EXPECT_EQ(store::TwoCharNumber(123), "23");
  EXPECT_EQ(store::TwoCharNumber(-5), "-5");
  EXPECT_EQ(store::TwoCharNumber(0), " 0");
}

// The field is 10 wide, right-aligned, with three decimals and no zero before the point.
// NumberField also changes its argument, so each case gives both the text and the value left
// behind.
TEST(DataFileRecords, NumberFieldsAndTheirWriteBack) {
  struct Case {
    float value;
    const char* text;
    // The value left behind need not equal the text: 123.4567 plus .0005 gives 123.4572, of which
    // the text shows 123.457. A value that already fits three decimals, such as 123.45, comes back
    // unchanged.
    float after;
  };
  for (const Case& c : {
           Case{123.45f, "   123.450", 123.45f},
           Case{-0.25f, "     -.250", -0.25f},
           Case{8000.0f, "  8000.000", 8000.0f},
           Case{123.4567f, "   123.457", 123.4572f},  // the rounding is kept in the store
           // 1E7 and more: as FormatFixed forms them (seven digits, or the
           // exponent form that fits), and the store holds what the file holds.
           Case{12345678.0f, "12345680.0", 12345680.0f},
           Case{-12345678.0f, "-12345680.", -12345680.0f},
           Case{1.5e12f, "1.5000E+12", 1.5e12f},
           Case{-std::numeric_limits<float>::max(), "-3.403E+38",
                -std::numeric_limits<float>::max()},
           // Not finite: the largest finite value, or a skipped reading.
           Case{std::numeric_limits<float>::infinity(), "3.4028E+38", 3.4028e38f},
           Case{std::numeric_limits<float>::quiet_NaN(), "  8000.000", 8000.0f},
       }) {
    // A separate variable is needed because NumberField writes through its argument and the table
    // entry is const.
    float v = c.value;
    EXPECT_EQ(store::NumberField(v), c.text) << c.value;
    EXPECT_FLOAT_EQ(v, c.after) << c.value;
  }
}

// --------------------------------------------------------------- file fixture

ScanRequest All(char mode = 'V', char orient = '1', bool mercury = true) {
  // Leaves "all" and "wanted" at their defaults, which the tests rely on to mean every line that
  // matches the choice.
  ScanRequest r;
  r.choice = {mode, orient, mercury};
  return r;
}
// The choice still applies to a scan by name: a line has to match the name as well as the mode and
// orientation to be loaded.
ScanRequest Named(const std::string& name, char mode = 'V', char orient = '1') {
  ScanRequest r = All(mode, orient);
  r.all = false;
  r.wanted = name;
  return r;
}


// Each test gets its own directory, store and loader state. Loads append to the store, so a test
// that loads twice sees both results unless it replaces s_ in between.
class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/korvel-data-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // Closes channels that a test which ended early may have left open, before their files are
    // removed.
    files_.CloseAll();
    std::filesystem::remove_all(dir_);
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void WriteBytes(const std::string& name, const std::string& bytes) const {
    // Binary mode keeps "\r\n" and stray bytes as given. The temporary stream is destroyed at the
    // end of the statement, so the bytes are written out before the file is opened for reading.
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string ReadBytes(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // Loads the file's lines as the dialog's scan does.
  store::ScanResult LoadFile(const std::string& name, const ScanRequest& req) {
    files_.Open(1, Path(name), platform::OpenMode::kInput);
    // Consumes the header record, since ScanDataFile expects the channel to stand at the first
    // record after it.
    files_.ReadLine(1);
    store::ScanResult r = store::ScanDataFile(*s_, state_, files_, 1, req);
    files_.Close(1);
    // An empty string means that the store is consistent. The check sits here so that every load
    // made through the fixture is checked, including those whose result the test ignores.
    EXPECT_EQ(store::CheckLoadedStore(*s_), "");
    return r;
  }
  store::ScanResult Load(const std::string& text, const ScanRequest& req = All()) {
    // The same file name is reused, so a second Load replaces the file's text while the store
    // keeps the lines of the first.
    WriteBytes("t.R17", text);
    return LoadFile("t.R17", req);
  }

  std::filesystem::path dir_;
  platform::Files files_;
  // Held by pointer so that a test can start over with an empty store, or put the filled one aside
  // for comparison.
  std::unique_ptr<store::SurveyStore> s_ = std::make_unique<store::SurveyStore>();
  // Not reset when s_ is replaced: a segment flag left by one load is still in force at the start
  // of the next.
  store::LoaderState state_;
};

// --------------------------------------------------------------- reading rules

struct Pt {
  // A comment marker is also a point: it has the station of the reading before it, 10000 plus the
  // comment's number in both values, and flag -1. A skipped reading has 8000 in both values.
  float station, cond, inph;
  // For a reading, 2 if it lies in a segment opened by N, plus 1 if its marker digit is set; so 3
  // means both.
  int flag;
};

struct RuleCase {
  // Doubles as the source of the test's name, so two rules must still differ once punctuation and
  // blanks have become underscores.
  const char* rule;
  std::vector<std::string> body;  // records after the header
  ScanRequest req;
  std::vector<Pt> points;  // every point of the store, in order
  std::vector<std::string> comments;
};

ScanRequest Req(char mode, char orient, bool mercury = true) {
  ScanRequest r;
  r.choice = {mode, orient, mercury};
  return r;
}

using r17::Comment;
using r17::kTime;
using r17::LineRec;
using r17::Reading;
using r17::Skip;

// A reading's tag gives record type, mode, orientation and marker digit: "NV11" is an N record in
// mode V, orientation 1, with a marker, and gets flag 2 + 1 = 3. The L record's three letters are
// component, mode and orientation, where "B" means both.
std::vector<RuleCase> RuleCases() {
  // Without the mercury switch the readings of a mode pair are told apart by their position at the
  // station, not by their tag, so anything that shifts the count changes which one is taken.
  // Comments before the first reading have no station yet and are held until it arrives. On a line
  // of one orientation the slot is 1 even for orientation 2, so Skip('2', 20) adds nothing there
  // and Skip('1', 30) adds a point.
  return {
      {"readings of the wanted orientation become points in order",
       {LineRec("A", "BV1"), kTime, Reading("SV10", 10, 20, 1), Reading("SV20", 15, 99, 9),
        Reading("SV10", 20, 22, 2)},
       Req('V', '1'),
       {{10, 20, 1, 0}, {20, 22, 2, 0}},
       {}},
      {"a body of the other orientation adds no line",
       {LineRec("A", "BV1"), kTime, Reading("SV20", 10, 20, 1)},
       Req('V', '1'),
       {},
       {}},
      {"a file that ends after the L record adds no line", {LineRec("A", "BV1")}, Req('V', '1'),
       {}, {}},
      {"a mode pair without the mercury switch: V takes the first reading",
       {LineRec("A", "BB1"), kTime, Reading("SV10", 10, 20, 1), Reading("RH10", 10, 30, 3),
        Reading("SV10", 20, 21, 1), Reading("RH10", 20, 31, 3)},
       Req('V', '1', false),
       {{10, 20, 1, 0}, {20, 21, 1, 0}},
       {}},
      {"a mode pair without the mercury switch: H takes the second reading",
       {LineRec("A", "BB1"), kTime, Reading("SV10", 10, 20, 1), Reading("RH10", 10, 30, 3),
        Reading("SV10", 20, 21, 1), Reading("RH10", 20, 31, 3)},
       Req('H', '1', false),
       {{10, 30, 3, 0}, {20, 31, 3, 0}},
       {}},
      {"with the mercury switch column 2 picks the mode, whatever the order",
       {LineRec("A", "BB1"), kTime, Reading("SH10", 10, 30, 3), Reading("RV10", 10, 20, 1)},
       Req('V', '1', true),
       {{10, 20, 1, 0}},
       {}},
      {"an orientation pair: orientation 2 takes the second reading of each station",
       {LineRec("A", "BVB"), kTime, Reading("SV10", 10, 20, 1), Reading("RV20", 10, 40, 4),
        Reading("SV10", 20, 21, 1), Reading("RV20", 20, 41, 4)},
       Req('V', '2'),
       {{10, 40, 4, 0}, {20, 41, 4, 0}},
       {}},
      {"N starts a segment and the flag holds until the next S",
       {LineRec("A", "BVB"), kTime, Reading("SV10", 10, 20, 1), Reading("RV20", 10, 40, 4),
        Reading("NV10", 20, 21, 1), Reading("RV20", 20, 41, 4), Reading("SV10", 30, 22, 1),
        Reading("RV20", 30, 42, 4)},
       Req('V', '2'),
       {{10, 40, 4, 0}, {20, 41, 4, 2}, {30, 42, 4, 0}},
       {}},
      {"the marker digit adds 1 to the flag",
       {LineRec("A", "BV1"), kTime, Reading("SV11", 10, 20, 1), Reading("NV11", 20, 21, 1),
        Reading("SV10", 30, 22, 1)},
       Req('V', '1'),
       {{10, 20, 1, 1}, {20, 21, 1, 3}, {30, 22, 1, 0}},
       {}},
      {"comments before the first reading: one marker, for the first of them",
       {LineRec("A", "BV1"), kTime, Comment("FIRST"), Comment("SECOND"),
        Reading("SV10", 10, 20, 1), Reading("SV10", 20, 21, 1), Comment("THIRD")},
       Req('V', '1'),
       {{10, 20, 1, 0}, {10, 10001, 10001, -1}, {20, 21, 1, 0}, {20, 10002, 10002, -1}},
       {"FIRST", "THIRD"}},
      {"a comment after a reading restarts the station counting",
       // Without the restart the H reading would be the taken station's
       // second reading and be passed over.
       {LineRec("A", "BB1"), kTime, Reading("SV10", 10, 20, 1), Comment("NOTE"),
        Reading("RH10", 10, 30, 3)},
       Req('V', '1', false),
       {{10, 20, 1, 0}, {10, 10001, 10001, -1}, {10, 30, 3, 0}},
       {"NOTE"}},
      {"X records are matched against the orientation slot, not the wanted orientation",
       {LineRec("A", "BV2"), kTime, Reading("SV20", 10, 20, 1), Skip('2', 20), Skip('1', 30)},
       Req('V', '2'),
       {{10, 20, 1, 0}, {30, 8000, 8000, 0}},
       {}},
      {"a skipped reading from an X record takes the segment flag",
       {LineRec("A", "BV1"), kTime, Reading("NV10", 10, 20, 1), Skip('1', 20),
        Reading("SV10", 30, 21, 1), Skip('1', 40)},
       Req('V', '1'),
       {{10, 20, 1, 2}, {20, 8000, 8000, 2}, {30, 21, 1, 0}, {40, 8000, 8000, 0}},
       {}},
      {"other record types and blank lines are ignored and take no slot",
       {LineRec("A", "BB1"), kTime, Reading("SV10", 10, 20, 1), "D   placeholder", "",
        Reading("RH10", 10, 30, 3)},
       Req('H', '1', false),
       {{10, 30, 3, 0}},
       {}},
      {"non-numeric and missing fields read as 0",
       {LineRec("A", "BV1"), kTime, "SV10abc", "SV10      12.5", "SV1"},
       Req('V', '1'),
       {{0, 0, 0, 0}, {12.5f, 0, 0, 0}, {0, 0, 0, 0}},
       {}},
      {"skipped readings stored as 8000 in a reading record stay what they are",
       {LineRec("A", "BV1"), kTime, Reading("SV10", 10, 8000, 8000)},
       Req('V', '1'),
       {{10, 8000, 8000, 0}},
       {}},
  };
}

// The first base gives each row a fresh store and loader state, the second hands the row to the
// test through GetParam.
class ReadingRules : public DataFileTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(ReadingRules, StoreHoldsTheExpectedPoints) {
  const RuleCase& c = GetParam();
  Load(r17::File(c.body), c.req);
  const auto& s = *s_;
  // Stops the test on a wrong count, so that the loop doesn't compare entries beyond the points
  // that were loaded.
  ASSERT_EQ(s.PointCount, static_cast<int>(c.points.size()));
  // Each row describes one group at most, and a group that yields no point must not leave an empty
  // line behind.
  EXPECT_EQ(s.LineCount, c.points.empty() ? 0 : 1);
  for (size_t i = 0; i < c.points.size(); ++i) {
    // The store's tables count from 1 and the expected vectors from 0, hence the shift here and
    // for the comments.
    const store::SurveyPoint& p = s.Point[i + 1];
    EXPECT_FLOAT_EQ(p.Station, c.points[i].station) << "point " << i + 1;
    EXPECT_FLOAT_EQ(p.Cond, c.points[i].cond) << "point " << i + 1;
    EXPECT_FLOAT_EQ(p.Inph, c.points[i].inph) << "point " << i + 1;
    EXPECT_EQ(p.PointFlag, c.points[i].flag) << "point " << i + 1;
  }
  ASSERT_EQ(s.CommentCount, static_cast<int>(c.comments.size()));
  for (size_t k = 0; k < c.comments.size(); ++k) EXPECT_EQ(s.Comment[k + 1], c.comments[k]);
  // Without points there is no line whose range could be looked at. Elements 1 and 2 of the range
  // are the first and last point, both included, and comment markers count as points of the line.
  if (!c.points.empty()) {
    EXPECT_EQ(s.Line[1].LinePointRange[1], 1);
    EXPECT_EQ(s.Line[1].LinePointRange[2], s.PointCount);
    // For a pair line the L record says "B", but the stored line carries the mode and orientation
    // that were asked for.
    EXPECT_EQ(s.Line[1].LineMode, c.req.choice.mode);
    EXPECT_EQ(s.Line[1].LineOrient, c.req.choice.orient);
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, ReadingRules, ::testing::ValuesIn(RuleCases()),
                         [](const ::testing::TestParamInfo<RuleCase>& info) {
                           // The test library accepts just letters, digits and underscores in a
                           // name. A run of other characters becomes one underscore and is dropped
                           // at the start, so ": V" turns into "_V".
                           std::string name;
                           for (const char* p = info.param.rule; *p; ++p) {
                             // The cast is needed because isalnum is undefined for a negative
                             // char.
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             else if (!name.empty() && name.back() != '_') name += '_';
                           }
                           return name;
                         });

TEST_F(DataFileTest, LineFieldsComeFromTheLAndTRecords) {
  Load(r17::File({"L   AB       IBB  W  N 0.0", "T   12:34 01-02-95",
                  Reading("SH21", 10, 20, 1)}),
       All('H', '2', true));
  ASSERT_EQ(s_->LineCount, 1);
  const store::ProfileLine& l = s_->Line[1];
  // The chosen mode and orientation, never "B".
  EXPECT_EQ(l.LineName, "AB");
  // The record's "IBB" is split: the component is taken over as it stands, while the two "B"
  // letters give way to the requested 'H' and '2'.
  EXPECT_EQ(l.LineComponent, 'I');
  EXPECT_EQ(l.LineMode, 'H');
  EXPECT_EQ(l.LineOrient, '2');
  EXPECT_EQ(l.LineDirection, 2);
  EXPECT_EQ(l.LineTime[1], 12);
  EXPECT_EQ(l.LineTime[2], 34);
  EXPECT_EQ(l.LineDate[1], 1);
  EXPECT_EQ(l.LineDate[2], 2);
  EXPECT_EQ(l.LineDate[3], 95);
  // Set because the line's one reading, "SH21", has marker digit 1.
  EXPECT_EQ(l.LineHasMarkers, 1);
  // Ranges of an inphase-only line: inphase and station, not conductivity.
  EXPECT_FLOAT_EQ(s_->InphMin, 1);
  EXPECT_FLOAT_EQ(s_->StationMax, 10);
  // A minimum above the maximum is the state of a range that has taken in no value yet. The
  // conductivity field of this reading holds 20, which must not get into it.
  EXPECT_GT(s_->CondMin, s_->CondMax);
}

TEST_F(DataFileTest, DirectionLettersAndUnknownOnes) {
  for (auto [letter, code] : {std::pair{'N', 0}, {'S', 1}, {'W', 2}, {'E', 3}, {'?', 3}}) {
    // A fresh store for each letter, so that Line[1] is the line just loaded.
    s_ = std::make_unique<store::SurveyStore>();
    Load(r17::File({LineRec("A", "QV1", letter), kTime, Reading("SV10", 1, 2, 3)}));
    EXPECT_EQ(s_->Line[1].LineDirection, code) << letter;
  }
}

TEST_F(DataFileTest, CommentTextIsCutTo16AndTrailingBlanksGo) {
  Load(r17::File({LineRec("A", "BV1"), kTime, Reading("SV10", 1, 2, 3),
                  Comment("ABCDEFGHIJKLMNOPQRSTUV"), Reading("SV10", 2, 2, 3), Comment("WET   ")}));
  ASSERT_EQ(s_->CommentCount, 2);
  EXPECT_EQ(s_->Comment[1], "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(s_->Comment[2], "WET");
}

TEST_F(DataFileTest, CommentsBeyond200AreIgnored) {
  std::vector<std::string> body{LineRec("A", "BV1"), kTime};
  // Each comment that is accepted also adds a marker point. The last five add neither text nor
  // marker, which gives 205 + 200 = 405 points; as i starts at 0, comment 200 is "C199".
  for (int i = 0; i < 205; ++i) {
    body.push_back(Reading("SV10", i, 20, 1));
    body.push_back(Comment("C" + std::to_string(i)));
  }
  Load(r17::File(body));
  EXPECT_EQ(s_->CommentCount, 200);
  EXPECT_EQ(s_->Comment[200], "C199");
  EXPECT_EQ(s_->PointCount, 205 + 200);
}

TEST_F(DataFileTest, HeldCommentsNearTheCommentLimitStayInsideTheTable) {
  // 199 comments in the store, then a line that holds five before its first
  // reading: the one marker names comment 200, the first of the five.
  std::vector<std::string> body{LineRec("A", "BV1"), kTime};
  for (int i = 0; i < 199; ++i) {
    body.push_back(Reading("SV10", i, 20, 1));
    body.push_back(Comment("C" + std::to_string(i)));
  }
  // Just one of the held comments gets a table entry once the reading arrives, so the count goes
  // from 199 to 200. Counting all five would take it to 204, past the end of the table.
  r17::Append(body, {LineRec("B", "BV1"), kTime, Comment("H1"), Comment("H2"), Comment("H3"),
                     Comment("H4"), Comment("H5"), Reading("SV10", 1, 2, 3)});
  Load(r17::File(body));
  EXPECT_EQ(s_->LineCount, 2);
  EXPECT_EQ(s_->CommentCount, 200);
  EXPECT_EQ(s_->Comment[200], "H1");
}

TEST_F(DataFileTest, SegmentFlagSurvivesAcrossLinesAndLoads) {
  // The first line ends inside a segment; the second line's first taken
  // reading is an "R" record, which leaves the flag as it is.
  Load(r17::File({LineRec("A", "BV1"), kTime, Reading("NV10", 1, 2, 3)}));
  // The N record of the first load left the flag at 2, and point 2 takes it over from the loader
  // state. The "SV10" record is not of the wanted orientation and adds no point, yet it clears the
  // flag, so point 3 gets 0.
  Load(r17::File({LineRec("B", "BVB"), kTime, Reading("RV20", 5, 6, 7), Reading("SV10", 6, 6, 7),
                  Reading("RV20", 6, 6, 7)}),
       All('V', '2'));
  ASSERT_EQ(s_->LineCount, 2);
  EXPECT_EQ(s_->Point[2].PointFlag, 2);
  EXPECT_EQ(s_->Point[3].PointFlag, 0);
}

TEST_F(DataFileTest, LineEndsOfEveryKindReadAlike) {
  const std::vector<std::string> records{r17::kHeader, LineRec("A", "BV1"), kTime,
                                         Reading("SV10", 1, 2, 3), Comment("X"),
                                         Reading("SV10", 2, 3, 4)};
  std::vector<std::string> dumps;
  // The second value says whether the last record has a line end too; a file that stops right
  // after its last character must not lose that record.
  for (auto [eol, last] : {std::pair{"\r\n", true}, {"\n", true}, {"\n", false}, {"\r\n", false}}) {
    s_ = std::make_unique<store::SurveyStore>();
    Load(r17::Join(records, eol, last));
    std::ostringstream d;
    d << s_->LineCount << ' ' << s_->PointCount << ' ' << s_->CommentCount << ' '
      << s_->Comment[1];
    for (int p = 1; p <= s_->PointCount; ++p) {
      d << ' ' << s_->Point[p].Station << ',' << s_->Point[p].Cond << ',' << s_->Point[p].PointFlag;
    }
    dumps.push_back(d.str());
  }
  // The middle point is the marker of comment 1, at station 1 like the reading before it. Checking
  // one dump against fixed text keeps four equally wrong loads from passing.
  EXPECT_EQ(dumps[0], "1 3 1 X 1,2,0 1,10001,-1 2,3,0");
  for (const std::string& d : dumps) EXPECT_EQ(d, dumps[0]);
}

// --------------------------------------------------------------- the scan

TEST_F(DataFileTest, ScanTakesMatchingLinesAndExaminesTheRecordThatEndedAGroup) {
  std::vector<std::string> body;
  r17::Append(body, r17::Group("L1", 2, "QV1"));
  r17::Append(body, r17::Group("L2", 2, "QH1"));  // another mode
  r17::Append(body, r17::Group("L3", 2, "QB1"));  // both modes: taken
  r17::Append(body, r17::Group("L4", 2, "QVB"));  // both orientations: taken
  // The L record of L4 is what ends the group of L3. The scan has to examine that record as a
  // candidate and not read on past it, or L4 would be missed and two lines be added.
  const auto r = Load(r17::File(body), All('V', '1', false));
  EXPECT_EQ(r.stop, ScanStop::kEnd);
  EXPECT_EQ(r.lines_added, 3);
  ASSERT_EQ(s_->LineCount, 3);
  EXPECT_EQ(s_->Line[1].LineName, "L1");
  EXPECT_EQ(s_->Line[2].LineName, "L3");
  EXPECT_EQ(s_->Line[3].LineName, "L4");
}

TEST_F(DataFileTest, ReadLineGroupHandsBackTheNextLRecord) {
  std::vector<std::string> body;
  r17::Append(body, r17::Group("L1", 2));
  r17::Append(body, r17::Group("L2", 1));
  WriteBytes("t.R17", r17::File(body));
  files_.Open(1, Path("t.R17"), platform::OpenMode::kInput);
  // Skips the header; the next record read is the L record that ReadLineGroup expects to be
  // handed.
  files_.ReadLine(1);
  const std::string l1 = files_.ReadLine(1);
  store::GroupResult g = store::ReadLineGroup(*s_, state_, files_, 1, l1, {'V', '1', true});
  EXPECT_EQ(g.status, GroupStatus::kAdded);
  EXPECT_FALSE(g.at_end);
  // The end of a group shows only when the next L record has been read from the channel, so the
  // result carries that record and the caller passes it on to the next call.
  EXPECT_EQ(g.next_record, r17::LineRec("L2", "QV1"));
  g = store::ReadLineGroup(*s_, state_, files_, 1, g.next_record, {'V', '1', true});
  EXPECT_EQ(g.status, GroupStatus::kAdded);
  EXPECT_TRUE(g.at_end);
  // L1 took points 1 and 2, so the single reading of L2 is both first and last at 3.
  EXPECT_EQ(s_->Line[2].LinePointRange[1], 3);
  EXPECT_EQ(s_->Line[2].LinePointRange[2], 3);
}

TEST_F(DataFileTest, WantedNameIsComparedExactlyAndOnlyItsFirstLineIsTaken) {
  // The groups have 1, 2, 3 and 4 readings, so the point count alone tells which one was loaded.
  std::vector<std::string> body;
  r17::Append(body, r17::Group("line1", 1));
  r17::Append(body, r17::Group("LINE1", 2, "QH1"));
  r17::Append(body, r17::Group("LINE1", 3));
  r17::Append(body, r17::Group("LINE1", 4));
  const std::string file = r17::File(body);

  auto r = Load(file, Named("LINE1"));
  EXPECT_TRUE(r.name_found);
  EXPECT_EQ(r.lines_added, 1);
  // Three points mean the third group: "line1" differs in case, and the first "LINE1" is of mode H
  // and passed over without ending the search.
  EXPECT_EQ(s_->PointCount, 3);

  r = Load(file, Named("LINE1", 'V', '2'));
  // The name counts as found although no line of that name has orientation 2, which lets a caller
  // tell a wrong choice from a wrong name.
  EXPECT_TRUE(r.name_found);
  EXPECT_EQ(r.lines_added, 0);

  // The start of a name is no match.
  r = Load(file, Named("LINE"));
  EXPECT_FALSE(r.name_found);
  EXPECT_EQ(r.lines_added, 0);
}

TEST_F(DataFileTest, ALineOfBothModesLoadsOncePerMode) {
  const std::string file = r17::File({LineRec("P", "BB1"), kTime, Reading("SV10", 1, 20, 1),
                                      Reading("RH10", 1, 30, 3)});
  Load(file, All('V', '1', false));
  Load(file, All('H', '1', false));
  ASSERT_EQ(s_->LineCount, 2);
  // A name already in the store does not keep a line from being loaded again; the two entries
  // differ in mode.
  EXPECT_EQ(s_->Line[1].LineName, s_->Line[2].LineName);
  EXPECT_EQ(s_->Line[1].LineMode, 'V');
  EXPECT_EQ(s_->Line[2].LineMode, 'H');
  EXPECT_FLOAT_EQ(s_->Point[2].Cond, 30);
}

// --------------------------------------------------------------- the stops

TEST_F(DataFileTest, SixtyFirstLineStopsTheLoadAndKeepsTheSixty) {
  std::vector<std::string> body;
  for (int i = 1; i <= 61; ++i) r17::Append(body, r17::Group("N" + std::to_string(i), 2));
  const auto r = Load(r17::File(body));
  EXPECT_EQ(r.stop, ScanStop::kLineLimit);
  // The result names the line that no longer fitted, not the last one loaded.
  EXPECT_EQ(r.stop_line, "N61");
  EXPECT_EQ(s_->LineCount, 60);
  // 60 lines of 2 readings each; nothing of the 61st was added.
  EXPECT_EQ(s_->PointCount, 120);
}

struct LimitCase {
  const char* what;
  std::vector<std::string> last_records;  // the body of the line that overflows
};

class PointLimit : public DataFileTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(PointLimit, LineThatWouldPassSixThousandIsDroppedAndTheStoreIsAsBefore) {
  std::vector<std::string> body;
  r17::Append(body, r17::Group("FULL", 5999));
  body.push_back(Comment("KEPT"));
  // A valid L and T record come first, so the line has already been started when its first point
  // fails to fit.
  std::vector<std::string> last{LineRec("OVER", "BV1"), kTime};
  r17::Append(last, GetParam().last_records);
  r17::Append(body, last);
  const auto r = Load(r17::File(body));
  // FULL has 5999 readings and one marker: 6000 points.
  EXPECT_EQ(r.stop, ScanStop::kPointLimit) << GetParam().what;
  EXPECT_EQ(r.stop_line, "OVER");
  EXPECT_EQ(s_->LineCount, 1);
  EXPECT_EQ(s_->PointCount, 6000);
  EXPECT_EQ(s_->CommentCount, 1);
  // The table entry of the dropped line is blank again, not just beyond LineCount.
  EXPECT_EQ(s_->Line[2].LineName, "");
  // The reading of the dropped line has station 90000 and conductivity 99. Ranges that had taken
  // these in would show it here, as the full line ends at station 5998.
  EXPECT_FLOAT_EQ(s_->StationMax, 5998);
  EXPECT_FLOAT_EQ(s_->CondMax, 20);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, PointLimit,
    ::testing::Values(LimitCase{"a reading", {Reading("SV10", 90000, 99, 9)}},
                      LimitCase{"an X record", {Skip('1', 90000)}}));

TEST_F(DataFileTest, MarkerThatWouldBeThe6001stPointDropsItsLine) {
  std::vector<std::string> body;
  r17::Append(body, r17::Group("FULL", 5999));
  // The reading still fits as point 6000 and the marker would be 6001. The whole line goes, the
  // accepted reading included, which brings the count back to 5999.
  r17::Append(body, {LineRec("OVER", "BV1"), kTime, Reading("SV10", 1, 2, 3), Comment("LATE")});
  const auto r = Load(r17::File(body));
  EXPECT_EQ(r.stop, ScanStop::kPointLimit);
  EXPECT_EQ(s_->LineCount, 1);
  EXPECT_EQ(s_->PointCount, 5999);
  EXPECT_EQ(s_->CommentCount, 0);
}

// --------------------------------------------------------------- hostile input

TEST_F(DataFileTest, HostileBodiesLoadWithoutBreakingTheStore) {
  std::string garbage;
  // A fixed seed gives the same bytes on every run, so a failure can be repeated. Unsigned
  // arithmetic wraps by definition, and the top byte is used because the low bits of such a
  // generator repeat after short periods.
  uint32_t x = 12345;
  for (int i = 0; i < 200000; ++i) {
    x = x * 1103515245u + 12345u;
    garbage.push_back(static_cast<char>(x >> 24));
  }
  const std::string mega_line(1 << 20, 'S');
  // Pads a number to the field width of 10. The text must not be longer than that, since the
  // unsigned subtraction would wrap.
  auto F = [](std::string t) { return std::string(10 - t.size(), ' ') + t; };
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"binary garbage after the header", r17::kHeader + "\r\n" + garbage},
      {"binary garbage inside a line", r17::File({LineRec("A", "BV1"), kTime}) + garbage},
      {"a line of a megabyte",
       r17::File({LineRec("A", "BV1"), kTime, "SV10" + mega_line, mega_line,
                  Reading("SV10", 1, 2, 3)})},
      {"numbers beyond the float range",
       r17::File({LineRec("A", "BV1"), kTime, "SV10" + F("1E39") + F("-1E300") + F("1E-300")})},
      {"truncated records", r17::File({"L", "T", "S", "C", "X", "L   A", "T   1"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (char mode : {'V', 'H'}) {
      for (char orient : {'1', '2'}) {
        // A fresh store for each of the four choices, so that a limit reached or a line left by
        // one doesn't affect the next.
        s_ = std::make_unique<store::SurveyStore>();
        WriteBytes("t.R17", c.text);
        // Mercury is on for V and off for H, so both ways of picking a mode meet each input. What
        // gets loaded is left open; the store just has to stay consistent.
        LoadFile("t.R17", All(mode, orient, mode == 'V'));  // checks the store
      }
    }
  }
  // Values beyond the float range read as the largest float of their sign.
  s_ = std::make_unique<store::SurveyStore>();
  // Refers to the table by position: a case added or moved ahead of this one changes which text is
  // loaded.
  Load(cases[3].text);
  EXPECT_FLOAT_EQ(s_->Point[1].Station, std::numeric_limits<float>::max());
  EXPECT_FLOAT_EQ(s_->Point[1].Cond, -std::numeric_limits<float>::max());
}

TEST_F(DataFileTest, FileErrorInsideALineLeavesNoHalfLine) {
  // A channel that is not open makes the read fail at the first record.
  Load(r17::File(r17::Group("A", 3)));
  ASSERT_EQ(s_->LineCount, 1);
  // Channel 3 was never opened, so the call throws on its first read, after it has been given the
  // L record of "B". The store must then look as if the line had never been started.
  EXPECT_THROW(store::ReadLineGroup(*s_, state_, files_, 3, LineRec("B", "QV1"), {'V', '1', true}),
               platform::DosError);
  EXPECT_EQ(s_->LineCount, 1);
  EXPECT_EQ(s_->PointCount, 3);
  EXPECT_EQ(s_->Line[2].LineName, "");
  EXPECT_EQ(store::CheckLoadedStore(*s_), "");
}

// --------------------------------------------------------------- the writer

TEST_F(DataFileTest, WriterRecordsByteForByte) {
  store::SurveyStore& s = *s_;
  s.LineCount = 1;
  s.Line[1] = MakeLine("LINE1", 'B', 'V', '1', 3);
  s.Line[1].LineTime = {0, 9, 5};
  s.Line[1].LineDate = {0, 3, 7, 95};
  s.Line[1].LinePointRange = {0, 1, 4};
  s.PointCount = 4;
  // The four points cover the forms the writer has to tell apart: flag 0 gives "SV10", 1 gives
  // "SV11", -1 with 10001 gives the text of comment 1 as a C record, and 3, which is 2 + 1, gives
  // "NV11".
  s.Point[1] = {123.45f, -0.25f, 8000, 0};
  s.Point[2] = {5, 1, 2, 1};
  s.Point[3] = {5, 10001, 10001, -1};
  s.Point[4] = {10, 3, 4, 3};
  s.CommentCount = 1;
  s.Comment[1] = "WET";

  files_.Open(1, Path("OUT.R17"), platform::OpenMode::kOutput);
  store::WriteDataFileHeader(files_, 1, "C:\\SURVEY\\OUT.R17");
  store::WriteLineGroup(s, 1, files_, 1);
  files_.Close(1);
  EXPECT_EQ(ReadBytes("OUT.R17"),
            "RX170 V1.0 OUT.R17      PC\r\n"
            "L   LINE1    BV1  E  N 0.0\r\n"
            "T    9: 5  3- 7-95\r\n"
            "SV10   123.450     -.250  8000.000\r\n"
            "SV11     5.000     1.000     2.000\r\n"
            "C   WET\r\n"
            "NV11    10.000     3.000     4.000\r\n");
}

TEST_F(DataFileTest, InphaseLineWritesCommentsFromTheInphaseMarker) {
  store::SurveyStore& s = *s_;
  s.LineCount = 1;
  s.Line[1] = MakeLine("I", 'I', 'H', '2', 0);
  s.Line[1].LinePointRange = {0, 1, 2};
  s.PointCount = 2;
  s.Point[1] = {1, 0, 2, 0};
  // The inphase value 10002 leads to comment 2. The same step on Cond would give 12345 - 10000 =
  // 2345, far beyond the comment table.
  s.Point[2] = {1, 12345, 10002, -1};  // Cond means nothing on an "I" line
  s.CommentCount = 2;
  s.Comment[1] = "NOT THIS";
  s.Comment[2] = "THIS";
  files_.Open(1, Path("I.R17"), platform::OpenMode::kOutput);
  store::WriteLineGroup(s, 1, files_, 1);
  files_.Close(1);
  // The line ends on both sides make sure that the comment is a whole record and not part of
  // another one.
  EXPECT_NE(ReadBytes("I.R17").find("\r\nC   THIS\r\n"), std::string::npos);
}

TEST_F(DataFileTest, RoundTripStoreFileStore) {
  // Lines as loading makes them, with comments, markers, segments and a
  // skipped reading; values that 3 decimals hold exactly.
  store::SurveyStore& a = *s_;
  // The choice takes in ONE alone, since TWO is of mode H and orientation 2. START is held until
  // the first reading, so its marker becomes point 2; the writer then puts the comment after that
  // reading, and it must load to the same points.
  Load(r17::File({LineRec("ONE", "BV1", 'E'), "T    9: 5  3- 7-95", Comment("START"),
                  Reading("SV10", 0, 12.5, .5), Reading("NV11", 5, 13.25, -.25), Skip('1', 10),
                  Comment("FENCE"), Reading("SV10", 15, 14, 1), LineRec("TWO", "IH2", 'W'),
                  kTime, Reading("SH21", -5, 0, 2.125), Comment("END")}),
       All('V', '1'));
  // Appends TWO as the second line, with its comment numbered after those of ONE.
  Load(r17::File({LineRec("TWO", "IH2", 'W'), kTime, Reading("SH21", -5, 0, 2.125),
                  Comment("END")}),
       All('H', '2'));
  ASSERT_EQ(a.LineCount, 2);

  files_.Open(1, Path("RT.R17"), platform::OpenMode::kOutput);
  store::WriteDataFileHeader(files_, 1, "RT.R17");
  for (int L = 1; L <= a.LineCount; ++L) store::WriteLineGroup(a, L, files_, 1);
  files_.Close(1);

  auto b = std::make_unique<store::SurveyStore>();
  std::swap(s_, b);  // b is now the first store; s_ a fresh one
  // Two loads in the same order as the first time, because line, point and comment numbers follow
  // the loading order and are compared one by one below.
  LoadFile("RT.R17", All('V', '1'));
  LoadFile("RT.R17", All('H', '2'));
  const store::SurveyStore& c = *s_;
  ASSERT_EQ(c.LineCount, b->LineCount);
  ASSERT_EQ(c.PointCount, b->PointCount);
  ASSERT_EQ(c.CommentCount, b->CommentCount);
  for (int L = 1; L <= c.LineCount; ++L) {
    const auto &x = b->Line[L], &y = c.Line[L];
    EXPECT_EQ(y.LineName, x.LineName);
    EXPECT_EQ(y.LineComponent, x.LineComponent);
    EXPECT_EQ(y.LineMode, x.LineMode);
    EXPECT_EQ(y.LineOrient, x.LineOrient);
    EXPECT_EQ(y.LineDirection, x.LineDirection);
    EXPECT_EQ(y.LineTime, x.LineTime);
    EXPECT_EQ(y.LineDate, x.LineDate);
    EXPECT_EQ(y.LinePointRange, x.LinePointRange);
    EXPECT_EQ(y.LineHasMarkers, x.LineHasMarkers);
    for (int p = x.LinePointRange[1]; p <= x.LinePointRange[2]; ++p) {
      EXPECT_EQ(c.Point[p].PointFlag, b->Point[p].PointFlag) << p;
      EXPECT_EQ(c.Point[p].Station, b->Point[p].Station) << p;
      // An inphase-only line has no meaningful conductivity, and a "Q" line no meaningful inphase,
      // so a difference there is not an error. Comparison is exact, as the values survive three
      // decimals.
      if (x.LineComponent != 'I') {
        EXPECT_EQ(c.Point[p].Cond, b->Point[p].Cond) << p;
      }
      if (x.LineComponent != 'Q') {
        EXPECT_EQ(c.Point[p].Inph, b->Point[p].Inph) << p;
      }
    }
  }
  for (int k = 1; k <= c.CommentCount; ++k) EXPECT_EQ(c.Comment[k], b->Comment[k]);
  EXPECT_EQ(c.Comment[1], "START");
}

}  // namespace

// The writers from plain values, in both programs' variants (the logger
// file conversion writes records without a store).
TEST(RecordVariants, HeaderLineAndReadingFromPlainValues) {
  using ui::Variant;
  EXPECT_EQ(store::HeaderRecord("DSITE1", "ABCDEF", Variant::kKorvel), "RX170 V1.0 DSITE1       ABCDEF");
  EXPECT_EQ(store::HeaderRecord("DSITE1", "ABCDEF", Variant::kPikolan), "RX170 V1.00 DSITE1       ABCDEF");
  EXPECT_EQ(store::HeaderRecord("DAVERYLONGNAME", "X", Variant::kPikolan), "RX170 V1.00 DAVERYLONGNA X");
  // The text after the direction letter comes from the caller, leading blank included; the form
  // that takes a stored line puts "  N 0.0" there.
  EXPECT_EQ(store::LineRecord("L100", 'B', 'V', '1', 'N', " A1234"), "L   L100     BV1  N A1234");

  struct Case {
    Variant variant;
    const char* record;
    float cond_after;  // KORVEL writes its rounding back, PIKOLAN's cut leaves the value
  };
  const Case cases[] = {
      {Variant::kKorvel, "SV11    12.500     1.235     2.500", 1.235f},
      {Variant::kPikolan, "SV11    12.500     1.234     2.500", 1.23456f},
  };
  for (const Case& c : cases) {
    // Declared inside the loop because ReadingRecord may change them; otherwise the second variant
    // would start from the rounded value of the first.
    float station = 12.5f, cond = 1.23456f, inph = 2.5f;
    EXPECT_EQ(store::ReadingRecord('S', 'V', '1', true, station, cond, inph, c.variant), c.record);
    // The tolerance accepts 1.23506 for 1.235, a difference of .00006, but still tells it from the
    // unchanged 1.23456, which is .00044 away.
    EXPECT_NEAR(cond, c.cond_after, 1e-4f);
  }
}
