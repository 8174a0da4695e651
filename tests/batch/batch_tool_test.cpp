// korvel-batch as a user runs it: the files it writes against the golden
// files of the interactive features, CSV read back by Python's csv module,
// and many inputs in one call with some of them failing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "common/golden.h"
#include "common/svg_check.h"
#include "common/logger_files.h"
#include "common/survey_builder.h"
#include "common/temp_dir.h"
#include "batch/plots.h"
#include "output/hpgl_preview.h"
#include "output/plotter_settings.h"
#include "output/printer_settings.h"
#include "platform/png.h"

namespace {

using namespace testcommon;
namespace fs = std::filesystem;

struct Ran {
  int status = -1;
  std::string err, out;
};

// Runs korvel-batch with the arguments (each quoted for the shell) in the
// current directory; stdout and stderr go to files, so neither is a terminal.
Ran Batch(const std::vector<std::string>& args) {
  std::string cmd = std::string("'") + KORVEL_BINARY_DIR + "/apps/korvel-batch'";
  for (const auto& a : args) cmd += " '" + a + "'";
  cmd += " >batch.out 2>batch.err </dev/null";
  Ran r;
  const int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = ReadBytes("batch.out");
  r.err = ReadBytes("batch.err");
  fs::remove("batch.out");
  fs::remove("batch.err");
  return r;
}

std::string Demo(const std::string& name) { return std::string(KORVEL_SOURCE_DIR) + "/demo/" + name; }

class BatchTool : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(temp_.Enter("korvel_batch_")); }
  void TearDown() override { temp_.Leave(); }
  TempDir temp_;
};

// The answers of the interactive golden files (tests/output/golden: lines
// L000N and L150N of SITE1) given as options; each file the tool writes
// must equal its golden file byte for byte.
TEST_F(BatchTool, ContourFilesEqualTheInteractiveGoldenFiles) {
  struct Format {
    const char* option;
    const char* component;
    const char* stem;
    const char* ext;
  };
  const Format formats[] = {{"generic", "Q", "generic", "txt"},
                            {"surfer", "I", "surfer", "dat"},
                            {"geosoft", "B", "geosoft", "xyz"}};
  const std::vector<std::vector<std::string>> geometry_options = {
      {},
      {"--interval", "25", "--first", "0"},
      {"--coordinate", "L000N=0", "--coordinate", "L150N=150"},
      {"--interval", "-25", "--first", "175"},
      {"--coordinate", "L000N=1000", "--coordinate", "L150N=1150"},
      {"--points", "L000N=500,0,500,200", "--points", "L150N=0,150,200,300", "--line-number",
       "L150N=150"},
  };
  for (const Format& f : formats) {
    for (int g = 1; g <= 5; ++g) {
      const std::string golden = std::string(f.stem) + "_geometry" + std::to_string(g) + "." + f.ext;
      SCOPED_TRACE(golden);
      std::vector<std::string> args = {"contour", "-f", f.option, "-c", f.component,
                                       "-g", std::to_string(g), "-l", "L000N", "-l", "L150N",
                                       "-o", "OUT"};
      args.insert(args.end(), geometry_options[g].begin(), geometry_options[g].end());
      args.push_back(Demo("SITE1.R17"));
      const Ran r = Batch(args);
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");  // quiet when stderr is no terminal
      EXPECT_EQ(ReadBytes("OUT"), ReadBytes(GoldenPath("tests/output/golden", golden)));
    }
  }
}

// Many inputs: each failure named with the programs' text, the others
// written, status 1; an older output of a failed input stays as it was.
TEST_F(BatchTool, ManyFilesWithFailuresNamedAndTheRestDone) {
  ASSERT_TRUE(WriteBytes("NOTDATA.R17", "hello\r\nworld\r\n"));
  fs::create_directory("out");
  ASSERT_TRUE(WriteBytes("out/NOTDATA.XYZ", "older"));
  fs::create_directory("folder.R17");
  const Ran r = Batch({"contour", "-d", "out", "-g", "1", Demo("SITE1.R17"), "MISSING.R17",
                       "NOTDATA.R17", "folder.R17", Demo("SITE2.R17")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "korvel-batch: MISSING.R17: File not found\n"
            "korvel-batch: File NOTDATA.R17 is not in RX170 data file format\n"
            "korvel-batch: folder.R17: Path/File access error\n");
  EXPECT_TRUE(fs::exists("out/SITE1.XYZ"));
  EXPECT_TRUE(fs::exists("out/SITE2.XYZ"));
  EXPECT_EQ(ReadBytes("out/NOTDATA.XYZ"), "older");
  EXPECT_FALSE(fs::exists("out/MISSING.XYZ"));
  // Only the files of the inputs are there: no temporary file left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator("out"), fs::directory_iterator()), 3);
}

// What leaves a file without data writes nothing: an older file of that
// name is kept, and the message says why.
TEST_F(BatchTool, NothingWrittenKeepsTheOlderFile) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"contour", "-m", "H", "-g", "1"}, "Profiles with Mode H and Orientation 1 are not present in file "},
      {{"contour", "-g", "2"}, "There is not data written into file"},  // no coordinates given
      {{"csv", "-g", "5", "--points", "L000N=1,1,1,1"}, "There is not data written into file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[2]);
    ASSERT_TRUE(WriteBytes("KEEP", "older"));
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", "KEEP", Demo("SITE1.R17")});
    const Ran r = Batch(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes("KEEP"), "older");
  }
}

// On a terminal (script(1) gives the tool one) each input is shown as it
// is done, with the count of failures at the end.
TEST_F(BatchTool, ProgressOnlyOnATerminal) {
  if (std::system("command -v script >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "script (util-linux) is not installed: no terminal to run the tool on";
  }
  const std::string cmd = std::string("script -qec \"'") + KORVEL_BINARY_DIR +
                          "/apps/korvel-batch' contour -g 1 -d . '" + Demo("SITE1.R17") +
                          "' NOPE.R17\" /dev/null >tty.txt 2>&1 </dev/null";
  const int raw = std::system(cmd.c_str());
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);  // the tool's status, through script -e
  const std::string tty = ReadBytes("tty.txt");
  for (const char* text : {"[1/2] ", "./SITE1.XYZ: 321 data points", "[2/2] NOPE.R17",
                           "korvel-batch: NOPE.R17: File not found", "1 of 2 failed"}) {
    EXPECT_NE(tty.find(text), std::string::npos) << text << " in " << tty;
  }
}

// A folder that is not there: every kind of output names its file with the
// programs' text and leaves nothing behind.
TEST_F(BatchTool, OutputFolderThatIsNotThere) {
  const std::vector<std::vector<std::string>> cases = {
      {"contour", "-g", "1"}, {"csv", "-g", "1"}, {"plot"}, {"hpgl", "--plt", "--png"},
      {"printer", "--prn", "--png"}, {"convert"}, {"plot", "--svg"}, {"hpgl", "--svg"},
      {"printer", "--svg"},
  };
  ASSERT_TRUE(WriteBytes("HP", HeaderFile("P", {LineRec("A1")})));
  ASSERT_TRUE(WriteBytes("DP", DataFile("P", {"1,0.5,0"})));
  for (auto args : cases) {
    SCOPED_TRACE(args[0]);
    args.insert(args.end(), {"-d", "missing", args[0] == "convert" ? "HP" : Demo("SITE1.R17")});
    const Ran r = Batch(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(": Path not found\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("missing/"), std::string::npos) << r.err;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);  // HP, DP
}

TEST_F(BatchTool, WrongCommandLinesAreRefused) {
  const std::vector<std::vector<std::string>> cases = {
      {},                                                  // no subcommand
      {"contour", "-g", "6", "X.R17"},                     // no such geometry
      {"contour", "-o", "ONE", "A.R17", "B.R17"},          // one output for two inputs
      {"contour", "-g", "2", "--coordinate", "L000N", "A.R17"},     // no value
      {"csv", "-g", "5", "--points", "L000N=1,2,3", "A.R17"},       // three numbers
      {"convert", "--variant", "other", "HX"},
      {"plot", "--png", "--svg", "-o", "ONE", "A.R17"},  // one name for two pictures
  };
  for (const auto& args : cases) {
    const Ran r = Batch(args);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.status, 1);  // 1 is kept for inputs that failed
    EXPECT_NE(r.err, "");
  }
}

TEST_F(BatchTool, HelpNamesEverySubcommand) {
  const Ran r = Batch({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* sub : {"convert", "list", "contour", "csv"}) {
    EXPECT_NE(r.out.find(sub), std::string::npos) << sub;
  }
}

// A logger pair of the conversion's golden files, converted by both
// variants, gives their golden files; many pairs in one call, named by
// either of their files, with a missing one named.
TEST_F(BatchTool, ConvertsLoggerPairsInBothVariants) {
  ASSERT_TRUE(WriteBytes("HSCALE", HeaderFile("SCALE", {LineRec("LINE1")})));
  ASSERT_TRUE(WriteBytes(
      "DSCALE", DataFile("SCALE", {"0.5,0.1,4", "0.5,0.1,5", "0.5,0.1,6", "0.5,0.1,0", "2.5,0.1,4",
                                   "-3,-1,4", "4.5,0,3", "4.5,0,0", "6,0,0", "0.25,0.5,152",
                                   "0.1,0.2,192", "0.1,0.2,-24", "5,0,0", "1,1,0"})));
  for (const char* variant : {"korvel", "pikolan"}) {
    SCOPED_TRACE(variant);
    const Ran r = Batch({"convert", "--variant", variant, "HSCALE"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes("SCALE.R17"),
              ReadBytes(GoldenPath("tests/logger/golden", std::string("scaling_") + variant + ".R17")));
  }
  ASSERT_TRUE(WriteBytes("htwo", HeaderFile("TWO", {LineRec("A1"), LineRec("B2")})));
  ASSERT_TRUE(WriteBytes("dtwo", DataFile("TWO", {"1,0.5,0", "1.1,0.5,0", "1.2,0.5,0"})));
  ASSERT_TRUE(WriteBytes("HODD", "not a logger file\r\n"));
  ASSERT_TRUE(WriteBytes("DODD", "not a logger file\r\n"));
  fs::create_directory("out");
  const Ran r = Batch({"convert", "-d", "out", "DSCALE", "HNOPE", "README", "HODD", "dtwo"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "korvel-batch: HNOPE: File not found\n"
            "korvel-batch: README: not a logger file (its name starts with H or D)\n"
            "korvel-batch: HODD, DODD: These are not RX170 header and data files\n");
  for (const char* out : {"out/SCALE.R17", "out/TWO.R17"}) {
    SCOPED_TRACE(out);
    // What the batch conversion writes is a data file the tool loads again.
    EXPECT_EQ(Batch({"list", out}).status, 0);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator("out"), fs::directory_iterator()), 2);
}

// The listing's text is that of the Display Data menu's file (the case of
// tests/output/listing_test.cpp for an inphase line).
TEST(ListingText, EqualsTheListingFile) {
  auto s = std::make_unique<store::SurveyStore>();
  const int i = AppendLine(*s, "T100E", 'I', 'H', '2',
                           {{250, 8000, -1.25f, 0}, {245, 12, 8000, 0}, {240, 0, 0, -1}, {235, 0, 3.5f, 1}},
                           {.as_loaded = false});
  s->Line[i].LineDirection = 0;
  s->Line[i].LineDate = {0, 1, 12, 1995};
  s->Line[i].LineTime = {0, 14, 35};
  EXPECT_EQ(batch::ListingText(*s),
            "LINE: T100E       Direction: N\r\n"
            "Date:  1-12-95    Time: 14:35\r\n"
            "Component: Inphase   Dipole mode: Horizontal   Instrument Orientation: 2\r\n"
            "Start station: 250     Final station: 235 \r\n"
            "   Station   Inphase [ppt]\r\n"
            "    250.000     -1.250\r\n"
            "     skipped reading\r\n"
            "  --->  Comment : note 1\r\n"
            "    235.000      3.500  Marker\r\n");
  EXPECT_EQ(batch::ListingText(*s, "OTHER"), "");
}

TEST_F(BatchTool, ListsEveryLineOrOne) {
  const Ran all = Batch({"list", Demo("SITE1.R17")});
  ASSERT_EQ(all.status, 0) << all.err;
  const Ran one = Batch({"list", "-l", "L150N", Demo("SITE1.R17")});
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_NE(all.out.find(one.out), std::string::npos);
  EXPECT_LT(one.out.size(), all.out.size());
  const Ran none = Batch({"list", "-l", "NOLINE", Demo("SITE1.R17")});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("Profile line NOLINE does not exist in file"), std::string::npos);
}

// ---- CSV

bool HavePython() { return std::system("command -v python3 >/dev/null 2>&1") == 0; }

// The rows Python's csv module reads from the file, one string each with
// the fields separated by "|".
std::string PythonRows(const std::string& file) {
  const std::string script =
      "import csv,sys\n"
      "with open(sys.argv[1], newline='') as f:\n"
      "    for row in csv.reader(f):\n"
      "        print('|'.join(row))\n";
  WriteBytes("read.py", script);
  const std::string cmd = "python3 read.py '" + file + "' >rows.txt";
  if (std::system(cmd.c_str()) != 0) return "python3 failed";
  return ReadBytes("rows.txt");
}

// A hand-made survey with a comment that needs quoting, a marker, a segment
// start and a skipped reading; geometry 3 (lines along Y, X from the
// interval) puts the station in Y.
TEST_F(BatchTool, CsvReadsBackWithPythonsCsvModule) {
  if (!HavePython()) GTEST_SKIP() << "python3 is not installed: the CSV read-back needs it";
  auto s = std::make_unique<store::SurveyStore>();
  AppendLine(*s, "100N", 'B', 'V', '1',
             {{0, 1.5f, 0.25f, 0}, {0, 0, 0, -1}, {10, 8000, 8000, 1}, {20, 2, -0.5f, 2}});
  s->Comment[1] = "FENCE, \"OLD\"";
  AppendLine(*s, "H LINE", 'Q', 'H', '1', {{5, 3, 0, 0}});
  AppendLine(*s, "200N", 'I', 'V', '1', {{0, 0, 0.75f, 3}});
  batch::GeometryOptions o;
  o.settings.geometry = output::kAlongYInterval;
  o.settings.interval = 50;
  o.first = 1000;
  int rows = 0;
  ASSERT_TRUE(WriteBytes("T.CSV", batch::CsvText(*s, o, rows)));
  EXPECT_EQ(rows, 4);
  EXPECT_EQ(PythonRows("T.CSV"),
            "line name|station|X|Y|conductivity|inphase|mode|orientation|marker|segment start|comment\n"
            "100N|0|1000|0|1.5|0.25|V|1|0|0|FENCE, \"OLD\"\n"
            "100N|10|1000|10|||V|1|1|0|\n"
            "100N|20|1000|20|2|-0.5|V|1|0|1|\n"
            "200N|0|1050|0||0.75|V|1|1|1|\n");
}

// The CSV of the demo survey through the tool: one row per reading of the
// lines written, at the contour file's coordinates.
TEST_F(BatchTool, CsvRowsMatchTheContourFile) {
  if (!HavePython()) GTEST_SKIP() << "python3 is not installed: the CSV read-back needs it";
  const std::vector<std::string> geometry = {"-g", "5", "--points", "L150N=0,150,200,300"};
  std::vector<std::string> csv = {"csv", "-o", "S.CSV"}, contour = {"contour", "-f", "generic", "-c", "Q", "-o", "S.TXT"};
  for (auto* args : {&csv, &contour}) {
    args->insert(args->end(), geometry.begin(), geometry.end());
    args->push_back(Demo("SITE1.R17"));
    ASSERT_EQ(Batch(*args).status, 0);
  }
  // X, Y and conductivity of each CSV row with a conductivity, as the
  // contour file prints them.
  WriteBytes("xyz.py",
             "import csv\n"
             "for r in csv.DictReader(open('S.CSV', newline='')):\n"
             "    if r['conductivity']:\n"
             "        print('%11.3f%11.3f%11.3f' % (float(r['X']), float(r['Y']), float(r['conductivity'])), end='\\r\\n')\n");
  ASSERT_EQ(std::system("python3 xyz.py >xyz.txt"), 0);
  EXPECT_EQ(ReadBytes("xyz.txt"), ReadBytes("S.TXT"));
}

TEST(CsvField, QuotesOnlyWhatNeedsIt) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"}, {"", ""}, {"a,b", "\"a,b\""}, {"say \"x\"", "\"say \"\"x\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""}, {"cr\r", "\"cr\r\""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(batch::CsvField(in), out) << in;
}


// ---- the plots

namespace plots {

std::unique_ptr<store::SurveyStore> Site1() {
  auto s = std::make_unique<store::SurveyStore>();
  platform::Files files;
  batch::LoadDataFile(files, Demo("SITE1.R17"), {}, *s);
  batch::PreparePlot(*s);
  return s;
}

platform::PixelImage Png(const std::string& name) {
  platform::PixelImage image;
  EXPECT_TRUE(platform::ReadPng(name, image)) << name;
  return image;
}

// The HPGL files equal the plotter's golden files: without a settings file
// (a first visit of the Plotter Menu) and with a PLOT11.INI of its own; the
// picture is what the golden stream draws.
TEST_F(BatchTool, HpglPlotsEqualThePlottersGoldenFiles) {
  const Ran first = Batch({"hpgl", "--plt", "--png", Demo("SITE1.R17"), "-d", "."});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(ReadBytes("SITE1.PLT"), ReadBytes(GoldenPath("tests/output/golden", "demo_smooth0.plt")));
  EXPECT_EQ(Png("SITE1_HPGL.PNG"),
            batch::HpglImage(ReadBytes(GoldenPath("tests/output/golden", "demo_smooth0.plt")), 1025, 753));

  auto s = Site1();
  output::PlotterSettings ps = output::DefaultPlotterSettings(s->PanelCount);
  ps.AxisLevel = s->PlotCondFrom;
  ps.Smoothing = 4;
  ps.Comments = "P";
  ps.Markers = 1;
  ps.Title = "SITE 1, VERTICAL DIPOLES";
  ps.LengthUnit = "m";
  platform::Files files;
  output::SavePlotterSettings(files, ps, s->PanelCount);
  const Ran second = Batch({"hpgl", "--plt", Demo("SITE1.R17"), "-d", "."});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(ReadBytes("SITE1.PLT"), ReadBytes(GoldenPath("tests/output/golden", "demo_smooth4.plt")));

  // The same settings kept elsewhere, named with --settings.
  fs::create_directory("set");
  fs::rename("PLOT11.INI", "set/SITE1.INI");
  fs::remove("SITE1.PLT");
  const Ran named = Batch({"hpgl", "--plt", "--settings", "set/SITE1.INI", Demo("SITE1.R17"), "-d", "."});
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(ReadBytes("SITE1.PLT"), ReadBytes(GoldenPath("tests/output/golden", "demo_smooth4.plt")));
  const Ran missing = Batch({"hpgl", "--plt", "--settings", "set/NONE.INI", Demo("SITE1.R17"), "-d", "."});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "korvel-batch: cannot read settings file set/NONE.INI\n");
}

// The printer's bytes and page with a PRNT11.INI holding the settings of
// the printer's golden files.
TEST_F(BatchTool, PrinterPlotsEqualThePrintersGoldenFiles) {
  auto s = Site1();
  output::PrinterMenuSettings m;
  m.printer = "E";
  output::SplitPanelHeight(m, s->PanelCount);
  m.left_margin = 0.5f;
  m.top_margin = (10.0f - m.height_in) / 2.0f;
  m.axis_level = s->PlotCondFrom;
  m.title = "SITE1  conductivity and inphase";
  m.line_names = "Y";
  m.comment_marks = "Y";
  m.panel_box = "Y";
  platform::Files files;
  output::SavePrinterSettings(files, m, s->PanelCount);
  const Ran r = Batch({"printer", "--prn", "--png", Demo("SITE1.R17"), "-d", "."});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadBytes("SITE1.PRN"), ReadBytes(GoldenPath("tests/output/golden", "printer_site1_epson.prn")));
  EXPECT_EQ(Png("SITE1_PRN.PNG"), Png(GoldenPath("tests/output/golden", "printer_site1_epson.png")));

  // The same settings kept elsewhere, named with --settings.
  fs::create_directory("set");
  fs::rename("PRNT11.INI", "set/EPSON.INI");
  fs::remove("SITE1.PRN");
  const Ran named = Batch({"printer", "--prn", "--settings", "set/EPSON.INI", Demo("SITE1.R17"), "-d", "."});
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(ReadBytes("SITE1.PRN"), ReadBytes(GoldenPath("tests/output/golden", "printer_site1_epson.prn")));
}

// The screen plot of the demo survey against its reference picture; a
// second survey in the same call gets its own picture.
TEST_F(BatchTool, ScreenPlotMatchesItsReferencePicture) {
  fs::create_directory("out");
  const Ran r = Batch({"plot", "-d", "out", Demo("SITE1.R17"), Demo("SITE2.R17"), "NONE.R17"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "korvel-batch: NONE.R17: File not found\n");
  ExpectGoldenImage(GoldenPath("tests/batch/golden", "site1_screen_plot.png"), Png("out/SITE1.PNG"));
  EXPECT_NE(Png("out/SITE2.PNG"), Png("out/SITE1.PNG"));
}

// The three plots as SVG beside (or instead of) the PNGs: the screen plot
// rasterised by rsvg-convert is the reference picture pixel for pixel; the
// plotter's drawing is what the plotter's golden stream draws; the printed
// page is the printer's dots.  Each picture is well-formed XML, and --svg
// alone writes no PNG.
TEST_F(BatchTool, SvgPicturesOfTheThreePlots) {
  const Ran r = Batch({"plot", "--svg", "-d", ".", Demo("SITE1.R17")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists("SITE1.PNG"));
  ASSERT_TRUE(WellFormedXml("SITE1.SVG"));
  EXPECT_EQ(SvgRootAttribute(ReadBytes("SITE1.SVG"), "viewBox"), "0 0 640 480");
  platform::PixelImage raster;
  ASSERT_TRUE(RasteriseSvg("SITE1.SVG", raster)) << "rsvg-convert (librsvg2-bin) is needed";
  const platform::PixelImage reference = Png(GoldenPath("tests/batch/golden", "site1_screen_plot.png"));
  ASSERT_EQ(raster.width, reference.width);
  ASSERT_EQ(raster.height, reference.height);
  int differ = 0;
  for (int y = 0; y < raster.height; ++y)
    for (int x = 0; x < raster.width; ++x) differ += raster.rgb(x, y) != reference.rgb(x, y);
  EXPECT_EQ(differ, 0) << "pixels that differ from the screen plot's picture";

  const Ran both = Batch({"plot", "--png", "--svg", "-d", ".", Demo("SITE2.R17")});
  ASSERT_EQ(both.status, 0) << both.err;
  EXPECT_TRUE(fs::exists("SITE2.PNG") && fs::exists("SITE2.SVG"));

  const Ran h = Batch({"hpgl", "--svg", "-d", ".", Demo("SITE1.R17")});
  ASSERT_EQ(h.status, 0) << h.err;
  EXPECT_FALSE(fs::exists("SITE1_HPGL.PNG") || fs::exists("SITE1.PLT"));
  const std::string hpgl = ReadBytes("SITE1_HPGL.SVG");
  EXPECT_TRUE(WellFormedXml("SITE1_HPGL.SVG"));
  const output::HpglDrawing drawn =
      output::InterpretHpgl(ReadBytes(GoldenPath("tests/output/golden", "demo_smooth0.plt")));
  EXPECT_EQ(hpgl, output::HpglSvg(drawn));
  ExpectGoldenBytes(GoldenPath("tests/batch/golden", "site1_hpgl.svg"), hpgl);
  // Every stroke of the drawing is in one of the polylines.
  size_t segments = 0;
  for (const SvgPolyline& l : SvgPolylines(hpgl)) segments += l.points.size() - 1;
  EXPECT_EQ(segments, drawn.strokes.size());

  const Ran p = Batch({"printer", "--svg", "-d", ".", Demo("SITE1.R17")});
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_FALSE(fs::exists("SITE1_PRN.PNG"));
  const std::string page = ReadBytes("SITE1_PRN.SVG");
  EXPECT_TRUE(WellFormedXml("SITE1_PRN.SVG"));
  EXPECT_EQ(SvgRootAttribute(page, "width"), "8in");
  ExpectGoldenBytes(GoldenPath("tests/batch/golden", "site1_prn.svg"), page);
}

}  // namespace plots

}  // namespace
