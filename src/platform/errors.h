#pragma once
// DOS-style error numbers raised by file and device operations.
#include <stdexcept>
#include <string>

namespace platform {

// The numbers the programs show their own texts for.
enum DosErrorCode : int {
  kErrDeviceTimeout = 24,
  kErrDeviceFault = 25,
  kErrOutOfPaper = 27,
  kErrBadFileNameOrNumber = 52,
  kErrFileNotFound = 53,
  kErrBadFileMode = 54,
  kErrFileAlreadyOpen = 55,
  kErrDeviceIO = 57,
  kErrDiskFull = 61,
  kErrInputPastEnd = 62,
  kErrBadFileName = 64,
  kErrDeviceUnavailable = 68,
  kErrCommBufferOverflow = 69,
  kErrPermissionDenied = 70,
  kErrDiskNotReady = 71,
  kErrDiskMedia = 72,
  kErrPathFileAccess = 75,
  kErrPathNotFound = 76,
  kErrInvalidName = 81,
  // Not in the programs' own lists; shown as an unexpected error.
  kErrOutOfMemory = 7,
  kErrFileAlreadyExists = 58,
  kErrTooManyFiles = 67,
};

// Thrown by the platform; caught by the dialog that owns the operation.
class DosError : public std::runtime_error {
 public:
  explicit DosError(int code, const std::string& what = {});
  int code() const { return code_; }

 private:
  int code_;
};

// The one place where host errno values become DOS error numbers.  writing:
// the operation would change the disk (create, write, delete); a refused
// write (EACCES, EPERM) is then 70 "permission denied (write-protected)",
// a refused read 75 "path/file access error".  ENOENT gives 53 here;
// ThrowErrno tells a missing directory (76) from a missing file.
int DosCodeFromErrno(int err, bool writing = false);

// Throws DosError for the errno value (with the path in the message).
// ENOENT becomes 76 when the directory the path names a file in is missing.
[[noreturn]] void ThrowErrno(int err, const std::string& path, bool writing = false);

}  // namespace platform
