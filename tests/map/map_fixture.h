#pragma once
// The map module of the build (KORVEL_BINARY_DIR/apps/korvel-map-gdal.so),
// loaded once for the tests, and a shell command's output.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/map_module.h"

namespace maptest {

inline std::string BuiltModule() { return std::string(KORVEL_BINARY_DIR) + "/apps/" + platform::kMapModuleFile; }

inline const platform::MapModule& Module() {
  static platform::MapModule module;
  if (!module.loaded()) {
    std::string error;
    EXPECT_TRUE(module.Load(error, BuiltModule())) << error;
  }
  return module;
}

// What the command writes on stdout.
inline std::string Output(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), pipe.get())) > 0) out.append(buf.data(), n);
  return out;
}

}  // namespace maptest
