// GeoTIFFs written by the map module, read back with GDAL's own tools
// (gdalinfo -json, gdallocationinfo): size, geotransform, values, no-data
// and coordinate system; an older file stays whole when writing fails.
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/temp_dir.h"
#include "map_fixture.h"

namespace maptest {
namespace {

namespace fs = std::filesystem;

// A field of the file's gdalinfo -json, as Python prints it.
std::string Info(const std::string& file, const std::string& expression) {
  std::string out = Output("gdalinfo -json '" + file + "' | python3 -c 'import json,sys; d=json.load(sys.stdin); print(" +
                           expression + ")'");
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string ValueAt(const std::string& file, double x, double y) {
  std::string out = Output("gdallocationinfo -valonly -geoloc '" + file + "' " + std::to_string(x) + " " +
                           std::to_string(y));
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

class GeoTiff : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(temp_.Enter("korvel_geotiff_"));
    // gdal-bin and python3 are among the build's packages (scripts/install-deps.sh).
    for (const char* tool : {"gdalinfo", "gdallocationinfo", "python3"}) {
      ASSERT_FALSE(Output(std::string("command -v ") + tool).empty()) << tool << " is missing";
    }
  }
  void TearDown() override { temp_.Leave(); }
  testcommon::TempDir temp_;

  // 3 columns, 2 rows of 10 m cells from x 1000, y 5020 (north edge).
  const std::vector<float> values_{1, 2, 3, 4, static_cast<float>(platform::kGridNoData), 6};
  const double gt_[6] = {1000, 10, 0, 5020, 0, -10};
};

TEST_F(GeoTiff, ReadsBackWithItsSizePlaceAndValues) {
  std::string error;
  ASSERT_TRUE(Module().WriteGeoTiff("GRID.TIF", values_, 3, 2, gt_, 0, error)) << error;
  EXPECT_EQ(Info("GRID.TIF", "d[\"driverShortName\"]"), "GTiff");
  EXPECT_EQ(Info("GRID.TIF", "d[\"size\"]"), "[3, 2]");
  EXPECT_EQ(Info("GRID.TIF", "d[\"geoTransform\"]"), "[1000.0, 10.0, 0.0, 5020.0, 0.0, -10.0]");
  EXPECT_EQ(Info("GRID.TIF", "d[\"bands\"][0][\"type\"]"), "Float32");
  EXPECT_EQ(Info("GRID.TIF", "d[\"bands\"][0][\"noDataValue\"]"), "-9999.0");
  // No coordinate system unless one is asked for.
  EXPECT_EQ(Info("GRID.TIF", "d.get(\"coordinateSystem\", {}).get(\"wkt\", \"\")"), "");
  // Row 0 is the northern one: (1025, 5015) lies in column 2 of row 0.
  EXPECT_EQ(ValueAt("GRID.TIF", 1025, 5015), "3");
  EXPECT_EQ(ValueAt("GRID.TIF", 1005, 5005), "4");
  EXPECT_EQ(ValueAt("GRID.TIF", 1015, 5005), "-9999");
  // Nothing is left under a temporary name.
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(".")) ++files;
  EXPECT_EQ(files, 1);
}

TEST_F(GeoTiff, AnEpsgCodeGivesTheCoordinateSystem) {
  std::string error;
  ASSERT_TRUE(Module().WriteGeoTiff("UTM.TIF", values_, 3, 2, gt_, 32633, error)) << error;
  EXPECT_EQ(Info("UTM.TIF", "d[\"coordinateSystem\"][\"wkt\"].count(\"UTM zone 33N\") > 0"), "True");
  EXPECT_EQ(Info("UTM.TIF", "d.get(\"stac\", {}).get(\"proj:epsg\")"), "32633");
}

TEST_F(GeoTiff, AFailureLeavesTheOlderFileAsItWas) {
  { std::ofstream("OLD.TIF") << "older contents"; }
  std::string error;
  EXPECT_FALSE(Module().WriteGeoTiff("OLD.TIF", values_, 3, 2, gt_, 999999, error));
  EXPECT_NE(error.find("EPSG:999999"), std::string::npos) << error;
  std::ifstream in("OLD.TIF");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "older contents");
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(".")) ++files;
  EXPECT_EQ(files, 1);
  // A folder that is not there: a reason, no crash.
  EXPECT_FALSE(Module().WriteGeoTiff("NOWHERE/X.TIF", values_, 3, 2, gt_, 0, error));
  EXPECT_FALSE(error.empty());
  // Values that do not fill the grid are refused before anything is written.
  EXPECT_FALSE(Module().WriteGeoTiff("SHORT.TIF", {1, 2}, 3, 2, gt_, 0, error));
  EXPECT_FALSE(fs::exists("SHORT.TIF"));
}

}  // namespace
}  // namespace maptest
