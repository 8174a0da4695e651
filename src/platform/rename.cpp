/*
 * Builds a sibling temporary name and moves a finished host file over its real name.
 */
#include "platform/rename.h"

#include <cerrno>
#include <cstdio>

#include "platform/errors.h"
#include "platform/files.h"

namespace platform {

std::string TemporaryNameFor(std::string_view name) {
  std::string n(name);
  // The colon counts as a separator too, so "A:X.TXT" gives "A:.~X.TXT" and stays on its drive.
  const size_t slash = n.find_last_of("/\\:");
  const size_t base = slash == std::string::npos ? 0 : slash + 1;
  return n.substr(0, base) + ".~" + n.substr(base);
}

void RenameFile(std::string_view from, std::string_view to) {
  const std::string src = Files::HostPath(from);
  const std::string dst = Files::HostPath(to);
  if (std::rename(src.c_str(), dst.c_str()) != 0) ThrowErrno(errno, dst, true);
}

}  // namespace platform
