/*
 * Turns the loaded lines of one store into a gridded map picture and, on request, a GeoTIFF.
 * WriteMap drives the work: MapPoints collects the placed readings, the map module grids them, and
 * MapImage draws the result. One SurveyGrid feeds both outputs. An empty point list, a failed
 * gridding or a failed GeoTIFF ends in a Failure.
 */
#include "batch/map_command.h"

#include "batch/plots.h"
#include "map/map_picture.h"

namespace batch {

std::vector<map::MapPoint> MapPoints(const store::SurveyStore& s, const GeometryOptions& options) {
  std::vector<map::MapPoint> points;
  // Cond and Inph are both kept, since the map's component is only applied later, through the map
  // options.
  ContourPoints(s, options, [&](int line, float x, float y, const store::SurveyPoint& pt) {
    points.push_back({x, y, pt.Cond, pt.Inph, line, (pt.PointFlag & store::kFlagSegment) != 0});
  });
  return points;
}

platform::PixelImage MapImage(const std::vector<map::MapPoint>& points, const map::SurveyGrid& grid,
                              const map::MapOptions& options, const std::string& name, int width,
                              int height) {
  platform::PixelImage image(width, height);
  map::ImageCanvas canvas(image);
  map::MapPicture pic;
  pic.title = name + ": " + map::ComponentName(options.component) + " (" +
              map::ComponentUnit(options.component) + ")";
  pic.method = map::MethodText(options, grid.plan);
  pic.component = options.component;
  // The picture borrows points and grid by address, so both must outlive the DrawMap call.
  pic.points = &points;
  pic.grid = &grid;
  map::DrawMap(canvas, pic);
  return image;
}

std::string WriteMap(const platform::MapModule& module, const store::SurveyStore& s,
                     const MapCommand& command, const std::string& stem, const std::string& name) {
  const std::vector<map::MapPoint> points = MapPoints(s, command.geometry);
  if (points.empty()) {
    throw Failure(name + ": There is not data written into file (check component, mode, "
                         "orientation and the lines' coordinates)");
  }
  map::SurveyGrid grid;
  std::string error;
  if (!map::MakeGrid(module, points, command.map, grid, error)) throw Failure(name + ": " + error);
  const std::string png = stem + "_MAP.PNG";
  WritePngFile(png, MapImage(points, grid, command.map, name, command.width, command.height));
  std::string done = png;
  if (command.geotiff) {
    const std::string tif = stem + ".TIF";
    double gt[6];
    grid.plan.geotransform(gt);
    // The PNG is already written by now, so a failure here leaves it in place and names only the
    // TIF.
    if (!module.WriteGeoTiff(tif, grid.values, grid.plan.nx, grid.plan.ny, gt, command.epsg, error)) {
      throw Failure(tif + ": " + error);
    }
    done += ", " + tif;
  }
  // For stem A, 120 points and a 50 by 40 grid with GeoTIFF: "A_MAP.PNG, A.TIF: 120 points, 50 x
  // 40 cells".
  return done + ": " + std::to_string(points.size()) + " points, " + std::to_string(grid.plan.nx) +
         " x " + std::to_string(grid.plan.ny) + " cells";
}

}  // namespace batch
