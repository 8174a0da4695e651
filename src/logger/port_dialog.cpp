/*
 * Asks for the serial port in a loop that only a valid key leaves, and shows the current choice in
 * a separate step. The dialog changes the caller's string and does not redraw the port line, so
 * the caller calls ShowSerialPort afterwards.
 */
#include "logger/port_dialog.h"

namespace logger {

void SelectSerialPort(session::Session& s, std::string& port, PortDialogForm form) {
  auto& ui = s.ui;
  if (form == PortDialogForm::kKorvel) ui.ClearRows(20, 23);
  if (form == PortDialogForm::kSlowDump) ui.ClearRows(20, 22);
  for (;;) {
    ui.SetColour(15, 0);
    ui.PrintCentred(std::string_view("Select port COM(1), COM(2), COM(3) or COM(4) (default is 1)"), 21);
    if (form != PortDialogForm::kMenuItem) {
      ui.SetColour(7, 0);
      ui.PrintCentred(std::string_view("press corresponding key"), 22);
    }
    const std::string key = ui.ReadKey();
    if (key == "1" || key == "\r") {
      port = "COM1";
    } else if (key == "2" || key == "3" || key == "4") {
      // The key is its own digit here, so "3" gives "COM3".
      port = "COM" + key;
    } else {
      s.pc.Tone(100, 1);
      // Writes the prompt again before the next key is read.
      continue;
    }
    break;
  }
  ui.SetColour(7, 0);
  ui.ClearRows(20, 22);
}

void ShowSerialPort(session::Session& s, const std::string& port) {
  s.ui.SetColour(0, 7);
  s.ui.PrintCentred("  Serial Port " + port + "  ", 19);
  s.ui.SetColour(7, 0);
}

}  // namespace logger
