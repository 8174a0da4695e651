/*
 * Runs the transfer program as an endless loop around two modes, the fast copy menu and slow
 * dumping. Neither mode returns, so control comes back only as an exception: a DosError is shown
 * as text and the loop starts the chosen mode again on the same Pikolan object, whose settings
 * survive. The two exits drop the directory copy and close all files before they leave.
 */
#include "transfer/pikolan.h"

#include <array>

#include "platform/errors.h"
#include "transfer/pikolan_state.h"
#include "ui/error_texts.h"

namespace transfer {
namespace {

using namespace platform;

constexpr std::array<ui::ErrorTextEntry, 16> kErrors{{
    {kErrDeviceTimeout, "Device timeout"},
    {kErrDeviceFault, "Device fault. Check Polycorder connection"},
    {kErrCommBufferOverflow, "Communication buffer overflow"},
    {kErrBadFileNameOrNumber, "Bad file name"},
    {kErrFileNotFound, "File not found"},
    {kErrDeviceIO, "Device I/O error. Bad serial port or disk"},
    {kErrDiskFull, "Disk full. Save the file to another disk"},
    {kErrBadFileName, "The drive/file name you specified was not correct"},
    {kErrDeviceUnavailable, "The drive you named is anavailable"},
    {kErrPermissionDenied, "Probably disk is write-protected"},
    {kErrDiskNotReady, "The drive was not ready. Check the drive !"},
    {kErrDiskMedia, "Disk media error"},
    {kErrPathFileAccess, "Path/File access error"},
    {kErrPathNotFound, "Path not found"},
    {kErrInvalidName, "Invalid name"},
    {kErrInputPastEnd, "Input past end of file"},
}};

void DeleteDirectoryCopy(Pikolan& p) {
  try {
    // A missing file counts as length 0, so Delete is not reached for it.
    if (DiskFileLength(p, kDirectoryCopy) > 2) p.pc.files().Delete(kDirectoryCopy);
  } catch (const DosError&) {
    // A copy that cannot be deleted stays; leaving the program goes on.
  }
}

}  // namespace

std::string PikolanErrorText(int code) { return ui::ErrorText(kErrors, code); }

// Borrows channel 4: whatever was open there is closed first, and the channel is left closed.
int64_t DiskFileLength(Pikolan& p, const std::string& name) {
  auto& files = p.pc.files();
  if (!files.Exists(name)) return 0;
  files.Close(4);
  files.Open(4, name, OpenMode::kInput);
  const int64_t length = files.Length(4);
  files.Close(4);
  return length;
}

void ReturnToMainMenu(Pikolan& p) {
  DeleteDirectoryCopy(p);
  p.pc.files().CloseAll();
  p.pc.SwitchTo(kCompanion);
}

void EndPikolan(Pikolan& p) {
  DeleteDirectoryCopy(p);
  p.pc.files().CloseAll();
  p.ui.SetColour(7, 0);
  p.pc.screen().SetMode(0);
  p.pc.screen().Clear();
  p.pc.End(0);
}

int RunPikolan(VirtualPC& pc) {
  Pikolan p(pc);
  return RunPikolan(p);
}

int RunPikolan(Pikolan& p) {
  p.PortName = "COM1";
  const std::string date = p.pc.clock().Date();
  // A date ending in 1994 gives ":1994". The size test keeps a shorter date whole, where size() -
  // 4 would wrap round and substr would throw.
  p.YearSuffix = ":" + (date.size() >= 4 ? date.substr(date.size() - 4) : date);
  StartScreens(p);
  for (;;) {
    try {
      // SlowDumpingMode never returns, so the menu below runs only for other values of CopyMode.
      if (p.CopyMode == 'S') SlowDumpingMode(p);
      FastCopyMenu(p);
    } catch (const DosError& e) {
      // The error handler: every run-time error of the program comes here.
      for (int ch = 2; ch <= 4; ++ch) {
        // Each channel has its own try, so one failing Close does not keep the others open.
        try {
          p.pc.files().Close(ch);
        } catch (const DosError&) {
        }
      }
      p.ui.SetColour(7, 0);
      p.ui.ShowMessage(1, 0, 3, PikolanErrorText(e.code()), std::string_view(), 10, 10);
    }
  }
}

}  // namespace transfer
