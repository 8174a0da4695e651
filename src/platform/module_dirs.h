#pragma once
// Where the programs find the modules they load only when needed (the
// window and terminal front ends, the map module): beside the running
// program, in PREFIX/lib/korvel of an installed tree wherever it was
// unpacked (PREFIX/bin/korvel), and in the folder the build configured.
#include <string>
#include <vector>

namespace platform {

// The folders in that order; `configured` is left out when empty or the
// program's own folder.
std::vector<std::string> ModuleDirs(const std::string& configured);

// A regular file (not a folder, not missing).
bool IsRegularFile(const std::string& path);

}  // namespace platform
