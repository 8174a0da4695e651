#pragma once
// The printer ports LPT1 and LPT2 on the host (docs/printer.md).
//
// A port's setting (platform/devices.h tells where it is looked up) is one of
//
//   file:PATH               append to the file (created when missing)
//   device:PATH             write to a device that exists (/dev/usb/lp0,
//                           /dev/lp0, a FIFO)
//   command:PROGRAM ARGS    start the program and give it the bytes on its
//                           standard input (lpr, lp -d office, ...)
//   PATH                    (no prefix) the same as file:PATH
//
// Without a setting the port appends to LPT1.PRN or LPT2.PRN in the current
// directory, so nothing sent to the printer is lost.
//
// The command is run without a shell: its words are split as described at
// SplitCommandLine and nothing in them is expanded; its standard output and
// error go to /dev/null.  A command is taken only from the environment
// variable or the user's own ports file (not from a ports file in the current
// directory).
//
// Failures are thrown as DosError:
//   24 device timeout  a device or command takes nothing for the write
//                      timeout, a command does not end within the finish
//                      timeout after its input is closed, a device that is
//                      not there or not connected (ENOENT, ENXIO, ENODEV),
//                      the user gave up waiting (Esc)
//   25 device fault    the device reports an error (EIO: off line, printer
//                      error), a command cannot be started, stops reading
//                      (broken pipe), ends with a non-zero status or by a
//                      signal
//   27 out of paper    the device reports ENOSPC (the Linux lp and usblp
//                      drivers' "out of paper")
//   57 device I/O      any other error of a device or command
//   68 unavailable     a setting that is not understood, or a command in the
//                      current directory's ports file
//   file: destinations fail as files do (70 write-protected, 61 disk full,
//   76 path not found, ...).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"

namespace platform {

struct PrinterTarget {
  enum class Kind { kFile, kDevice, kCommand };
  Kind kind = Kind::kFile;
  std::string path;               // file or device
  std::vector<std::string> argv;  // command: program and arguments
  bool operator==(const PrinterTarget&) const = default;
};

struct PrinterTimeouts {
  double write_seconds = 30;   // a device or command that takes no bytes
  double finish_seconds = 30;  // a command that does not end after its input
};

// Words of a command line: blanks and tabs separate them; '...' keeps what
// it holds as it stands; "..." too, except that a backslash in it takes the
// next " or \ as it stands; outside quotes a backslash takes the next
// character as it stands.  nullopt for an unclosed quote or a backslash at
// the end.
std::optional<std::vector<std::string>> SplitCommandLine(std::string_view line);

// The target a setting names; nullopt when it is empty, has an unknown
// "word:" prefix, names no path or no program, or its command line does not
// split.  A leading "~/" of a path is the user's home directory.
std::optional<PrinterTarget> ParsePrinterSetting(std::string_view text);

// The default target of a port: the file LPTn.PRN in the current directory.
PrinterTarget DefaultPrinterTarget(int port);

// The target of LPT1 (port 1) or LPT2 (port 2) as configured; DosError 68 for
// a setting that cannot be used.
PrinterTarget ConfiguredPrinterTarget(int port);

// Opens the target for writing (a command is started).  Throws DosError.
// The time the channel keeps the program waiting is told to the clock, and
// the watch (when given) looks on while it waits: giving up there ends the
// wait at once with 24.  A command runs in a process group of its own; when
// it is given up or does not end in time the whole group is killed, so no
// child of a shell lives on.
std::unique_ptr<Channel> OpenPrinterTarget(const PrinterTarget& target,
                                           const PrinterTimeouts& timeouts = {},
                                           Clock* clock = nullptr, WaitWatch* watch = nullptr);

// The DOS number for a host errno value met on a printer device or command.
int PrinterErrorCode(int err);

}  // namespace platform
