#pragma once
// SelectSerialPort: the port dialog both programs use.
#include <string>

#include "session/session.h"

namespace logger {

enum class PortDialogForm {
  kKorvel,    // KORVEL's loading screen: rows 20-23 blanked first
  kSlowDump,  // PIKOLAN's slow dumping mode: rows 20-22 blanked first
  kMenuItem,  // PIKOLAN's menu item "Serial port": nothing blanked, one line
};

// Asks for COM1..COM4 ("1" or Enter: COM1) until a valid key comes; any
// other key sounds a 100 Hz tone for one tick and asks again.  Keys are read
// with the session's ReadKey, so in KORVEL an extended key is two wrong keys
// (its 0, then its scan code) and in PIKOLAN one.  Stores the name in
// `port` and blanks rows 20-22; nothing is opened.
void SelectSerialPort(session::Session& s, std::string& port, PortDialogForm form);

// "  Serial Port COM1  " centred on row 19 in reverse video.
void ShowSerialPort(session::Session& s, const std::string& port);

}  // namespace logger
