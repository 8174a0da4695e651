/*
 * Converts between PixelImage and PNG files through libpng's simplified API, with RGBA pixels on
 * both sides. Both functions report failure by returning false and free the png_image on each path
 * after libpng has used it.
 */
#include "platform/png.h"

#include "platform/host_file.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace platform {

bool WritePng(const std::string& path, const PixelImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
    return false;
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  // Made in memory first, then put in place whole.
  png_alloc_size_t size = 0;
  // With a null buffer libpng only works out the size needed; the second call writes into a string
  // of that size.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.rgba.data(), 0, nullptr)) {
    png_image_free(&png);
    return false;
  }
  std::string bytes(size, '\0');
  const int ok = png_image_write_to_memory(&png, bytes.data(), &size, 0, image.rgba.data(), 0, nullptr);
  png_image_free(&png);
  if (!ok) return false;
  // The second call sets size to the bytes really written.
  bytes.resize(size);
  return ReplaceHostFile(path, bytes);
}

bool ReadPng(const std::string& path, PixelImage& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    png_image_free(&png);
    return false;
  }
  png.format = PNG_FORMAT_RGBA;
  PixelImage result(static_cast<int>(png.width), static_cast<int>(png.height));
  if (!png_image_finish_read(&png, nullptr, result.rgba.data(), 0, nullptr)) {
    png_image_free(&png);
    return false;
  }
  png_image_free(&png);
  // Assigned only after a complete read, so a failure leaves the caller's image alone.
  image = std::move(result);
  return true;
}

}  // namespace platform
