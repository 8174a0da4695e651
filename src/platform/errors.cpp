/*
 * Gives host failures their DOS error numbers and builds the messages that go with them.
 * ThrowErrno takes the errno of a failed host call: DosCodeFromErrno picks the number, ENOENT is
 * looked at once more to tell a missing directory from a missing file, and the DosError thrown
 * carries the number, the path and the system's text. A DosError made without a text falls back on
 * the same short names.
 */
#include "platform/errors.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace platform {
namespace {

// Short names for messages that carry no text of their own (the programs
// show their own texts; these are for logs and test failures).
const char* CodeName(int code) {
  switch (code) {
    case kErrOutOfMemory: return "Out of memory";
    case kErrDeviceTimeout: return "Device timeout";
    case kErrDeviceFault: return "Device fault";
    case kErrOutOfPaper: return "Out of paper";
    case kErrBadFileNameOrNumber: return "Bad file number";
    case kErrFileNotFound: return "File not found";
    case kErrBadFileMode: return "Bad file mode";
    case kErrFileAlreadyOpen: return "File already open";
    case kErrDeviceIO: return "Device I/O error";
    case kErrFileAlreadyExists: return "File already exists";
    case kErrDiskFull: return "Disk full";
    case kErrInputPastEnd: return "Input past end";
    case kErrBadFileName: return "Bad file name";
    case kErrTooManyFiles: return "Too many files";
    case kErrDeviceUnavailable: return "Device unavailable";
    case kErrCommBufferOverflow: return "Communication buffer overflow";
    case kErrPermissionDenied: return "Permission denied";
    case kErrDiskNotReady: return "Disk not ready";
    case kErrDiskMedia: return "Disk media error";
    case kErrPathFileAccess: return "Path/File access error";
    case kErrPathNotFound: return "Path not found";
    case kErrInvalidName: return "Invalid name";
    default: return "Error";
  }
}

// 53 gives "File not found (53)"; a number without a name, such as 99, gives "Error (99)".
std::string DefaultText(int code) {
  return std::string(CodeName(code)) + " (" + std::to_string(code) + ")";
}

// The directory part of a host path ("." for a bare name).
std::string ParentOf(const std::string& path) {
  // Trailing slashes go first, so that "/a/b/" gives "/a" and not "/a/b". A lone "/" is kept and
  // is its own parent.
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

}  // namespace

// The base is built before code_, so the text is made from the parameter and not from the member.
DosError::DosError(int code, const std::string& what)
    : std::runtime_error(what.empty() ? DefaultText(code) : what), code_(code) {}

int DosCodeFromErrno(int err, bool writing) {
  switch (err) {
    case ENOENT: return kErrFileNotFound;
    case ENOTDIR: return kErrPathNotFound;
    // A refused write is what DOS reports for a write-protected disk; a
    // refused read (or search) is an access error.
    case EACCES:
    case EPERM: return writing ? kErrPermissionDenied : kErrPathFileAccess;
    // A read-only file system gives 70 even when writing is false, unlike the refusals above.
    case EROFS: return kErrPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kErrDiskFull;
    case EISDIR: return kErrPathFileAccess;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ: return kErrBadFileName;
    case EIO: return kErrDeviceIO;
    case EBUSY:
    case ETXTBSY:
    case ELOOP: return kErrPathFileAccess;
    case ENODEV:
    case ENXIO: return kErrDeviceUnavailable;
    case ENOMEDIUM: return kErrDiskNotReady;
    case EMEDIUMTYPE: return kErrDiskMedia;
    case EMFILE:
    case ENFILE: return kErrTooManyFiles;
    case EEXIST: return kErrFileAlreadyExists;
    case ENOMEM: return kErrOutOfMemory;
    case ETIMEDOUT: return kErrDeviceTimeout;
    case EBADF: return kErrBadFileNameOrNumber;
    default: return kErrPathFileAccess;
  }
}

// For "data/x.dat" the parent is "data": while that is a directory, ENOENT stays 53; when stat
// fails or finds something else, it becomes 76. err is a copy, so an errno newly set by stat does
// not reach the message.
void ThrowErrno(int err, const std::string& path, bool writing) {
  int code = DosCodeFromErrno(err, writing);
  if (err == ENOENT) {
    struct stat st;
    std::string parent = ParentOf(path);
    if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) code = kErrPathNotFound;
  }
  throw DosError(code, DefaultText(code) + ": " + path + ": " +
                           std::generic_category().message(err));
}

}  // namespace platform
