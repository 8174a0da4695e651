#pragma once
// korvel-batch map: the map of a data file's points in a contour geometry,
// as a PNG picture and, when asked, the grid as a GeoTIFF in the survey's
// coordinates.  The gridding and the GeoTIFF are the map module's
// (platform/map_module.h), loaded on the first map.
#include <string>
#include <vector>

#include "batch/batch.h"
#include "map/survey_map.h"
#include "platform/map_module.h"
#include "platform/render.h"

namespace batch {

struct MapCommand {
  GeometryOptions geometry;  // its component: 'Q' or 'I'
  map::MapOptions map;
  int width = 640, height = 480;
  bool geotiff = false;
  int epsg = 0;  // 0: no coordinate system
};

// The points of the loaded lines placed in the geometry.
std::vector<map::MapPoint> MapPoints(const store::SurveyStore& s, const GeometryOptions& options);

// The picture of the grid made of `points`, titled with `name`.
platform::PixelImage MapImage(const std::vector<map::MapPoint>& points, const map::SurveyGrid& grid,
                              const map::MapOptions& options, const std::string& name, int width,
                              int height);

// Maps one loaded file: NAME_MAP.PNG and (with geotiff) NAME.TIF, both from
// `stem` (the output name without its extension).  Returns what was written;
// Failure with the reason.
std::string WriteMap(const platform::MapModule& module, const store::SurveyStore& s,
                     const MapCommand& command, const std::string& stem, const std::string& name);

}  // namespace batch
