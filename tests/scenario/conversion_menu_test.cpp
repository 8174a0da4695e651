// KORVEL's File Conversion Menu as a user runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/logger_files.h"
#include "scenario.h"

namespace {

namespace fs = std::filesystem;
using namespace testcommon;
using scenario::ReadFile;
using scenario::RunScenario;
using scenario::WriteFile;

const std::string kMenu = "<Down><Down><Down><Enter>";

// Each test gets a folder of its own with one good pair; header_ and data_ keep the text written,
// to check later that the inputs are untouched.
class ConversionMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = scenario::MakeTempDir("convmenu");
    options_.dir = dir_;
    header_ = HeaderFile("SITE", {LineRec("LINE1")});
    // The first two records become the two SV10 readings of SITE.R17; "5,0,0" gives no reading of
    // its own.
    data_ = DataFile("SITE", {"0.5,0.1,4", "0.2,0.1,0", "5,0,0"});
    WriteFile(dir_, "HSITE", header_);
    WriteFile(dir_, "DSITE", data_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // For messages whose row does not matter. The newline after each row keeps a match from running
  // across two rows.
  std::string Screen(const scenario::ScenarioResult& r) {
    std::string all;
    for (const auto& row : r.rows) all += row + "\n";
    return all;
  }
  fs::path dir_;
  scenario::ScenarioOptions options_;
  std::string header_, data_;
};

TEST_F(ConversionMenu, ConvertsThePairToTheDefaultNameAndLogsIt) {
  // Either file of the pair may be named, here the D file. The second Enter leaves the output name
  // empty, which takes the default.
  const auto r = RunScenario(kMenu + "DSITE<Enter><Enter>", options_);
  ASSERT_EQ(r.exit_status, 0) << r.stderr_text;
  EXPECT_EQ(ReadFile(dir_ / "SITE.R17"),
            DosLines({"RX170 V1.0 DSITE        RX170 ", "L   LINE1    BV1  N M1.00", "T   14:30 07-95-95",
                      "SV10   100.000  2000.000    11.520", "SV10   110.000    80.000     1.152"}));
  EXPECT_NE(r.rows[5].find("(H)DSITE         \u2192SITE.R17"), std::string::npos) << r.rows[5];
  EXPECT_NE(r.rows[20].find("Polycorder header file to be converted: "), std::string::npos);
  // Nothing is left under a temporary name.
  int files = 0;
  // is_regular_file() adds 1 or 0 per entry; the three are HSITE, DSITE and the new SITE.R17, so a
  // leftover working file would make four.
  for (const auto& e : fs::directory_iterator(dir_)) files += e.is_regular_file();
  EXPECT_EQ(files, 3);
}

TEST_F(ConversionMenu, AnOutputNamedLikeItsInputIsRefusedAndTheInputKept) {
  // The lower-case name shows that the comparison ignores case: on a case-sensitive file system
  // dsite would otherwise count as a new file.
  for (const char* name : {"HSITE", "dsite"}) {
    SCOPED_TRACE(name);
    // The final O would confirm an overwrite if that question came up. Row 21 shows it typed into
    // the name prompt instead.
    const auto r = RunScenario(kMenu + "HSITE<Enter>" + name + "<Enter>O", options_);
    EXPECT_EQ(ReadFile(dir_ / "HSITE"), header_);
    EXPECT_EQ(ReadFile(dir_ / "DSITE"), data_);
    EXPECT_NE(r.rows[23].find("That is one of the files to be converted"), std::string::npos) << r.rows[23];
    EXPECT_NE(r.rows[21].find("File to be created (default is SITE.R17): O"), std::string::npos) << r.rows[21];
  }
}

TEST_F(ConversionMenu, AnExistingOutputIsReplacedOnlyAfterO) {
  WriteFile(dir_, "SITE.R17", "OLD DATA\r\n");
  // The keys stop at the question, so the screen still shows it. The order of the runs matters: x
  // must leave the old file before o replaces it.
  const auto asked = RunScenario(kMenu + "HSITE<Enter><Enter>", options_);
  EXPECT_NE(asked.rows[11].find(">>>   File SITE.R17 already exists   <<<"), std::string::npos);
  EXPECT_NE(asked.rows[12].find("(O)verwrite or any other key to change names :"), std::string::npos);
  RunScenario(kMenu + "HSITE<Enter><Enter>x", options_);
  EXPECT_EQ(ReadFile(dir_ / "SITE.R17"), "OLD DATA\r\n");
  RunScenario(kMenu + "HSITE<Enter><Enter>o", options_);
  EXPECT_NE(ReadFile(dir_ / "SITE.R17").find("L   LINE1"), std::string::npos);
}

TEST_F(ConversionMenu, MessagesForMissingForeignAndNoFiles) {
  const auto missing = RunScenario(kMenu + "HNONE<Enter>", options_);
  EXPECT_NE(Screen(missing).find("File not found"), std::string::npos) << Screen(missing);
  // Both files exist and share a name, so the message must come from their contents, which carry
  // other marks than the SITE pair.
  WriteFile(dir_, "HOTHER", HeaderFile("OTHER", {LineRec("L")}, "@I11HDN"));
  WriteFile(dir_, "DOTHER", DataFile("OTHER", {"5,0,0"}, "@I11DAS"));
  const auto foreign = RunScenario(kMenu + "HOTHER<Enter>", options_);
  EXPECT_NE(Screen(foreign).find("These are not RX170 header and data files"), std::string::npos);
  // The list shows the pairs; an H file without its D file is not one.
  WriteFile(dir_, "HLONELY", header_);
  const auto list = RunScenario(kMenu + "<F1>", options_);
  EXPECT_NE(list.rows[0].find(" Data files in directory "), std::string::npos);
  EXPECT_NE(list.rows[1].find("HOTHER"), std::string::npos) << list.rows[1];
  EXPECT_NE(list.rows[1].find("HSITE"), std::string::npos);
  EXPECT_EQ(Screen(list).find("HLONELY"), std::string::npos);
  EXPECT_NE(list.rows[2].find(" <Delete> key to erase this window "), std::string::npos) << list.rows[2];
  // With no pair the message stays until a key is pressed.
  for (const char* f : {"HSITE", "DSITE", "HOTHER", "DOTHER"}) fs::remove(dir_ / f);
  // HLONELY is still in the folder, so this also shows that an H file alone does not count as a
  // pair.
  const auto none = RunScenario(kMenu + "<F1>", options_);
  EXPECT_NE(none.rows[21].find("No data files in current directory"), std::string::npos) << none.rows[21];
  const auto after = RunScenario(kMenu + "<F1>x", options_);
  EXPECT_EQ(after.rows[21].find("No data files"), std::string::npos);
}

TEST_F(ConversionMenu, ManyPairsArePagedAndFileErrorsAreShownWithTheirTexts) {
  // Names run from P100 to P194 and sort before SITE. The first page holds 18 x 5 = 90 pairs, P100
  // to P189, so HP190 opens the second.
  for (int i = 0; i < 95; ++i) {
    const std::string n = "P" + std::to_string(100 + i);
    WriteFile(dir_, "H" + n, header_);
    WriteFile(dir_, "D" + n, data_);
  }
  // 96 pairs: 18 rows of five, then the rest on the next page.
  const auto first = RunScenario(kMenu + "<F1>", options_);
  EXPECT_NE(first.rows[19].find(" <PgDn> and <PgUp> to see more files, <Delete> to erase this window "),
            std::string::npos) << Screen(first);
  EXPECT_NE(first.rows[1].find("HP100"), std::string::npos);
  const auto next = RunScenario(kMenu + "<F1><PgDn>", options_);
  EXPECT_NE(next.rows[1].find("HP190"), std::string::npos) << Screen(next);
  EXPECT_EQ(next.rows[1].find("HP100"), std::string::npos);
  // <Del> on the second page closes the list at once and uncovers the menu.
  const auto gone = RunScenario(kMenu + "<F1><PgDn><Del>", options_);
  EXPECT_NE(gone.rows[1].find("***  File Conversion Menu  ***"), std::string::npos) << Screen(gone);
  // An output in a folder that is not there.
  const auto error = RunScenario(kMenu + "HSITE<Enter>NODIR/X.R17<Enter>", options_);
  EXPECT_NE(Screen(error).find("Path not found"), std::string::npos) << Screen(error);
  EXPECT_FALSE(fs::exists(dir_ / "NODIR"));
}

}  // namespace
