/*
 * Turns error numbers into dialog texts by searching a table from front to back, with a general
 * sentence for numbers the table lacks. The tables stay private to this unit and are reached
 * through the two exported spans; other callers can pass a table of their own to the same search.
 */
#include "ui/error_texts.h"

#include <array>

#include "platform/errors.h"
#include "ui/numtext.h"

namespace ui {
namespace {

using namespace platform;

// Disk-full and permission-denied codes have no entry here, so a lookup in this table gives the
// unexpected-error text for them.
constexpr std::array<ErrorTextEntry, 10> kEnterDataFiles{{
    {kErrBadFileNameOrNumber, "Bad file name"},
    {kErrFileNotFound, "File not found"},
    {kErrDeviceIO, "Device I/O error. You should probably format the disk"},
    {kErrBadFileName, "The drive/file name you specified was not correct"},
    {kErrDeviceUnavailable, "The drive you named is anavailable"},
    {kErrDiskNotReady, "The drive was not ready. Check the drive !"},
    {kErrDiskMedia, "Disk media error"},
    {kErrPathFileAccess, "Path/File access error"},
    {kErrPathNotFound, "Path not found"},
    {kErrInvalidName, "Invalid name"},
}};

// The dialogs that write files: the disk-full and write-protection texts
// too.
constexpr std::array<ErrorTextEntry, 12> kWritingFiles{{
    {kErrBadFileNameOrNumber, "Bad file name"},
    {kErrFileNotFound, "File not found"},
    {kErrDeviceIO, "Device I/O error. You should probably format the disk"},
    {kErrDiskFull, "Disk full. Save the file to another disk"},
    {kErrBadFileName, "The drive/file name you specified was not correct"},
    {kErrDeviceUnavailable, "The drive you named is anavailable"},
    {kErrPermissionDenied, "Probably disk is write-protected"},
    {kErrDiskNotReady, "The drive was not ready. Check the drive !"},
    {kErrDiskMedia, "Disk media error"},
    {kErrPathFileAccess, "Path/File access error"},
    {kErrPathNotFound, "Path not found"},
    {kErrInvalidName, "Invalid name"},
}};

}  // namespace

// The spans only point at the arrays above, which live as long as the program. constinit forces
// compile-time setup, so start-up code in other units can already use them.
constinit const std::span<const ErrorTextEntry> kEnterDataFilesErrors{kEnterDataFiles};
constinit const std::span<const ErrorTextEntry> kWritingFilesErrors{kWritingFiles};

std::string ErrorText(std::span<const ErrorTextEntry> table, int code, UnknownError unknown) {
  for (const ErrorTextEntry& e : table) {
    if (e.code == code) return std::string(e.text);
  }
  std::string text = "An unexpected error has occured";
  // NumText puts a blank before a non-negative number, so an unlisted code 99 ends the text with "
  // ( 99)".
  if (unknown == UnknownError::kWithNumber) text += " (" + NumText(int32_t{code}) + ")";
  return text;
}

std::string EnterDataFilesErrorText(int code) { return ErrorText(kEnterDataFilesErrors, code); }

}  // namespace ui
