// korvel-batch map as a user runs it: the map picture of a small survey
// against its reference picture, the GeoTIFF read back with gdalinfo, the
// options, and what happens without the map module.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/golden.h"
#include "common/scoped_env.h"
#include "common/temp_dir.h"
#include "platform/png.h"

namespace {

using namespace testcommon;
namespace fs = std::filesystem;

struct Ran {
  int status = -1;
  std::string err;
};

// Runs korvel-batch with the arguments in the current directory; stderr is a
// file, so not a terminal.
Ran Batch(const std::vector<std::string>& args) {
  std::string cmd = std::string("'") + KORVEL_BINARY_DIR + "/apps/korvel-batch'";
  for (const auto& a : args) cmd += " '" + a + "'";
  cmd += " >/dev/null 2>batch.err </dev/null";
  Ran r;
  const int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.err = ReadBytes("batch.err");
  fs::remove("batch.err");
  return r;
}

std::string Output(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::array<char, 4096> buf;
  size_t n;
  while (pipe && (n = fread(buf.data(), 1, buf.size(), pipe.get())) > 0) out.append(buf.data(), n);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string Info(const std::string& file, const std::string& expression) {
  return Output("gdalinfo -json '" + file + "' | python3 -c 'import json,sys; d=json.load(sys.stdin); print(" +
                expression + ")'");
}

// Three lines (Y 0, 20 and 40 with geometry 1, interval 20) of five
// stations 10 m apart; the conductivity rises to the east and the north,
// line L020N has a skipped reading at 20 m.
constexpr const char* kSmallSurvey =
    "RX170 V1.0 SMALL.R17    PC\r\n"
    "L   L000N    BV1  E  N 0.0\r\n"
    "T    9: 0 17- 5-95\r\n"
    "SV10     0.000    10.000      .500\r\n"
    "SV10    10.000    12.000      .600\r\n"
    "SV10    20.000    15.000      .700\r\n"
    "SV10    30.000    19.000      .800\r\n"
    "SV10    40.000    24.000      .900\r\n"
    "L   L020N    BV1  E  N 0.0\r\n"
    "T    9:10 17- 5-95\r\n"
    "SV10     0.000    14.000      .400\r\n"
    "SV10    10.000    16.000      .500\r\n"
    "X 1     20.000\r\n"
    "SV10    30.000    23.000      .700\r\n"
    "SV10    40.000    28.000      .800\r\n"
    "L   L040N    BV1  E  N 0.0\r\n"
    "T    9:20 17- 5-95\r\n"
    "SV10     0.000    18.000      .300\r\n"
    "SV10    10.000    20.000      .200\r\n"
    "SV10    20.000    23.000      .100\r\n"
    "SV10    30.000    27.000      .000\r\n"
    "SV10    40.000    32.000     -.100\r\n";

class MapCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(temp_.Enter("korvel_batch_map_"));
    WriteBytes("SMALL.R17", kSmallSurvey);
  }
  void TearDown() override { temp_.Leave(); }
  const std::vector<std::string> geometry_{"-g", "1", "--interval", "20", "--first", "0"};
  std::vector<std::string> Args(std::vector<std::string> extra) const {
    std::vector<std::string> a{"map"};
    a.insert(a.end(), geometry_.begin(), geometry_.end());
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  }
  TempDir temp_;
};

TEST_F(MapCommand, MapPictureMatchesItsReference) {
  const Ran r = Batch(Args({"--cell", "2", "SMALL.R17"}));
  ASSERT_EQ(r.status, 0) << r.err;
  platform::PixelImage got;
  ASSERT_TRUE(platform::ReadPng("SMALL_MAP.PNG", got));
  EXPECT_EQ(got.width, 640);
  EXPECT_EQ(got.height, 480);
  ExpectGoldenImage(GoldenPath("tests/batch/golden", "small_survey_map.png"), got);
  EXPECT_FALSE(fs::exists("SMALL.TIF"));  // only with --geotiff
}

TEST_F(MapCommand, LinearInphaseMapOfAnotherSizeMatchesItsReference) {
  const Ran r = Batch(Args({"--method", "linear", "-c", "I", "--cell", "1", "--width", "480", "--height",
                            "360", "SMALL.R17"}));
  ASSERT_EQ(r.status, 0) << r.err;
  platform::PixelImage got;
  ASSERT_TRUE(platform::ReadPng("SMALL_MAP.PNG", got));
  EXPECT_EQ(got.width, 480);
  EXPECT_EQ(got.height, 360);
  ExpectGoldenImage(GoldenPath("tests/batch/golden", "small_survey_map_linear_inphase.png"), got);
}

TEST_F(MapCommand, GeoTiffInTheSurveysCoordinates) {
  const Ran r = Batch(Args({"--cell", "5", "--geotiff", "--epsg", "32633", "-d", ".", "SMALL.R17"}));
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(fs::exists("SMALL_MAP.PNG"));
  // Points from x 0 to 40 and y 0 to 40, two 5 m cells of margin: 12 x 12
  // cells from (-10, 50).
  EXPECT_EQ(Info("SMALL.TIF", "d[\"size\"]"), "[12, 12]");
  EXPECT_EQ(Info("SMALL.TIF", "d[\"geoTransform\"]"), "[-10.0, 5.0, 0.0, 50.0, 0.0, -5.0]");
  EXPECT_EQ(Info("SMALL.TIF", "d[\"coordinateSystem\"][\"wkt\"].count(\"UTM zone 33N\") > 0"), "True");
  // The node at (2.5, 2.5) by inverse distance, power 2, over all 14
  // readings: worked out from the readings as listed above.
  const std::string v = Output("gdallocationinfo -valonly -geoloc SMALL.TIF 2.5 2.5");
  double expected = 0, weights = 0;
  const double xs[] = {0, 10, 20, 30, 40};
  const double z[3][5] = {{10, 12, 15, 19, 24}, {14, 16, -1, 23, 28}, {18, 20, 23, 27, 32}};
  for (int line = 0; line < 3; ++line) {
    for (int i = 0; i < 5; ++i) {
      if (z[line][i] < 0) continue;  // the skipped reading
      const double dx = xs[i] - 2.5, dy = 20.0 * line - 2.5, w = 1 / (dx * dx + dy * dy);
      expected += w * z[line][i];
      weights += w;
    }
  }
  EXPECT_NEAR(std::stod(v), expected / weights, 1e-3) << v;
  // Without --epsg: no coordinate system.
  fs::remove("SMALL.TIF");
  ASSERT_EQ(Batch(Args({"--cell", "5", "--geotiff", "SMALL.R17"})).status, 0);
  EXPECT_EQ(Info("SMALL.TIF", "d.get(\"coordinateSystem\", {}).get(\"wkt\", \"\")"), "");
}

TEST_F(MapCommand, RadiusLeavesFarNodesWithoutData) {
  ASSERT_EQ(Batch(Args({"--cell", "5", "--radius", "6", "--geotiff", "SMALL.R17"})).status, 0);
  // (-7.5, 47.5) is more than 6 m from every reading; (0, 0) is on one.
  EXPECT_EQ(Output("gdallocationinfo -valonly -geoloc SMALL.TIF -7.5 47.5"), "-9999");
  EXPECT_EQ(Output("gdallocationinfo -valonly -geoloc SMALL.TIF 2.5 2.5"), "10");
}

TEST_F(MapCommand, FailuresAreNamedAndLeaveNoFiles) {
  // No point in the geometry (no coordinate for lines of geometry 2).
  Ran r = Batch({"map", "-g", "2", "SMALL.R17", "NONE.R17"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("SMALL.R17: There is not data written into file"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("NONE.R17: File not found"), std::string::npos) << r.err;
  // Linear needs a triangle: one line of points in a row has none.
  r = Batch(Args({"--method", "linear", "-l", "L000N", "--geotiff", "SMALL.R17"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("SMALL.R17: gridding failed"), std::string::npos) << r.err;
  // An EPSG code GDAL does not know: the picture is written, the GeoTIFF is not.
  r = Batch(Args({"--cell", "5", "--geotiff", "--epsg", "999999", "SMALL.R17"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("SMALL.TIF: EPSG:999999"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists("SMALL.TIF"));
  // A grid too large for memory is refused with the way out.
  r = Batch(Args({"--cell", "0.001", "SMALL.R17"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("choose a larger cell size"), std::string::npos) << r.err;
  int left = 0;
  for (const auto& e : fs::directory_iterator(".")) left += e.path().filename().string().find(".TIF") != std::string::npos;
  EXPECT_EQ(left, 0);
}

TEST_F(MapCommand, WrongOptionsAreRefused) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"map", "--method", "kriging", "SMALL.R17"},
        {"map", "-c", "B", "SMALL.R17"},
        {"map", "--cell", "-1", "SMALL.R17"},
        {"map", "--radius", "0", "SMALL.R17"},
        {"map", "--width", "10", "SMALL.R17"}}) {
    const Ran r = Batch(args);
    EXPECT_NE(r.status, 0) << args[1];
    EXPECT_NE(r.status, 1) << args[1];  // 1 is kept for inputs that failed
    EXPECT_NE(r.err, "") << args[1];
  }
  EXPECT_FALSE(fs::exists("SMALL_MAP.PNG"));
  const Ran help = Batch({"map", "--help"});
  EXPECT_EQ(help.status, 0);
}

TEST_F(MapCommand, WithoutTheModuleItSaysSoAndWritesNothing) {
  ScopedEnv env("KORVEL_MAP_MODULE", "/nonexistent/korvel-map-gdal.so");
  const Ran r = Batch(Args({"--geotiff", "SMALL.R17"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no map can be made: the map module is not installed"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("/nonexistent/korvel-map-gdal.so"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists("SMALL_MAP.PNG"));
  EXPECT_FALSE(fs::exists("SMALL.TIF"));
  // The other commands do not need it.
  EXPECT_EQ(Batch({"csv", "-g", "1", "--interval", "20", "SMALL.R17"}).status, 0);
}

}  // namespace
