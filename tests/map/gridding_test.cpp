// The map module's gridding against values worked out by hand, the grid's
// plan around the points, and the module missing.
#include <cmath>
#include <fstream>
#include <limits>
#include <vector>

#include "common/scoped_env.h"
#include "map/survey_map.h"
#include "map_fixture.h"

namespace maptest {
namespace {

// Three points: (0,0) 10, (10,0) 20, (0,10) 40.  A 3 x 3 grid of 5 m cells
// from x 0 and y 10: the nodes lie at x 2.5, 7.5, 12.5 and (rows from the
// north) y 7.5, 2.5, -2.5.
const std::vector<double> kX{0, 10, 0}, kY{0, 0, 10}, kZ{10, 20, 40};

KorvelGridRequest ThreeByThree(int method, double power = 2, double radius = 0) {
  KorvelGridRequest rq{};
  rq.method = method;
  rq.power = power;
  rq.radius = radius;
  rq.x_min = 0;
  rq.y_max = 10;
  rq.cell = 5;
  rq.nx = rq.ny = 3;
  rq.nodata = platform::kGridNoData;
  return rq;
}

float At(const std::vector<float>& g, int col, int row) { return g[static_cast<size_t>(row * 3 + col)]; }

constexpr float kNoData = static_cast<float>(platform::kGridNoData);

struct IdwCase {
  double power, radius;
  int col, row;
  double expected;
  const char* how;
};

class InverseDistance : public ::testing::TestWithParam<IdwCase> {};

TEST_P(InverseDistance, NodeEqualsTheHandComputedValue) {
  const IdwCase& c = GetParam();
  std::vector<float> grid;
  std::string error;
  ASSERT_TRUE(Module().Grid(ThreeByThree(kKorvelGridInverseDistance, c.power, c.radius), kX, kY, kZ, grid, error))
      << error;
  ASSERT_EQ(grid.size(), 9u);
  EXPECT_NEAR(At(grid, c.col, c.row), c.expected, 1e-4) << c.how;
}

INSTANTIATE_TEST_SUITE_P(
    HandComputed, InverseDistance,
    ::testing::Values(
        // (2.5, 2.5): squared distances 12.5, 62.5, 62.5;
        // (10/12.5 + 20/62.5 + 40/62.5) / (1/12.5 + 2/62.5) = 1.76 / 0.112.
        IdwCase{2, 0, 0, 1, 15.7142857, "power 2 near the first point"},
        // (7.5, 7.5): squared distances 112.5, 62.5, 62.5.
        IdwCase{2, 0, 1, 0, 25.6521739, "power 2 between the second and third"},
        // (2.5, 2.5) with power 1: distances 3.5355, 7.9057, 7.9057.
        IdwCase{1, 0, 0, 1, 19.4427191, "power 1"},
        // (12.5, -2.5) with power 3: distances 13.0, 3.5355, 17.6777.
        IdwCase{3, 0, 2, 2, 19.9481741, "power 3 near the second point"},
        // A radius of 4 m: only the nearest point counts at these nodes.
        IdwCase{2, 4, 0, 1, 10, "radius: the first point alone"},
        IdwCase{2, 4, 2, 2, 20, "radius: the second point alone"},
        // No point within 4 m of (12.5, 7.5): no data.
        IdwCase{2, 4, 2, 0, platform::kGridNoData, "radius: none near"}),
    [](const ::testing::TestParamInfo<IdwCase>& info) {
      std::string name = "Power" + std::to_string(static_cast<int>(info.param.power)) + "Node" +
                         std::to_string(info.param.col) + std::to_string(info.param.row);
      return info.param.radius > 0 ? name + "Radius" : name;
    });

TEST(Linear, NodeInsideTheTriangleLiesOnItsPlane) {
  // The three points lie on z = 10 + x + 3y.
  std::vector<float> grid;
  std::string error;
  ASSERT_TRUE(Module().Grid(ThreeByThree(kKorvelGridLinear), kX, kY, kZ, grid, error)) << error;
  EXPECT_NEAR(At(grid, 0, 1), 10 + 2.5 + 3 * 2.5, 1e-4);  // (2.5, 2.5) inside
  // Outside the triangle: no data, not the nearest point's value.
  EXPECT_EQ(At(grid, 1, 0), kNoData);  // (7.5, 7.5)
  EXPECT_EQ(At(grid, 2, 2), kNoData);  // (12.5, -2.5)
  EXPECT_EQ(At(grid, 0, 2), kNoData);  // (2.5, -2.5)
}

TEST(Linear, TooFewPointsForATriangleIsAFailureWithAReason) {
  std::vector<float> grid;
  std::string error;
  EXPECT_FALSE(Module().Grid(ThreeByThree(kKorvelGridLinear), {0, 10}, {0, 0}, {1, 2}, grid, error));
  EXPECT_FALSE(error.empty());
}

TEST(MakeGrid, GridsTheChosenComponentOverThePlannedGrid) {
  std::vector<map::MapPoint> points{{0, 0, 10, -1, 1}, {10, 0, 20, -2, 1}, {0, 10, 40, -4, 2}};
  map::MapOptions options;
  options.cell = 5;
  options.component = 'I';
  map::SurveyGrid grid;
  std::string error;
  ASSERT_TRUE(map::MakeGrid(Module(), points, options, grid, error)) << error;
  EXPECT_EQ(grid.low, -4);
  EXPECT_EQ(grid.high, -1);
  ASSERT_EQ(grid.values.size(), static_cast<size_t>(grid.plan.nx) * grid.plan.ny);
  // Every node by inverse distance lies within the readings' range.
  for (float v : grid.values) {
    EXPECT_GE(v, -4.0f - 1e-4f);
    EXPECT_LE(v, -1.0f + 1e-4f);
  }
}

TEST(PlanGrid, CoversTheBoxWithTwoCellsToSpareOnEverySide) {
  std::vector<map::MapPoint> points{{100, 200, 0, 0, 1}, {150, 260, 0, 0, 1}};
  map::GridPlan plan;
  std::string error;
  ASSERT_TRUE(map::PlanGrid(points, 5, plan, error)) << error;
  EXPECT_EQ(plan.cell, 5);
  EXPECT_EQ(plan.nx, 14u);  // 50 m + 2 x 10 m margin
  EXPECT_EQ(plan.ny, 16u);  // 60 m + 2 x 10 m
  EXPECT_DOUBLE_EQ(plan.x_min, 90);
  EXPECT_DOUBLE_EQ(plan.y_max, 270);
  EXPECT_DOUBLE_EQ(plan.node_x(0), 92.5);
  EXPECT_DOUBLE_EQ(plan.node_y(0), 267.5);
  double gt[6];
  plan.geotransform(gt);
  EXPECT_EQ(std::vector<double>(gt, gt + 6), (std::vector<double>{90, 5, 0, 270, 0, -5}));

  // Without a cell size: 250 cells over the longer side.
  ASSERT_TRUE(map::PlanGrid(points, 0, plan, error));
  EXPECT_DOUBLE_EQ(plan.cell, 60.0 / map::kDefaultCellsAcross);
  // One point alone still gets a grid round it.
  ASSERT_TRUE(map::PlanGrid({{5, 5, 0, 0, 1}}, 0, plan, error));
  EXPECT_GT(plan.nx, 0u);
  EXPECT_LT(plan.x_min, 5);
  EXPECT_GT(plan.x_max(), 5);
}

TEST(PlanGrid, RefusesNoPointsAndGridsTooLarge) {
  map::GridPlan plan;
  std::string error;
  EXPECT_FALSE(map::PlanGrid({}, 1, plan, error));
  EXPECT_NE(error.find("no points"), std::string::npos);
  EXPECT_FALSE(map::PlanGrid({{0, 0, 0, 0, 1}, {100000, 100000, 0, 0, 1}}, 1, plan, error));
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
  EXPECT_FALSE(map::PlanGrid({{0, 0, 0, 0, 1}}, -1, plan, error));
  EXPECT_FALSE(map::PlanGrid({{0, 0, 0, 0, 1}}, std::numeric_limits<double>::quiet_NaN(), plan, error));
}

TEST(MapModuleLoading, AMissingModuleIsNamedInTheReason) {
  platform::MapModule module;
  std::string error;
  EXPECT_FALSE(module.Load(error, "/nonexistent/korvel-map-gdal.so"));
  EXPECT_FALSE(module.loaded());
  EXPECT_NE(error.find("/nonexistent/korvel-map-gdal.so"), std::string::npos) << error;
  std::vector<float> out;
  EXPECT_FALSE(module.Grid(ThreeByThree(1), kX, kY, kZ, out, error));
  EXPECT_NE(error.find("not loaded"), std::string::npos);
}

TEST(MapModuleLoading, TheEnvironmentNamesTheOnlyFileTried) {
  testcommon::ScopedEnv env("KORVEL_MAP_MODULE", "/nonexistent/elsewhere.so");
  EXPECT_EQ(platform::MapModuleCandidates(), std::vector<std::string>{"/nonexistent/elsewhere.so"});
  platform::MapModule module;
  std::string error;
  EXPECT_FALSE(module.Load(error));
  EXPECT_NE(error.find("/nonexistent/elsewhere.so"), std::string::npos) << error;
}

TEST(MapModuleLoading, AFileThatIsNoMapModuleIsRefused) {
  // A shared object of the system without the module's entry.
  platform::MapModule module;
  std::string error;
  const std::string libm = "/lib/x86_64-linux-gnu/libm.so.6";
  if (!std::ifstream(libm)) GTEST_SKIP() << "no " << libm;
  EXPECT_FALSE(module.Load(error, libm));
  EXPECT_NE(error.find("not a map module"), std::string::npos) << error;
}

}  // namespace
}  // namespace maptest
