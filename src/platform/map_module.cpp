/*
 * Finds the map module, loads it with dlopen and forwards calls through its function table. Load
 * has to succeed before Grid or WriteGeoTiff, which otherwise return false with a reason. Tables
 * are shared by path between MapModule objects, while the module's status codes and text buffers
 * become a bool and a string here.
 */
#include "platform/map_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/errors.h"
#include "platform/module_dirs.h"
#include "platform/rename.h"

#ifndef KORVEL_MODULE_DIR
#define KORVEL_MODULE_DIR "/usr/local/lib/korvel"
#endif

namespace platform {
namespace {

// A module is loaded once per process and never unloaded.
const KorvelMapModuleApi* Open(const std::string& path, std::string& error) {
  static std::mutex mutex;
  static std::map<std::string, const KorvelMapModuleApi*> opened;
  // Held through dlopen as well, so two threads cannot load the same path twice. Failures are not
  // recorded, so a later call tries again.
  std::lock_guard<std::mutex> lock(mutex);
  if (auto it = opened.find(path); it != opened.end()) return it->second;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = "cannot load the map module " + path + ": " + (why ? why : "unknown reason");
    return nullptr;
  }
  auto entry = reinterpret_cast<KorvelMapModuleEntry>(dlsym(handle, kKorvelMapModuleEntry));
  const KorvelMapModuleApi* api = entry ? entry() : nullptr;
  // A missing entry symbol and a version mismatch end alike, before any function of the table is
  // called.
  if (!api || api->version != kKorvelMapModuleVersion) {
    error = "cannot load the map module: " + path + " is not a map module of this build";
    return nullptr;
  }
  opened[path] = api;
  return api;
}

}  // namespace

std::vector<std::string> MapModuleCandidates() {
  // A variable set to the empty string counts as unset.
  if (const char* env = std::getenv("KORVEL_MAP_MODULE"); env && *env) return {env};
  std::vector<std::string> files;
  for (const std::string& dir : ModuleDirs(KORVEL_MODULE_DIR)) files.push_back(dir + "/" + kMapModuleFile);
  return files;
}

bool MapModule::Load(std::string& error, const std::string& path) {
  if (api_) return true;
  const std::vector<std::string> candidates = path.empty() ? MapModuleCandidates() : std::vector<std::string>{path};
  for (const std::string& file : candidates) {
    // The first regular file decides: if it fails to load, the later candidates are not tried and
    // the error from Open stands.
    if (!IsRegularFile(file)) continue;
    api_ = Open(file, error);
    return api_ != nullptr;
  }
  error = "the map module is not installed: no ";
  for (size_t i = 0; i < candidates.size(); ++i) error += (i ? " or " : "") + candidates[i];
  error += " (it comes with GDAL, package libgdal32)";
  return false;
}

bool MapModule::Grid(const KorvelGridRequest& request, const std::vector<double>& x,
                     const std::vector<double>& y, const std::vector<double>& z,
                     std::vector<float>& out, std::string& error) const {
  if (!api_) {
    error = "the map module is not loaded";
    return false;
  }
  // The module gets a single count for all three arrays, so a shorter one would be read past its
  // end.
  if (x.size() != y.size() || x.size() != z.size()) {
    error = "the points' coordinates and values do not match";
    return false;
  }
  // The module writes nx * ny floats through a bare pointer, so the room must exist before the
  // call.
  out.assign(static_cast<size_t>(request.nx) * request.ny, static_cast<float>(request.nodata));
  char why[512] = "";
  if (api_->grid(&request, x.size(), x.data(), y.data(), z.data(), out.data(), why, sizeof why) != 0) {
    error = why;
    return false;
  }
  return true;
}

bool MapModule::WriteGeoTiff(const std::string& path, const std::vector<float>& values, unsigned nx,
                             unsigned ny, const double (&geotransform)[6], int epsg,
                             std::string& error) const {
  if (!api_) {
    error = "the map module is not loaded";
    return false;
  }
  // Widened before multiplying: 70000 x 70000 is 4.9 billion, which would wrap in 32 bits.
  if (values.size() != static_cast<size_t>(nx) * ny) {
    error = "the grid's size does not match its values";
    return false;
  }
  const std::string temporary = TemporaryNameFor(path);
  char why[512] = "";
  if (api_->write_geotiff(temporary.c_str(), values.data(), nx, ny, geotransform, epsg, kGridNoData,
                          why, sizeof why) != 0) {
    // A failed write may already have created the file.
    std::remove(temporary.c_str());
    error = why;
    return false;
  }
  try {
    RenameFile(temporary, path);
  } catch (const DosError& e) {
    // RenameFile reports failure by throwing; it is turned into false here, like the other
    // failures.
    std::remove(temporary.c_str());
    error = "cannot put the file in its place (error " + std::to_string(e.code()) + ")";
    return false;
  }
  return true;
}

}  // namespace platform
