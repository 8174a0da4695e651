// The slow dumping mode: one logger file at a time from the logger's own
// send mode (2-2), asked for line by line with "A" and stored as it comes.
#include <string>
#include <vector>

#include "logger/link.h"
#include "logger/port_dialog.h"
#include "platform/errors.h"
#include "platform/keyboard.h"
#include "transfer/pikolan.h"
#include "transfer/pikolan_state.h"
#include "ui/numtext.h"

namespace transfer {
namespace {

using logger::WaitResult;
using platform::DosError;

constexpr int kFile = 2;
// A line longer than this without its CR is stored in pieces of this size,
// so that noise on the line cannot grow one without bound.
constexpr size_t kMaxLine = 4096;

void WriteAt(Pikolan& p, int row, int col, std::string_view text) {
  p.pc.screen().Locate(row, col);
  p.pc.screen().Print(text);
}

std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// Receives one whole line as the logger sent it (commas and blanks kept),
// up to its CR; an LF that follows a CR is dropped.  false when Esc stopped
// the wait.
bool ReceiveLine(logger::Link& link, std::string& line, bool& after_cr) {
  line.clear();
  for (;;) {
    if (link.WaitForCount(1, logger::kNoLimit) == WaitResult::kStopped) return false;
    const std::string b = link.TakeWaiting(1);
    if (b.empty()) continue;
    const char c = b[0];
    if (after_cr) {
      after_cr = false;
      if (c == '\n') continue;
    }
    if (c == '\r') {
      after_cr = true;
      return true;
    }
    line.push_back(c);
    if (line.size() >= kMaxLine) return true;
  }
}

struct SlowState {
  int cycle = 0;
  std::string last_part, previous_part;
  std::vector<std::string> transmitted{""};
};

void DrawScreen(Pikolan& p) {
  auto& ui = p.ui;
  DrawCopyPage(p);
  ui.SetColour(7, 0);
  ui.PrintCentred(std::string_view("Polycorder setting (mode 5-2) :"), 4);
  ui.PrintCentred(std::string_view(" Baud Rate 9600, Data Bits 8, Parity N, and Mating Call <CR>."), 5);
  ui.PrintCentred(std::string_view("(to set <CR> in Polycorder enter sequence <CTL> <0> <1> <3>)"), 6);
  ui.PrintCentred(std::string_view("( <CR> is represented on Polycorder display as a left arrow)"), 7);
  logger::ShowSerialPort(p, p.PortName);
}

// Stores one file: "A" for each line, until the line "&" has been written.
// false when Esc stopped it (nothing is stored then).
bool Transfer(Pikolan& p, const std::string& name) {
  auto& files = p.pc.files();
  auto& screen = p.pc.screen();
  logger::Link link(p);
  link.Open(p.PortName);
  files.Close(kFile);
  // The file takes its name only after its "&"; a transfer given up leaves
  // nothing behind.
  files.Open(kFile, name, platform::OpenMode::kReplace);
  AbandonUnlessDone dropper{files, kFile};
  bool after_cr = false;
  std::string line;
  for (int number = 1;; ++number) {
    link.SendText("A");
    if (!ReceiveLine(link, line, after_cr)) return false;
    std::string shown = ui::NumPrint(int32_t{number});
    shown += ui::ZonePadding(static_cast<int>(shown.size()) + 1);
    screen.PrintLine(shown + line);
    if (number == 1) line += p.YearSuffix;
    files.PrintLine(kFile, line);
    // Lines 1 to 3 are asked for whatever they hold.
    if (number > 3 && line == "&") break;
  }
  files.Close(kFile);
  dropper.done = true;
  link.Close();
  return true;
}

}  // namespace

void SlowDumpingMode(Pikolan& p) {
  auto& ui = p.ui;
  SlowState st;
  for (;;) {
    DrawScreen(p);
    ++st.cycle;
    for (;;) {  // the prompt
      ui.SetColour(7, 0);
      ui.ClearRows(20, 22);
      if (st.cycle >= 2) {
        ui.SetColour(5, 0);
        WriteAt(p, 20, 25, "Formerly entered file : " + p.LastStoredName);
        ui.SetColour(7, 0);
        WriteAt(p, 9, 26, "List of transmitted files :");
        for (size_t i = 0; i < st.transmitted.size() && i < 9; ++i) {
          WriteAt(p, 10 + static_cast<int>(i), 4, st.transmitted[i]);
        }
      }
      ui.SetColour(0, 7);
      ui.PrintCentred(std::string_view("  <Esc> exit to Main Menu, <E><CR> end program, <F1> change Serial Port  "), 24);
      std::string default_name;
      if (st.cycle >= 2 && st.last_part != st.previous_part && !p.LastStoredName.empty()) {
        default_name = p.LastStoredName;
        default_name[0] = default_name[0] == 'H' ? 'D' : 'H';
      }
      const std::string prompt_end =
          default_name.empty() ? "(<Esc> to exit) :" : "(default is " + default_name + ") :";
      ui.SetColour(4, 0);
      ui.PrintCentred(std::string_view(" Header file names must start with H, Data file names start with D "), 22);
      ui.SetColour(7, 0);
      WriteAt(p, 21, 16, "Enter file name to store data " + prompt_end);
      int exit_key = 0;
      std::string answer;
      for (;;) {
        answer = ui.EditLine(13, 7, 0, exit_key);
        if (exit_key == 0 || exit_key == platform::kScanF1) break;
      }
      if (exit_key == platform::kScanF1) {
        logger::SelectSerialPort(p, p.PortName, logger::PortDialogForm::kSlowDump);
        st = SlowState{};
        break;  // the mode starts anew
      }
      if (answer == "\x1B") ReturnToMainMenu(p);
      answer = Upper(answer);
      if (answer == "E") EndPikolan(p);
      if (answer.empty()) {
        if (default_name.empty()) ReturnToMainMenu(p);
        answer = default_name;
      }
      if (answer[0] != 'H' && answer[0] != 'D') {
        p.pc.Tone(200, 2);
        ui.SetColour(15, 0);
        ui.ClearRows(22, 22);
        WriteAt(p, 22, 5, "The file name has to start with H or D, press any key to continue...");
        ui.WaitAnyKey();
        continue;
      }
      if (DiskFileLength(p, answer) > 5) {
        p.pc.Tone(100, 3);
        ui.SetColour(15, 0);
        ui.ClearRows(22, 22);
        WriteAt(p, 22, 5, " File " + answer + " already exist  (O)verwrite or (C)hange   (default is O) :");
        if (p.pc.WaitKey().upper() == 'C') continue;
      }
      // The transfer.
      st.previous_part = st.last_part;
      st.last_part = answer.substr(1);
      p.LastStoredName = answer;
      if (st.transmitted.back().size() + answer.size() + 1 > 74) st.transmitted.emplace_back();
      st.transmitted.back() += answer + " ";
      ui.SetColour(7, 0);
      ui.ClearRows(20, 22);
      WriteAt(p, 20, 6, "Set POLYCORDER MODE to 2-2 (unless already done),");
      WriteAt(p, 21, 6, "select file (use arrow key or type) and press Polycorder <ENTER>,");
      ui.SetColour(15, 0);
      WriteAt(p, 22, 6, "wait ");
      ui.SetColour(7, 0);
      p.pc.screen().Print("until Polycorder display will be changed, then press any key in PC");
      ui.SetColour(0, 7);
      WriteAt(p, 24, 4, "  After above is done, the lines of transmitted file should be displayed  ");
      ui.SetColour(7, 0);
      ui.WaitAnyKey();
      p.pc.screen().Clear();
      if (!Transfer(p, answer)) {
        ui.ShowMessage(1, 0, 3, "Transfer stopped with <Esc>: " + answer + " was not stored", std::string_view(),
                       10, 10);
        break;
      }
      p.pc.Tone(70, 2);
      p.pc.Tone(80, 5);
      p.pc.Tone(50, 7);
      break;  // the next cycle starts with the screen
    }
  }
}

}  // namespace transfer
