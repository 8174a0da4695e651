#pragma once
// A map of the survey: the points of a contour geometry, the grid they are
// interpolated onto and the picture drawn of it.  Nothing here calls the
// host: the gridding itself is the map module's (platform/map_module.h).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/map_module_api.h"

namespace map {

// One reading placed in the survey's coordinates (metres).
struct MapPoint {
  double x = 0, y = 0;
  float cond = 0, inph = 0;
  int line = 0;  // points of one line are consecutive and share this number
  bool segment_start = false;  // a new segment of the line begins here (not joined to the point before)
};

enum class Method { kInverseDistance, kLinear };

struct MapOptions {
  Method method = Method::kInverseDistance;
  double power = 2;
  double radius = 0;  // inverse distance: 0 uses every point
  double cell = 0;    // side of a grid cell; 0 chooses one from the survey's size
  char component = 'Q';  // 'Q' conductivity (mS/m), 'I' inphase (ppt)
};

// Where the grid lies: the points' bounding box and a margin, in square
// cells; node (c, r) is the centre of its cell, row 0 the northernmost.
struct GridPlan {
  double x_min = 0, y_max = 0, cell = 1;
  unsigned nx = 0, ny = 0;
  double x_max() const { return x_min + cell * nx; }
  double y_min() const { return y_max - cell * ny; }
  double node_x(unsigned c) const { return x_min + (c + 0.5) * cell; }
  double node_y(unsigned r) const { return y_max - (r + 0.5) * cell; }
  // The GeoTIFF geotransform: x_min, cell, 0, y_max, 0, -cell.
  void geotransform(double (&gt)[6]) const;
};

// Cells across the longer side of the survey when no cell size is given.
inline constexpr int kDefaultCellsAcross = 250;
// Largest grid accepted (columns times rows).
inline constexpr uint64_t kMaxNodes = 16'000'000;

// The grid for the points: their bounding box grown by a margin of two
// cells on every side.  `cell` 0 chooses kDefaultCellsAcross cells over
// the longer side.  False with the reason when there are no points or the
// grid would be too large.
bool PlanGrid(const std::vector<MapPoint>& points, double cell, GridPlan& plan, std::string& error);

// The request the map module grids with.
KorvelGridRequest GridRequest(const MapOptions& options, const GridPlan& plan);

// The reading of the chosen component.
inline float Reading(const MapPoint& p, char component) { return component == 'I' ? p.inph : p.cond; }

// A number with `decimals` decimals, or (decimals < 0) with up to six
// significant digits and no trailing zeros ("0.8", "25", "1e+06").
std::string NumberText(double v, int decimals);

// The unit of the component's readings: "mS/m" or "ppt".
const char* ComponentUnit(char component);
// "Conductivity" or "Inphase".
const char* ComponentName(char component);
// How the grid was made, e.g. "inverse distance, power 2, cell 5 m, radius none".
std::string MethodText(const MapOptions& options, const GridPlan& plan);

// A grid made: its place, its values (row 0 the northernmost, no-data nodes
// kGridNoData) and the range of the points' readings.
struct SurveyGrid {
  GridPlan plan;
  std::vector<float> values;
  float low = 0, high = 0;
};

// The range of the points' readings of the component.
void ReadingRange(const std::vector<MapPoint>& points, char component, float& low, float& high);

}  // namespace map

namespace platform {
class MapModule;
}

namespace map {

// Plans the grid and has the module fill it with the component's readings;
// false with the reason.
bool MakeGrid(const platform::MapModule& module, const std::vector<MapPoint>& points,
              const MapOptions& options, SurveyGrid& grid, std::string& error);

}  // namespace map
