#pragma once
// The devices the virtual PC offers under their DOS names, and the mapping of
// the PC's ports onto the host.
//
//   "SCRN:"        the PC's own text screen (ScreenChannel)
//   "LPT1", "LPT2" printer ports: a host file, device or command
//                  (platform/printer.h; docs/printer.md)
//   "COM1".."COM4" serial ports: host serial devices (platform/serial.h)
//
// A port's setting comes from the environment variable KORVEL_<PORT>
// (KORVEL_LPT1, KORVEL_COM2, ...) when it is set and not blank, else from the
// port's entry in the ports file KORVEL-PORTS.INI in the current directory,
// else from the same file in the user's settings directory
// ($XDG_CONFIG_HOME/korvel, or ~/.config/korvel).  Both programs read the
// same mapping.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "platform/screen.h"

namespace platform {

inline constexpr std::string_view kPortsFileName = "KORVEL-PORTS.INI";

struct PortSetting {
  std::string text;    // the value, blanks around it removed
  std::string source;  // where it was found, for messages ("KORVEL_LPT1",
                       // "/home/ann/survey/KORVEL-PORTS.INI line 3")
  // False for the ports file of the current directory: a folder that came
  // with survey files may hold anything, so settings that run programs are
  // not taken from there.
  bool user_owned = true;
};

// The entry for `port` in the text of a ports file, or nullopt.  One entry a
// line, "PORT = VALUE"; port names are matched without regard to letter
// case; blanks around the name and the value are dropped; empty lines, lines
// starting with ";" or "#" and "[section]" lines are passed over; an entry
// with an empty value counts as none; the first entry for a port wins.
// line_number (when given) gets the 1-based line of the entry.
std::optional<std::string> PortEntry(std::string_view file_text, std::string_view port,
                                     int* line_number = nullptr);

// The setting of the port ("LPT1", "COM3"; letter case ignored), looked up as
// described above; nullopt when nothing names it.
std::optional<PortSetting> FindPortSetting(std::string_view port);

// "SCRN:": bytes go to the active text page at its cursor in the current
// colours.  CR LF (also CR or LF alone) ends a line.  Rows 1-24 form the
// window that scrolls; row 25, the PC's status row, is left alone, so a
// message the program writes there stays and no listed line is scrolled
// behind it.  In a graphics mode the screen's own line ends are used.
class ScreenChannel : public Channel {
 public:
  explicit ScreenChannel(Screen& screen) : screen_(screen) {}
  void Write(std::string_view bytes) override;
  int ReadByte() override { return -1; }
  void Unread(uint8_t) override {}
  bool AtEnd() override { return true; }
  int64_t Length() override { return 0; }
  void Close() override {}

  static constexpr int kWindowBottom = 24;

 private:
  void PutByte(char ch);
  void LineEnd();
  void ScrollWindow();

  Screen& screen_;
  bool after_cr_ = false;
};

// The device provider a VirtualPC installs in its Files.
class PcDevices : public DeviceProvider {
 public:
  // Devices that keep the program waiting tell the PC's clock how long.
  PcDevices(Screen& screen, Clock& clock) : screen_(screen), clock_(clock) {}

  std::unique_ptr<Channel> OpenSerial(int port, std::string_view settings) override;
  // Throws DosError when the port's setting cannot be used or its file,
  // device or command cannot be opened (platform/printer.h).
  std::unique_ptr<Channel> OpenPrinter(int port) override;
  std::unique_ptr<Channel> OpenScreen() override;

  // How long a printer may keep the program waiting.
  void set_printer_timeouts(const PrinterTimeouts& t) { printer_timeouts_ = t; }
  // Who looks on while a printer keeps the program waiting (the PC: it says
  // so on the screen and lets Esc give up).
  void set_wait_watch(WaitWatch* watch) { watch_ = watch; }

 private:
  Screen& screen_;
  Clock& clock_;
  PrinterTimeouts printer_timeouts_;
  WaitWatch* watch_ = nullptr;
};

}  // namespace platform
