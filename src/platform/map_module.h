#pragma once
// Finding and loading the map module (korvel-map-gdal.so, see
// map_module_api.h), and calling it.  The module is looked for as the front
// ends are: beside the running executable, in ../lib/korvel from there, then
// in the configured library folder; the environment variable
// KORVEL_MAP_MODULE, when set, names the one file to load instead.
#include <string>
#include <vector>

#include "platform/map_module_api.h"

namespace platform {

inline constexpr const char* kMapModuleFile = "korvel-map-gdal.so";
inline constexpr double kGridNoData = -9999.0;

class MapModule {
 public:
  // Loads the module once per process (from `path` when given); false with
  // the reason in error when it is missing or cannot be loaded.
  bool Load(std::string& error, const std::string& path = "");
  bool loaded() const { return api_ != nullptr; }

  // See KorvelMapModuleApi; false with the reason in error.
  bool Grid(const KorvelGridRequest& request, const std::vector<double>& x,
            const std::vector<double>& y, const std::vector<double>& z, std::vector<float>& out,
            std::string& error) const;
  // Writes the GeoTIFF under a temporary name and puts it in the place of
  // `path` only when it is whole; an older file stays as it was on failure.
  bool WriteGeoTiff(const std::string& path, const std::vector<float>& values, unsigned nx,
                    unsigned ny, const double (&geotransform)[6], int epsg, std::string& error) const;

 private:
  const KorvelMapModuleApi* api_ = nullptr;
};

// Where the module is looked for, in order.
std::vector<std::string> MapModuleCandidates();

}  // namespace platform
