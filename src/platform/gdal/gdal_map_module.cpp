// The map module: GDAL's gridding and its GeoTIFF driver behind the plain
// function table of map_module_api.h.  GDAL's own messages never reach the
// terminal; the last one is handed back as the reason of a failure.
#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <gdal_alg.h>
#include <gdal_frmts.h>
#include <ogr_srs_api.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/map_module_api.h"

namespace {

void SetError(char* error, size_t size, const std::string& text) {
  if (!error || size == 0) return;
  const size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(error, text.data(), n);
  error[n] = '\0';
}

std::string LastGdalError(const char* fallback) {
  const char* msg = CPLGetLastErrorMsg();
  return msg && *msg ? std::string(msg) : std::string(fallback);
}

void RegisterOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    GDALRegister_GTiff();
    CPLSetErrorHandler(CPLQuietErrorHandler);
  });
}

int Grid(const KorvelGridRequest* rq, size_t n, const double* x, const double* y, const double* z,
         float* out, char* error, size_t error_size) {
  RegisterOnce();
  if (!rq || !out || rq->nx == 0 || rq->ny == 0 || !(rq->cell > 0)) {
    SetError(error, error_size, "the grid has no cells");
    return 1;
  }
  if (n == 0) {
    SetError(error, error_size, "there are no points to grid");
    return 1;
  }
  const double x_max = rq->x_min + rq->cell * rq->nx;
  const double y_min = rq->y_max - rq->cell * rq->ny;
  // GDAL fills row 0 at the southern edge; the rows are turned round below.
  std::vector<float> south_up(static_cast<size_t>(rq->nx) * rq->ny);
  CPLErrorReset();
  CPLErr e = CE_None;
  if (rq->method == kKorvelGridLinear) {
    GDALGridLinearOptions o{};
    o.nSizeOfStructure = sizeof o;
    o.dfRadius = 0;  // outside the triangles: no data
    o.dfNoDataValue = rq->nodata;
    // Most of the time is the triangulation, on one thread; the rest, spread
    // over every processor, only waits on a busy machine.  One thread,
    // unless GDAL_NUM_THREADS says otherwise.
    const bool one_thread = CPLGetConfigOption("GDAL_NUM_THREADS", nullptr) == nullptr;
    if (one_thread) CPLSetThreadLocalConfigOption("GDAL_NUM_THREADS", "1");
    e = GDALGridCreate(GGA_Linear, &o, static_cast<GUInt32>(n), x, y, z, rq->x_min, x_max, y_min,
                       rq->y_max, rq->nx, rq->ny, GDT_Float32, south_up.data(), nullptr, nullptr);
    if (one_thread) CPLSetThreadLocalConfigOption("GDAL_NUM_THREADS", nullptr);
  } else if (rq->radius > 0) {
    // The same weights over the points within the radius, found through
    // GDAL's quadtree instead of a pass over every point for every node.
    GDALGridInverseDistanceToAPowerNearestNeighborOptions o{};
    o.nSizeOfStructure = sizeof o;
    o.dfPower = rq->power;
    o.dfRadius = rq->radius;
    o.nMinPoints = 1;
    o.dfNoDataValue = rq->nodata;
    e = GDALGridCreate(GGA_InverseDistanceToAPowerNearestNeighbor, &o, static_cast<GUInt32>(n), x,
                       y, z, rq->x_min, x_max, y_min, rq->y_max, rq->nx, rq->ny, GDT_Float32,
                       south_up.data(), nullptr, nullptr);
  } else {
    GDALGridInverseDistanceToAPowerOptions o{};
    o.nSizeOfStructure = sizeof o;
    o.dfPower = rq->power;
    o.dfNoDataValue = rq->nodata;
    e = GDALGridCreate(GGA_InverseDistanceToAPower, &o, static_cast<GUInt32>(n), x, y, z,
                       rq->x_min, x_max, y_min, rq->y_max, rq->nx, rq->ny, GDT_Float32,
                       south_up.data(), nullptr, nullptr);
  }
  if (e != CE_None) {
    SetError(error, error_size, "gridding failed: " + LastGdalError("GDAL gave no reason"));
    return 1;
  }
  for (unsigned r = 0; r < rq->ny; ++r) {
    std::memcpy(out + static_cast<size_t>(r) * rq->nx,
                south_up.data() + static_cast<size_t>(rq->ny - 1 - r) * rq->nx,
                sizeof(float) * rq->nx);
  }
  return 0;
}

int WriteGeoTiff(const char* path, const float* values, unsigned nx, unsigned ny,
                 const double* geotransform, int epsg, double nodata, char* error,
                 size_t error_size) {
  RegisterOnce();
  CPLErrorReset();
  std::string wkt;
  if (epsg != 0) {
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    char* text = nullptr;
    const bool ok = OSRImportFromEPSG(srs, epsg) == OGRERR_NONE && OSRExportToWkt(srs, &text) == OGRERR_NONE;
    if (text) wkt = text;
    CPLFree(text);
    OSRDestroySpatialReference(srs);
    if (!ok || wkt.empty()) {
      SetError(error, error_size, "EPSG:" + std::to_string(epsg) + " is not a coordinate system GDAL knows");
      return 1;
    }
  }
  GDALDriverH driver = GDALGetDriverByName("GTiff");
  if (!driver) {
    SetError(error, error_size, "GDAL has no GeoTIFF driver");
    return 1;
  }
  GDALDatasetH ds = GDALCreate(driver, path, static_cast<int>(nx), static_cast<int>(ny), 1,
                               GDT_Float32, nullptr);
  if (!ds) {
    SetError(error, error_size, LastGdalError("cannot create the file"));
    return 1;
  }
  bool ok = GDALSetGeoTransform(ds, const_cast<double*>(geotransform)) == CE_None;
  if (ok && !wkt.empty()) ok = GDALSetProjection(ds, wkt.c_str()) == CE_None;
  GDALRasterBandH band = GDALGetRasterBand(ds, 1);
  ok = ok && GDALSetRasterNoDataValue(band, nodata) == CE_None;
  ok = ok && GDALRasterIO(band, GF_Write, 0, 0, static_cast<int>(nx), static_cast<int>(ny),
                          const_cast<float*>(values), static_cast<int>(nx), static_cast<int>(ny),
                          GDT_Float32, 0, 0) == CE_None;
  const std::string why = LastGdalError("cannot write the file");
  // Closing writes what is still buffered; its failure is a failure too.
  GDALClose(ds);
  if (!ok || CPLGetLastErrorType() >= CE_Failure) {
    SetError(error, error_size, ok ? LastGdalError("cannot write the file") : why);
    return 1;
  }
  return 0;
}

const KorvelMapModuleApi kApi{kKorvelMapModuleVersion, &Grid, &WriteGeoTiff};

}  // namespace

extern "C" __attribute__((visibility("default"))) const KorvelMapModuleApi* korvel_map_module_v1(void) {
  return &kApi;
}
