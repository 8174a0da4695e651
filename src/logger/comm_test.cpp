#include "logger/link.h"
#include "logger/screens.h"

namespace logger {
namespace {

enum class End { kBackToStart, kStopped };

void WriteAt(session::Session& s, int row, int col, std::string_view text) {
  s.pc.screen().Locate(row, col);
  s.pc.screen().Print(text);
}

// Logger to PC: each field arrives on row 16 until "Z" or "z".
End LoggerToPc(session::Session& s, Link& link) {
  auto& ui = s.ui;
  ui.SetColour(15, 0);
  ui.PrintCentred(std::string_view("What you type on the Polycorder,"), 12);
  ui.PrintCentred(std::string_view("should appear after <ENTER> on the computer display"), 13);
  ui.SetColour(7, 0);
  for (int row = 15; row <= 17; ++row) WriteAt(s, row, 1, std::string(78, ' '));
  WriteAt(s, 15, 1, "  Type any string on Polycorder, end by <ENTER> (exit by Z) :");
  WriteAt(s, 16, 1, "  ----> ");
  for (;;) {
    std::string field;
    WaitResult got;
    try {
      got = link.ReceiveField(field);
    } catch (const platform::DosError&) {
      // A receive error is not reported: the next field is awaited.
      continue;
    }
    if (got == WaitResult::kStopped) return End::kStopped;
    ui.SetColour(7, 0);
    WriteAt(s, 16, 9, std::string(71, ' '));
    ui.SetColour(15, 0);
    // Whatever came is shown as characters, within the row.
    WriteAt(s, 16, 9, std::string_view(field).substr(0, 71));
    if (field == "Z" || field == "z") return End::kBackToStart;
  }
}

// PC to logger: each line typed is sent until one is "Z" (upper-cased).
End PcToLogger(session::Session& s, Link& link) {
  auto& ui = s.ui;
  ui.SetColour(15, 0);
  ui.PrintCentred(std::string_view("What you type on the computer,"), 12);
  ui.PrintCentred(std::string_view("should appear after <ENTER> on the Polycorder display"), 13);
  for (;;) {
    ui.SetColour(7, 0);
    WriteAt(s, 15, 1, std::string(80, ' '));
    WriteAt(s, 16, 1, std::string(80, ' '));
    WriteAt(s, 15, 1, "  Type any string on computer, end by <ENTER> (exit by Z) :");
    ui.SetColour(15, 0);
    const std::string line = s.pc.InputLine("");
    // A send that fails is sent again until it goes through; between tries
    // the program waits a little and Esc gives up.
    for (;;) {
      try {
        link.SendLine(line);
        break;
      } catch (const platform::DosError&) {
        if (s.pc.PollEsc()) return End::kStopped;
        s.pc.files().WaitInput(kLinkChannel, Link::kSliceSeconds);
      }
    }
    std::string upper = line;
    for (char& c : upper) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (upper == "Z") return End::kBackToStart;
  }
}

void DrawStart(session::Session& s) {
  auto& ui = s.ui;
  ui.SetColour(7, 0);
  s.pc.screen().Clear();
  ui.SetColour(15, 0);
  ui.PrintCentred(std::string_view("------  C O M T E S T  ------"), 1);
  ui.SetColour(7, 0);
  ui.PrintCentred(std::string_view("Program to test cable and communication with Polycorder 720"), 2);
  ui.PrintCentred(std::string_view("Polycorder communication parameters (mode 5-2) :"), 4);
  ui.PrintCentred(
      std::string_view("Baud Rate 9600, Data Bits 8, Parity N and Mating Call <CR> (type CTL 0 1 3)"),
      5);
  ui.PrintCentred(std::string_view("Set Polycorder to terminal mode (mode 7-3)"), 7);
}

}  // namespace

void CommunicationTest(session::Session& s) {
  auto& ui = s.ui;
  bool stopped = false;
  for (;;) {
    DrawStart(s);
    Link link(s);
    try {
      link.Open("COM1");
    } catch (const platform::DosError& e) {
      ShowLinkError(s, e, s.pc.screen().active_page(), 2);
      ui.SetColour(7, 0);
      return;
    }
    ui.SetColour(7, 0);
    ui.PrintCentred(
        std::string_view("Communication   (P)olycorder to computer or (C)omputer to Polycorder"), 9);
    ui.PrintCentred(std::string_view("(<Esc> to end program) :"), 10);
    if (stopped) {
      // Esc while the logger was awaited ended the last exchange.
      ui.PrintCentred(std::string_view("Stopped with <Esc> while waiting for the Polycorder"), 12);
      stopped = false;
    }
    const std::string key = ui.ReadKey();
    if (key == "\x1b") {
      ui.SetColour(7, 0);
      s.pc.screen().Clear();
      try {
        link.SendLine("  TURN ME OFF           Please !");
      } catch (const platform::DosError&) {
        // The logger may be gone already; the test ends all the same.
      }
      link.Close();
      s.pc.Tone(100, 3);
      s.pc.Tone(200, 1);
      return;
    }
    const End end = key == "P" || key == "p" ? LoggerToPc(s, link) : PcToLogger(s, link);
    link.Close();
    stopped = end == End::kStopped;
  }
}

}  // namespace logger
