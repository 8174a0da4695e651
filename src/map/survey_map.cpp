/*
 * Turns placed readings into a filled grid and supplies the texts that label it. MakeGrid leads:
 * it settles the grid's extent first, copies the points into parallel coordinate and reading
 * arrays, takes the range of the readings, and hands everything to the map module, which does the
 * interpolation. The plan must come first because the module's request is built from it. Planning
 * and gridding report failure by returning false with the reason in `error`.
 */
#include "map/survey_map.h"

#include <algorithm>
#include <cmath>
#include <charconv>

#include "platform/map_module.h"

namespace map {

// The origin is the outer corner of the north-west cell, not its node, which lies half a cell
// further in. The last term is negative because rows run southwards.
void GridPlan::geotransform(double (&gt)[6]) const {
  gt[0] = x_min;
  gt[1] = cell;
  gt[2] = 0;
  gt[3] = y_max;
  gt[4] = 0;
  gt[5] = -cell;
}

bool PlanGrid(const std::vector<MapPoint>& points, double cell, GridPlan& plan, std::string& error) {
  if (points.empty()) {
    error = "there are no points to map";
    return false;
  }
  // Written as a negated test so that NaN is refused too; 0 passes and means an automatic size.
  if (!(cell >= 0) || !std::isfinite(cell)) {
    error = "the cell size must be a positive number";
    return false;
  }
  double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
  for (const MapPoint& p : points) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  const double side = std::max(x1 - x0, y1 - y0);
  // A survey 500 m on its longer side gets 2 m cells; points that all coincide have no side to
  // divide, so the cell is 1 m.
  if (cell == 0) cell = side > 0 ? side / kDefaultCellsAcross : 1;
  const double margin = 2 * cell;
  // Rounding up may widen the margin: a 10 m extent with 4 m cells needs 26 m, so 7 cells cover 28
  // m and leave 9 m on each side.
  const double nx = std::ceil((x1 - x0 + 2 * margin) / cell);
  const double ny = std::ceil((y1 - y0 + 2 * margin) / cell);
  if (nx * ny > static_cast<double>(kMaxNodes)) {
    error = "a grid of " + std::to_string(static_cast<uint64_t>(nx)) + " x " +
            std::to_string(static_cast<uint64_t>(ny)) + " cells is too large (choose a larger cell size)";
    return false;
  }
  plan.cell = cell;
  plan.nx = static_cast<unsigned>(nx);
  plan.ny = static_cast<unsigned>(ny);
  // Centred on the points, so the margin is the same on both sides.
  plan.x_min = (x0 + x1) / 2 - plan.nx * cell / 2;
  plan.y_max = (y0 + y1) / 2 + plan.ny * cell / 2;
  return true;
}

KorvelGridRequest GridRequest(const MapOptions& options, const GridPlan& plan) {
  KorvelGridRequest rq{};
  rq.method = options.method == Method::kLinear ? kKorvelGridLinear : kKorvelGridInverseDistance;
  rq.power = options.power;
  rq.radius = options.radius;
  rq.x_min = plan.x_min;
  rq.y_max = plan.y_max;
  rq.cell = plan.cell;
  rq.nx = plan.nx;
  rq.ny = plan.ny;
  rq.nodata = platform::kGridNoData;
  return rq;
}

const char* ComponentUnit(char component) { return component == 'I' ? "ppt" : "mS/m"; }
const char* ComponentName(char component) { return component == 'I' ? "Inphase" : "Conductivity"; }

std::string NumberText(double v, int decimals) {
  char buf[64];
  const auto r = decimals < 0 ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6)
                              : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return std::string(buf, r.ptr);
}

namespace {
std::string Short(double v) { return NumberText(v, -1); }
}  // namespace

std::string MethodText(const MapOptions& options, const GridPlan& plan) {
  std::string text;
  if (options.method == Method::kLinear) {
    text = "linear interpolation";
  } else {
    text = "inverse distance, power " + Short(options.power);
  }
  // Taken from the plan, since the option may still be 0 for an automatic size.
  text += ", cell " + Short(plan.cell) + " m";
  if (options.method == Method::kInverseDistance) {
    text += options.radius > 0 ? ", radius " + Short(options.radius) + " m" : ", radius none";
  }
  return text;
}

void ReadingRange(const std::vector<MapPoint>& points, char component, float& low, float& high) {
  // Starting from the first reading, not 0, keeps zero out of the range unless some reading
  // reaches it.
  low = high = points.empty() ? 0.0f : Reading(points[0], component);
  for (const MapPoint& p : points) {
    low = std::min(low, Reading(p, component));
    high = std::max(high, Reading(p, component));
  }
}

}  // namespace map

namespace map {

bool MakeGrid(const platform::MapModule& module, const std::vector<MapPoint>& points,
              const MapOptions& options, SurveyGrid& grid, std::string& error) {
  // A refused plan leaves grid.plan untouched, as PlanGrid writes it only after its checks.
  if (!PlanGrid(points, options.cell, grid.plan, error)) return false;
  std::vector<double> x, y, z;
  x.reserve(points.size()), y.reserve(points.size()), z.reserve(points.size());
  for (const MapPoint& p : points) {
    x.push_back(p.x);
    y.push_back(p.y);
    z.push_back(Reading(p, options.component));
  }
  ReadingRange(points, options.component, grid.low, grid.high);
  return module.Grid(GridRequest(options, grid.plan), x, y, z, grid.values, error);
}

}  // namespace map
