/*
 * Loads a file from the PC into the logger, which sets the pace: it sends an empty field for each
 * line it wants. LoadPolycorderFromPc loops over the prompt, the check of the file and the
 * transfer, and comes back to the prompt after success, Esc or an error; Esc at the prompt leaves.
 * Transfer returns with the file and the port still open, and its caller closes both on each path.
 * The screen is built on page 3, which stays the active page for the prompts and notes.
 */
#include <string>

#include "logger/link.h"
#include "logger/port_dialog.h"
#include "logger/screens.h"
#include "platform/keyboard.h"

namespace logger {
namespace {

// Apart from kLinkChannel, as the file and the port are open at the same time.
constexpr int kFileChannel = 2;
constexpr std::string_view kDefaultFile = "RX170.720";

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    // Changes a to z only, whatever the locale; other bytes stay as they are.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

void WriteAt(session::Session& s, int row, int col, std::string_view text) {
  s.pc.screen().Locate(row, col);
  s.pc.screen().Print(text);
}

// A one-line note on row 24 that stays while the prompt comes back.
void Note(session::Session& s, const std::string& text) {
  s.ui.SetColour(7, 0);
  s.ui.ClearRows(24, 24);
  // Cut to 76 characters, so that a long file name cannot run over the row.
  s.ui.PrintCentred(std::string_view(text).substr(0, 76), 24);
}

void DrawScreen(session::Session& s) {
  auto& ui = s.ui;
  auto& screen = s.pc.screen();
  // Drawn on page 3 while page 0 stays visible, then page 3 is shown.
  screen.SetVisiblePage(0);
  screen.SetActivePage(3);
  ui.SetColour(7, 0);
  screen.Clear();
  ui.DrawScreenFrame(8, 19, 0, 0, 0, 0);
  ui.SetColour(15, 0);
  ui.PrintCentred(std::string_view("****  KORVEL   Load Polycorder 720 from PC  ****"), 2);
  ui.SetColour(7, 0);
  ui.PrintCentred(std::string_view("Set Polycorder (Mode 5-2) to"), 4);
  ui.PrintCentred(std::string_view("Baud Rate 9600, Data Bits 8, Parity N and Mating Call CR"), 5);
  ui.SetColour(4, 0);
  ui.PrintCentred(
      std::string_view("(To enter <CR> in Polycorder (ASCII number 13), use keys: CTL 0 1 3)"), 6);
  ui.PrintCentred(std::string_view("(<CR> is represented on Polycorder display as a left arrow)"), 7);
  ui.SetColour(7, 0);
  WriteAt(s, 9, 4, "Files to copy :");
  WriteAt(s, 10, 14, "FORMR17.720  - Format files");
  WriteAt(s, 11, 14, "RX170.720    - Program RX170 for Polycorder 720");
  ui.PrintCentred(std::string_view("Load format files only when the Polycorder is reset."), 14);
  ui.PrintCentred(std::string_view("If the Polycorder contains the program for any of the Ostrand"), 15);
  ui.PrintCentred(std::string_view("conductivity meters (RX110, RX140, RX160, or RX190) it has to be "), 16);
  ui.PrintCentred(std::string_view("reset using supplied RESET module.                           "), 17);
  screen.SetVisiblePage(3);
}

// The length of the file on disk; 0 when there is none.  Only an existing
// disk file is looked at: a name that is no file (a device such as LPT1 or
// COM2, a file that is not there) is never opened, so nothing is created,
// sent or printed by asking.
int64_t FileLength(session::Session& s, const std::string& name) {
  auto& files = s.pc.files();
  // 0 stands for a missing file and for an empty one; the caller asks Exists again to tell them
  // apart.
  if (!files.Exists(name)) return 0;
  files.Close(kFileChannel);
  files.Open(kFileChannel, name, platform::OpenMode::kInput);
  const int64_t length = files.Length(kFileChannel);
  files.Close(kFileChannel);
  return length;
}

// How a transfer ended without an error: the "#" line was sent, Esc was pressed, or the file ran
// out before a "#" line. Disk and line errors come as DosError instead.
enum class Outcome { kSent, kStopped, kNoEndMark };

// Sends the file line by line, one line for each empty field the logger
// sends, until the line "#".
Outcome Transfer(session::Session& s, Link& link, const std::string& name, const std::string& port) {
  auto& ui = s.ui;
  auto& files = s.pc.files();
  ui.SetColour(7, 0);
  ui.ClearRows(24, 24);
  files.Close(kFileChannel);
  // The file is opened before the port, so a file that cannot be opened ends the attempt before
  // the port is touched.
  files.Open(kFileChannel, name, platform::OpenMode::kInput);
  ui.PrintCentred(std::string_view("Set POLYCORDER MODE to 3-2"), 22);
  ui.PrintCentred(std::string_view("then numbers of transmitted lines should appear below"), 23);
  int requests = 0;
  const std::string count_text = CountText(name);
  link.Open(port);
  std::string line;
  for (;;) {
    std::string field;
    // No time limit is given, so kTimedOut cannot come back and Esc is the one result to check
    // for.
    if (link.ReceiveField(field) == WaitResult::kStopped) return Outcome::kStopped;
    ++requests;
    // The fixed part of row 24 is written once, with the first field to arrive, empty or not. The
    // bright colour set after it stays on for the counter.
    if (requests == 1) {
      WriteAt(s, 24, 24, "transmitting line :");
      WriteAt(s, 24, 50, count_text);
      ui.SetColour(15, 0);
    }
    if (!field.empty()) continue;  // only an empty field asks for a line
    // Looked at before each read, so a file without a "#" line ends here instead of being read
    // past its end.
    if (files.Eof(kFileChannel)) return Outcome::kNoEndMark;
    files.ReadLine(kFileChannel, line);
    std::string counter = std::to_string(requests);
    // Right-aligned in four columns, so 7 becomes three blanks and "7", and the digits stay in
    // place as the number grows.
    if (counter.size() < 4) counter.insert(0, 4 - counter.size(), ' ');
    WriteAt(s, 24, 44, counter);
    link.SendLine(line);
    // Tested after sending, so the logger receives the "#" as well. The line has to be exactly
    // "#"; with a blank after it, the transfer goes on.
    if (line == "#") return Outcome::kSent;
  }
}

}  // namespace

std::string CountText(std::string_view file_name) {
  // Compared in capitals, so the name counts however it was typed; a name with a drive or path
  // before it matches none of these.
  const std::string up = Upper(file_name);
  if (up == "RX170.720" || up == "RX170D.720") return "of 2257";
  if (up == "FORMDL.720") return "of 42";
  // Seven blanks, as wide as "of 2257".
  return std::string(7, ' ');
}

void ShowLinkError(session::Session& s, const platform::DosError& e, int source_page,
                   int work_page) {
  std::string detail = e.what();
  // Long platform texts are cut to 66 characters; with no text at all the window has one line
  // instead of two.
  if (detail.size() > 66) detail.resize(66);
  s.pc.Tone(100, 2);
  s.ui.ShowMessage(detail.empty() ? 1 : 2, source_page, work_page, LinkErrorText(e.code()),
                   std::string_view(detail), 5, 13);
}

void LoadPolycorderFromPc(session::Session& s) {
  auto& ui = s.ui;
  auto& files = s.pc.files();
  // The choice lasts for this visit to the screen; each new call starts with COM1 again.
  std::string port = "COM1";
  DrawScreen(s);
  for (;;) {
    ui.ClearRows(20, 23);
    ShowSerialPort(s, port);
    ui.SetColour(7, 0);
    ui.PrintCentred(std::string_view("(Press <F1> to change serial port)"), 23);
    ui.SetColour(15, 0);
    ui.PrintCentred(std::string_view("Enter file (default is RX170.720, <Esc> exit): "), 21);
    std::string name;
    int exit_key = 0;
    // Exit keys other than F1 are ignored, and the line is edited anew.
    for (;;) {
      name = ui.EditLine(16, 7, 0, exit_key);
      if (exit_key == 0 || exit_key == platform::kScanF1) break;
    }
    if (exit_key == platform::kScanF1) {
      SelectSerialPort(s, port, PortDialogForm::kKorvel);
      // Back to the top of the loop, which clears the dialog's rows and shows the new port.
      continue;
    }
    if (name == "\x1b") {
      ui.SetColour(7, 0);
      return;
    }
    if (name.empty()) name = std::string(kDefaultFile);

    try {
      // Checked before the link exists, so a wrong name is reported without opening the port.
      if (FileLength(s, name) == 0) {
        s.pc.Tone(100, 2);
        ui.ShowMessage(1, 3, 2, "File " + name + " is not present on the disk,", std::string_view(), 8,
                       15);
        // Inside the try, so a delete that fails is shown like other disk errors. A missing file
        // does not pass Exists.
        if (files.Exists(name)) files.Delete(name);  // an empty file
        continue;
      }
    } catch (const platform::DosError& e) {
      ShowLinkError(s, e, 3, 2);
      continue;
    }

    // Needs no starting value: the code after the block is reached only when Transfer has
    // returned, as the catch goes back to the prompt.
    Outcome outcome;
    {
      // Lives for one attempt; its destructor closes the port if an exception other than DosError
      // leaves the block.
      Link link(s);
      try {
        outcome = Transfer(s, link, name, port);
        files.Close(kFileChannel);
        link.Close();
      } catch (const platform::DosError& e) {
        // Disk and line errors end the transfer: file and port are closed,
        // the error is shown and the prompt comes back.
        files.Close(kFileChannel);
        link.Close();
        ui.SetColour(7, 0);
        ShowLinkError(s, e, 3, 2);
        continue;
      }
    }
    if (outcome == Outcome::kStopped) {
      Note(s, "Transfer of " + name + " stopped with <Esc>, port closed");
      continue;
    }
    if (outcome == Outcome::kNoEndMark) {
      Note(s, "File " + name + " has no end mark \"#\", transfer stopped at its end");
      continue;
    }
    s.pc.Play("L16T200CEGCEGCEGCEGC");
    ui.ClearRows(21, 24);
    WriteAt(s, 22, 7, "File " + name + " is transferred to Polycorder, any key to continue...");
    ui.WaitAnyKey();
    ui.ClearRows(22, 22);
  }
}

}  // namespace logger
