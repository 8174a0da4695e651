/*
 * Writes the bytes to a mkstemp file, syncs and closes it, then renames it over the path. The
 * first step to fail skips those after it, and its errno outlives the cleanup.
 */
#include "platform/host_file.h"

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace platform {

bool ReplaceHostFile(const std::string& path, std::string_view bytes) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  // In the target's own folder, since rename cannot cross file systems: "out/a.tif" gives
  // "out/.a.tif.XXXXXX".
  std::string temporary = folder + "." + base + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  std::string_view left = bytes;
  bool ok = true;
  while (ok && !left.empty()) {
    const ssize_t n = write(fd, left.data(), left.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      ok = false;
    } else {
      left.remove_prefix(static_cast<size_t>(n));
    }
  }
  // A new file gets the usual permissions (mkstemp makes it private).
  if (ok) {
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so it is put back at once; 022 gives mode 0644.
    umask(mask);
    ok = fchmod(fd, 0666 & ~mask) == 0;
  }
  if (ok) ok = fsync(fd) == 0;
  // Kept because close and unlink may change errno.
  int failed = ok ? 0 : errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    failed = errno;
  }
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    failed = errno;
  }
  if (ok) return true;
  unlink(temporary.c_str());
  errno = failed;
  return false;
}

}  // namespace platform
