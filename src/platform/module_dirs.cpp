/*
 * Works out where loadable modules may lie from the location of the running executable plus one
 * configured folder, and checks candidate paths with stat.
 */
#include "platform/module_dirs.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::string ExecutableDir() {
  char exe[PATH_MAX];
  // readlink adds no terminating NUL, so the length it returns bounds the string below.
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "";
  const std::string path(exe, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

}  // namespace

std::vector<std::string> ModuleDirs(const std::string& configured) {
  std::vector<std::string> dirs;
  const std::string beside = ExecutableDir();
  if (!beside.empty()) {
    dirs.push_back(beside);
    dirs.push_back(beside + "/../lib/korvel");
  }
  if (!configured.empty() && configured != beside) dirs.push_back(configured);
  return dirs;
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file passes.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace platform
