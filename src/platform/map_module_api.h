#pragma once
// The interface of the map module (korvel-map-gdal.so): gridding scattered
// survey points and writing a grid as a GeoTIFF, with GDAL.  GDAL pulls in
// about a hundred shared libraries, so the programs never link it: they load
// this module with dlopen when a map is made.  The interface is a plain C
// function table so that nothing but these declarations is shared.
#include <stddef.h>

extern "C" {

enum KorvelGridMethod {
  kKorvelGridInverseDistance = 1,  // inverse distance to a power
  kKorvelGridLinear = 2,           // linear in the Delaunay triangles
};

struct KorvelGridRequest {
  int method;          // KorvelGridMethod
  double power;        // inverse distance: the weight is 1 / distance^power
  double radius;       // inverse distance: points farther than this are not used; 0 every point
  double x_min;        // west edge of the grid
  double y_max;        // north edge of the grid
  double cell;         // side of a square cell; node (c, r) lies at the centre of its cell
  unsigned nx, ny;     // columns and rows
  double nodata;       // value of a node with no data
};

struct KorvelMapModuleApi {
  unsigned version;  // kKorvelMapModuleVersion
  // Grids n points into out (nx * ny values, row 0 the northernmost).
  // 0 on success; otherwise the reason is in error (NUL-terminated).
  int (*grid)(const KorvelGridRequest* request, size_t n, const double* x, const double* y,
              const double* z, float* out, char* error, size_t error_size);
  // Writes the grid (row 0 the northernmost) as a Float32 GeoTIFF at path,
  // with geotransform {x_min, cell, 0, y_max, 0, -cell}, the no-data value and
  // the coordinate system EPSG:epsg (none when epsg is 0).  0 on success.
  int (*write_geotiff)(const char* path, const float* values, unsigned nx, unsigned ny,
                       const double* geotransform, int epsg, double nodata, char* error,
                       size_t error_size);
};

// What the module exports under kKorvelMapModuleEntry.
typedef const KorvelMapModuleApi* (*KorvelMapModuleEntry)(void);
}

inline constexpr unsigned kKorvelMapModuleVersion = 1;
inline constexpr const char* kKorvelMapModuleEntry = "korvel_map_module_v1";
