// The conversion of logger header and data files into a data file, in both
// programs' variants, against golden files made from small logger pairs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_size_limit.h"
#include "common/golden.h"
#include "common/logger_files.h"
#include "common/temp_dir.h"
#include "logger/conversion.h"
#include "platform/files.h"

namespace {

using namespace testcommon;
using ui::Variant;

struct PairCase {
  const char* name;  // golden files NAME_korvel.R17 and NAME_pikolan.R17
  std::string header;
  std::string data;
};

HeaderFields With(std::function<void(HeaderFields&)> change) {
  HeaderFields f;
  change(f);
  return f;
}

std::vector<PairCase> Cases() {
  return {
      // Range codes, over-range readings, the 8000 limit, flag words.
      {"scaling",
       HeaderFile("SCALE", {LineRec("LINE1")}),
       DataFile("SCALE", {"0.5,0.1,4", "0.5,0.1,5", "0.5,0.1,6", "0.5,0.1,0", "2.5,0.1,4",
                          "-3,-1,4", "4.5,0,3", "4.5,0,0", "6,0,0", "0.25,0.5,152", "0.1,0.2,192",
                          "0.1,0.2,-24", "5,0,0", "1,1,0"})},
      // A line record's comment and comment values after the readings of
      // their station; a segment end with a continuation record ("N"); a
      // segment end followed by the next line, whose blank mode keeps "V".
      {"comments_and_segments",
       HeaderFile("SEGS", {LineRec("LINE1", With([](HeaderFields& f) { f.comment = "START OF LINE"; })),
                           CommentRec("ROCK"), CommentRec("CREEK   "),
                           ContinuationRec("    5", "  300", "   10"),
                           LineRec("LINE2", With([](HeaderFields& f) {
                                     f.mode = ' ';
                                     f.direction = 'S';
                                   }))}),
       DataFile("SEGS", {"1,0.5,0", "4,0,0", "1.1,0.5,0", "4,0,0", "1.15,0.5,0", "7,0,0",
                         "1.2,0.5,0", "1.3,0.5,0", "7.5,0,0", "1.4,0.5,0", "9,9,9", "1.5,0.5,0",
                         "5,0,0"})},
      // Both orientations and both dipole modes: four readings a station,
      // one value a record ("S"): the inphase is 0.
      {"four_readings",
       HeaderFile("FOUR", {LineRec("L4", With([](HeaderFields& f) {
                                     f.orient = " 3";
                                     f.mode = 'B';
                                   }))}),
       DataFile("FOUR", {"0.5,0", "0.6,128", "0.7,0", "0.8,128", "0.1,16", "0.2,144", "0.3,8", "0.4,136",
                         "5,0"},
                "@R17DAS")},
      // Inphase only, one value a record.
      {"inphase_only",
       HeaderFile("INPH", {LineRec("LI", With([](HeaderFields& f) { f.component = 'I'; }))}),
       DataFile("INPH", {"0.5,4", "0.5,0", "5,0"}, "@R17DAS")},
      // Component "2": both components in KORVEL, conductivity in PIKOLAN.
      {"component_two",
       HeaderFile("TWO", {LineRec("L2", With([](HeaderFields& f) { f.component = '2'; }))}),
       DataFile("TWO", {"0.5,0.5,0", "5,0,0"})},
      // Values whose third decimal KORVEL rounds and PIKOLAN cuts; the
      // station carries KORVEL's rounding on.
      {"rounding",
       HeaderFile("ROUND", {LineRec("LR", With([](HeaderFields& f) {
                                      f.increment = ".3337";
                                      f.first = "    0";
                                    }))}),
       DataFile("ROUND", {"0.0012345,0.0012345,0", "0.00123,0.0456,4", "0.0001,0.0001,0", "5,0,0"})},
      // A continuation record with count 0 ends the conversion although the
      // data file goes on.
      {"count_zero",
       HeaderFile("ZERO", {LineRec("LZ"), ContinuationRec("   10", "  500", "    0"), LineRec("NEVER")}),
       DataFile("ZERO", {"1,1,0", "7,0,0", "2,2,0", "5,0,0"})},
      // Short header records, a record before the first line record with
      // count 0, non-numeric values (0), a record over several lines, and a
      // data file that ends inside a record.
      {"short_and_odd_records",
       HeaderFile("ODD", {"JUNK", LineRec("LO").substr(0, 79), std::string(" 95 07 14 30  1")}),
       DataFile("ODD", {"abc,x,0", "1.234", "0.5", "17", ",,", "0.5,0.5"})},
  };
}

class Conversion : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(temp_.Enter("korvel-conversion-")); }
  void TearDown() override { temp_.Leave(); }
  std::string Convert(const PairCase& c, Variant v, logger::ConversionResult* result = nullptr) {
    WriteBytes("HPAIR", c.header);
    WriteBytes("DPAIR", c.data);
    platform::Files files;
    const auto r = logger::ConvertLoggerFiles(files, "HPAIR", "DPAIR", "OUT.R17", v);
    if (result) *result = r;
    return ReadBytes("OUT.R17");
  }
  TempDir temp_;
};

TEST_F(Conversion, SmallPairsMatchTheirGoldenFilesInBothPrograms) {
  for (const PairCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    for (Variant v : {Variant::kKorvel, Variant::kPikolan}) {
      const std::string out = Convert(c, v);
      const std::string suffix = v == Variant::kKorvel ? "_korvel.R17" : "_pikolan.R17";
      ExpectGoldenBytes(GoldenPath("tests/logger/golden", std::string(c.name) + suffix), out);
    }
  }
}

// The rules the golden files rest on, checked on their own lines.
TEST_F(Conversion, RulesOfTheScalingCase) {
  const std::vector<std::string> k = [&] {
    std::vector<std::string> lines;
    std::string all = Convert(Cases()[0], Variant::kKorvel);
    for (size_t at = 0; at < all.size();) {
      size_t end = all.find("\r\n", at);
      lines.push_back(all.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }();
  ASSERT_GE(k.size(), 15u);
  EXPECT_EQ(k[0], "RX170 V1.0 DSCALE       RX170 ");
  EXPECT_EQ(k[1], "L   LINE1    BV1  N M1.00");
  EXPECT_EQ(k[2], "T   14:30 07-95-95");
  EXPECT_EQ(k[3], "SV10   100.000  2000.000    11.520");  // range 4, the first station
  EXPECT_EQ(k[7], "SV10   140.000  8000.000    11.520");  // 10000 held at 8000
  EXPECT_EQ(k[8], "SV10   150.000  8000.000  -115.200");  // -12000 becomes +8000
  EXPECT_EQ(k[9], "SV10   160.000  8000.000  8000.000");  // 4.5 with F 3: over-range
  EXPECT_EQ(k[10], "DXXX  9000.000  9000.000  9000.000");  // 4.5 with F 0: dummy
  EXPECT_EQ(k[11], "SV10   170.000  8000.000  8000.000");  // 6, same station as the dummy
  EXPECT_EQ(k[12], "SH11   180.000   100.000     5.760");  // 152: H, marker, range 8
  EXPECT_EQ(k[14], "SV11   200.000    40.000     2.304");  // -24: marker, range 8
  EXPECT_EQ(k.size(), 15u);                                  // 5 ends the data
}

TEST_F(Conversion, HeaderWithoutLineRecordsSaysSoAndMissingFilesAreErrors) {
  logger::ConversionResult r;
  Convert({"none", HeaderFile("NONE", {CommentRec("ONLY")}), DataFile("NONE", {"1,1,0"})},
          Variant::kKorvel, &r);
  EXPECT_TRUE(r.no_lines);
  EXPECT_EQ(r.lines, 0);
  platform::Files files;
  EXPECT_EQ(CodeOf([&] { logger::ConvertLoggerFiles(files, "HNONE", "DPAIR", "X.R17", Variant::kKorvel); }),
            53);
  // Nothing is left open after the error.
  EXPECT_FALSE(files.IsOpen(2) || files.IsOpen(3) || files.IsOpen(4));
}

// A disk that cannot take a small output's last bytes (written only as the
// output is closed) is an error, not a finished conversion.
TEST_F(Conversion, ADiskFullAtTheLastBytesIsAnError) {
  WriteBytes("HPAIR", Cases()[0].header);
  WriteBytes("DPAIR", Cases()[0].data);
  platform::Files files;
  testcommon::FileSizeLimit full(100);
  EXPECT_EQ(CodeOf([&] { logger::ConvertLoggerFiles(files, "HPAIR", "DPAIR", "OUT.R17", Variant::kKorvel); }),
            61);
  EXPECT_FALSE(files.IsOpen(2) || files.IsOpen(3) || files.IsOpen(4));
}

TEST_F(Conversion, DataFileTagTellsRx170FilesAndTheYear) {
  struct TagCase {
    std::string tag;
    bool rx170;
    std::string kept;
  };
  for (const TagCase& t : std::vector<TagCase>{{"@R17DAB", true, "R17DAB"},
                                               {"@I11DAS", false, "I11DAS"},
                                               {"R17XYZ", true, "R17XYZ"},
                                               {"@X", false, "@X"}}) {
    WriteBytes("DT", DataFile("T", {}, t.tag, "2026"));
    platform::Files files;
    const logger::DataFileTag got = logger::ReadDataFileTag(files, "DT");
    EXPECT_EQ(got.rx170, t.rx170) << t.tag;
    EXPECT_EQ(got.tag, t.kept);
    EXPECT_EQ(got.year, "2026");
    EXPECT_EQ(got.name, "DT");
  }
  WriteBytes("DSHORT", "KRV\r\n");
  platform::Files files;
  EXPECT_FALSE(logger::ReadDataFileTag(files, "DSHORT").rx170);
}

}  // namespace
