#pragma once
// PNG files of PixelImages (libpng): screen pictures and golden images.
#include <string>

#include "platform/render.h"

namespace platform {

// Writes the image as an 8-bit RGBA PNG.  False when the file cannot be
// written (errno may tell why).
bool WritePng(const std::string& path, const PixelImage& image);

// Reads any PNG into RGBA pixels.  False (image untouched) when the file is
// missing or not a PNG.
bool ReadPng(const std::string& path, PixelImage& image);

}  // namespace platform
