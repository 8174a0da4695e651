#include "shell/load_dialog.h"

#include <new>

#include "platform/errors.h"
#include "ui/error_texts.h"
#include "shell/list_windows.h"
#include "store/data_file.h"

namespace shell {
namespace {

constexpr int kDataChannel = 2;

// Where the dialog goes next: the file step (A), the key bar and directory
// row (B), the file-name prompt (C), or back to the main menu.
enum class Step { kFile, kFileBar, kFileName, kExit };

void WriteAt(platform::Screen& screen, int row, int col, std::string_view text) {
  screen.Locate(row, col);
  screen.Print(text);
}

bool Is(const std::string& key, char c) { return key.size() == 1 && key[0] == c; }

std::string Upper(std::string key) {
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

void ShowPage(korvel::Korvel& k, int page) {
  k.pc.screen().SetActivePage(page);
  k.pc.screen().SetVisiblePage(page);
}

// Row 4: the counts; from row 9: the lines with component, mode and
// orientation.
void DrawStoreSummary(korvel::Korvel& k) {
  auto& screen = k.pc.screen();
  const auto& s = *k.store;
  k.ui.ClearRows(4, 4);
  k.ui.PrintCentred("Entered" + ui::NumText(int32_t{s.LineCount}) + " profile lines containing" +
                        ui::NumText(int32_t{s.DataPointCount()}) + " data points and" +
                        ui::NumText(int32_t{s.CommentCount}) + " comments.",
                    4);
  k.ui.SetColour(7, 0);
  int row = 9;
  int width = 3;
  screen.Locate(row, 3);
  for (int L = 1; L <= s.LineCount; ++L) {
    const store::ProfileLine& line = s.Line[L];
    const int len = static_cast<int>(line.LineName.size());
    width += len + 10;
    if (width >= 79) {
      ++row;
      width = len + 10;
      // The list ends above the separator on row 19, so that the frame and
      // the prompts below stay whole; the count on row 4 covers the rest.
      if (row > 18) break;
      screen.Locate(row, 3);
    }
    std::string entry = "  " + line.LineName + "(";
    entry += line.LineComponent;
    entry += '/';
    entry += line.LineMode;
    entry += '/';
    entry += line.LineOrient;
    entry += ')';
    screen.Print(entry);
  }
}

void SetUpScreen(korvel::Korvel& k) {
  auto& screen = k.pc.screen();
  auto& ui = k.ui;
  // Drawn on page 1 while the main menu stays visible on page 0.
  screen.SetActivePage(1);
  ui.SetColour(7, 0);
  screen.Clear();
  ui.DrawScreenFrame(6, 19, 0, 23, 0, 0);
  ui.SetColour(15, 0);
  ui.PrintCentred(std::string_view("*****   KORVEL   Enter Data Files Menu   *****"), 2);
  ui.ShowPromptHint(24, 1);
  ui.SetColour(7, 0);
  ui.PrintCentred(std::string_view("Entered profile lines (with Component/Mode/Orientation)"), 7);
}

// A: the plain dialog on page 1 with the store summary.
Step FileStep(korvel::Korvel& k, LoadDialog& d) {
  d.WorkPage = 1;
  d.FileListCount = 0;
  ShowPage(k, 1);
  k.ui.SetColour(7, 0);
  DrawStoreSummary(k);
  return Step::kFileBar;
}

// B: the directory on the separator row and the key bar.
Step FileBar(korvel::Korvel& k) {
  auto& ui = k.ui;
  k.pc.files().Close(kDataChannel);
  ui.SetColour(0, 7);
  ui.ClearRows(24, 24);
  // Row 19 holds 76 characters inside the frame; a long directory is shown
  // by its end.
  ui.PrintCentred("  Current Directory: " + FitPath(k.pc.files().CurrentDirectory(), 53) + "  ",
                  19);
  ui.PrintCentred(std::string_view("<F1> list data files     <Esc> exit"), 24);
  return Step::kFileName;
}

// Asks for one of two answers at (row, 8); Enter takes the default.  False
// on Esc (page 1 is shown again and the dialog goes back to A).
bool AskChoice(korvel::Korvel& k, int row, const std::string& prompt, char first, char second,
               std::string& answer) {
  auto& screen = k.pc.screen();
  WriteAt(screen, row, 8, prompt + answer + "): ");
  std::string chosen;
  for (;;) {
    // One character per key: an extended key gives "\0" (a wrong key) and
    // then its scan code, which is taken as the character it equals (Up,
    // scan code 72, answers "H"), as the program always did.
    const std::string key = Upper(k.ui.ReadKey());
    if (Is(key, platform::kEsc)) {
      k.ui.ShowScreenPage(3, 1);
      k.ui.ClearRows(20, 20);
      return false;
    }
    if (key.empty() || Is(key, platform::kEnter)) {
      chosen = answer;
      break;
    }
    if (Is(key, first) || Is(key, second)) {
      chosen = key;
      break;
    }
    k.pc.Tone(150, 0.5);
  }
  screen.Print(chosen);
  answer = chosen;
  return true;
}

void ShowNotDataFile(korvel::Korvel& k, LoadDialog& d) {
  k.ui.ShowMessage(2, d.WorkPage, 2, "File " + d.DataFileName + " is not in RX170 data file format,",
                   std::string_view("check contens of this file"), 5, 15);
}

void ShowStop(korvel::Korvel& k, LoadDialog& d, const store::ScanResult& r) {
  if (r.stop == store::ScanStop::kFormat) {
    ShowNotDataFile(k, d);
  } else if (r.stop == store::ScanStop::kLineLimit) {
    k.ui.ShowMessage(2, d.WorkPage, 3, std::string_view("Maximum 60 lines,"),
                     std::string_view("enter rest of lines separately"), 10, 15);
  } else {
    k.ui.ShowMessage(2, d.WorkPage, 3, std::string_view("Over 6000 data points"),
                     "Line " + r.stop_line + " won't be created", 10, 15);
  }
}

void ShowNothingLoaded(korvel::Korvel& k, LoadDialog& d, const store::ScanRequest& req,
                       const store::ScanResult& r) {
  const std::string mode(1, req.choice.mode), orient(1, req.choice.orient);
  std::string text1, text2;
  if (req.all) {
    text1 = "Profiles with Mode " + mode + " and Orientation " + orient;
    text2 = "are not present in file " + d.DataFileName;
  } else if (r.name_found) {
    text1 = "Profile line " + req.wanted + " exists,";
    text2 = "but not with Mode " + mode + " and Orientation " + orient;
  } else {
    text1 = "Profile line " + req.wanted;
    text2 = "does not exist in file " + d.DataFileName;
  }
  k.ui.ShowMessage(2, 3, 2, text1, text2, 10, 16);
}

// D: the line step on page 3 over the open file; returns to go back to A.
void LineStep(korvel::Korvel& k, LoadDialog& d) {
  auto& screen = k.pc.screen();
  auto& ui = k.ui;
  auto& files = k.pc.files();
  for (;;) {
    // D
    ui.SetColour(7, 0);
    DrawStoreSummary(k);
    ui.SetColour(0, 7);
    ui.ClearRows(5, 5);
    ui.PrintCentred("Currently opened file: " + d.DataFileName, 5);
    ui.ClearRows(24, 24);
    ui.PrintCentred(std::string_view("<F1> list profile lines      <Esc> exit"), 24);

    // E
    std::string name;
    bool fresh_copy = false;
    for (;;) {
      ui.SetColour(15, 0);
      ui.ClearRows(20, 22);
      WriteAt(screen, 20, 8, "Specify name of survey line   ( <ENTER> for all lines ): ");
      int exit_key = 0;
      name = ui.EditLine(8, 15, 0, exit_key);
      if (exit_key == 0) break;
      if (exit_key == platform::kScanF1) {
        LineListWindow(k, d);
      } else if (exit_key == platform::kScanDel) {
        // A fresh copy of page 1 takes the place of the window.
        ui.ShowScreenPage(3, 1);
        screen.CopyPage(1, 3);
        ShowPage(k, 3);
        fresh_copy = true;
        break;
      }
    }
    if (fresh_copy) continue;  // Del: D again on the fresh copy
    if (Is(name, platform::kEsc)) {
      ui.ShowScreenPage(3, 1);
      ui.ClearRows(20, 20);
      return;
    }

    store::ScanRequest req;
    req.all = name.empty();
    req.wanted = name;
    if (req.all) screen.Print("All");

    ui.SetColour(0, 7);
    ui.ClearRows(24, 24);
    ui.PrintCentred(std::string_view("<Esc> exit"), 24);
    ui.SetColour(15, 0);
    if (!AskChoice(k, 21, "Dipole mode  (V)ertical or (H)orizontal  (default is ", 'V', 'H',
                   k.DefaultMode)) {
      return;
    }
    if (!AskChoice(k, 22, "Orientation of the instrument (1) or (2) (default is ", '1', '2',
                   k.DefaultOrient)) {
      return;
    }
    ui.SetColour(7, 0);
    ui.ClearRows(24, 24);
    req.choice.mode = k.DefaultMode[0];
    req.choice.orient = k.DefaultOrient[0];
    req.choice.mercury_switch = k.MercurySwitch == "Y";

    // The scan runs over the whole file from its header again.
    files.Close(kDataChannel);
    files.Open(kDataChannel, d.DataFileName, platform::OpenMode::kInput);
    files.ReadLine(kDataChannel);
    const store::ScanResult r = store::ScanDataFile(
        *k.store, k.Loader, files, kDataChannel, req, [&k](const std::string& line_name) {
          k.ui.SetColour(4, 0);
          k.ui.ClearRows(20, 20);
          k.ui.PrintCentred("Reading Line " + line_name, 20);
        });
    if (r.stop != store::ScanStop::kEnd) {
      ShowStop(k, d, r);
      files.Close(kDataChannel);
      return;
    }
    k.pc.Tone(60, 1);
    if (r.lines_added == 0) ShowNothingLoaded(k, d, req, r);
  }
}

// C: the file-name prompt.
Step FileNamePrompt(korvel::Korvel& k, LoadDialog& d) {
  auto& screen = k.pc.screen();
  auto& ui = k.ui;
  auto& files = k.pc.files();

  ui.SetColour(7, 0);
  ui.ClearRows(20, 21);
  ui.PrintCentred(std::string_view("Default extension for file name is .R17"), 20);
  ui.PrintCentred(std::string_view("for file names without extension name place . at the end"), 21);
  ui.SetColour(15, 0);
  ui.PrintCentred(std::string_view("Enter name of data file: "), 22);
  const int start = screen.cursor_col();
  int exit_key = 0;
  const std::string typed = ui.EditLine(26, 15, 0, exit_key);

  if (exit_key != 0) {
    const bool paging = d.WorkPage == 3 && d.FileListCount > kFileListPagingAbove;
    if (paging && (exit_key == platform::kScanDown || exit_key == platform::kScanPgDn)) {
      d.FileListTop += kFileListColumns;
      if (d.FileListTop + 74 >= d.FileListCount) {
        d.FileListTop -= kFileListColumns;
        k.pc.Tone(60, 2);
      } else {
        DrawFileListNames(k, d);
      }
      return Step::kFileName;
    }
    if (paging && (exit_key == platform::kScanUp || exit_key == platform::kScanPgUp)) {
      d.FileListTop -= kFileListColumns;
      if (d.FileListTop <= 0) {
        d.FileListTop = 1;
        k.pc.Tone(60, 2);
      } else {
        DrawFileListNames(k, d);
      }
      return Step::kFileName;
    }
    if (exit_key == platform::kScanF1 || exit_key == platform::kScanDel) {
      if (d.WorkPage == 3) {
        ui.ShowScreenPage(3, 1);
        d.WorkPage = 1;
      }
      if (exit_key == platform::kScanDel) return Step::kFileBar;
      DataFileListWindow(k, d);
      return Step::kFileName;
    }
    return Step::kFileBar;
  }
  if (Is(typed, platform::kEsc)) {
    ui.ShowScreenPage(d.WorkPage, 0);
    ui.SetColour(7, 0);
    return Step::kExit;
  }
  if (typed.empty()) return Step::kFileName;

  WriteAt(screen, 22, start, std::string(typed.size() + 1, ' '));
  d.DataFileName = store::ApplyDataFileExtension(typed);
  files.Open(kDataChannel, d.DataFileName, platform::OpenMode::kInput);
  ui.ShowScreenPage(3, 1);
  // Page 3 is gone, so messages from here on are drawn over page 1.
  d.WorkPage = 1;
  std::string header;
  const bool whole = files.ReadLine(kDataChannel, header);
  if (!whole || !store::IsDataFileHeader(header)) {
    ShowNotDataFile(k, d);
    files.Close(kDataChannel);
    d.DataFileName.clear();
    return Step::kFileName;
  }
  screen.CopyPage(1, 3);
  ShowPage(k, 3);
  d.WorkPage = 3;
  LineStep(k, d);
  return Step::kFile;
}

// The error handler of the whole dialog: the text for the number, file 2
// closed, and the dialog goes on at A.
void ShowError(korvel::Korvel& k, LoadDialog& d, int code) {
  k.ui.ShowMessage(1, d.WorkPage, 2, ui::EnterDataFilesErrorText(code), std::string_view(), 5, 10);
  try {
    k.pc.files().Close(kDataChannel);
  } catch (const platform::DosError&) {
    // The channel is free again all the same.
  }
}

}  // namespace

void EnterDataFilesMenu(korvel::Korvel& k) {
  LoadDialog d;
  SetUpScreen(k);
  Step step = Step::kFile;
  while (step != Step::kExit) {
    try {
      switch (step) {
        case Step::kFile: step = FileStep(k, d); break;
        case Step::kFileBar: step = FileBar(k); break;
        case Step::kFileName: step = FileNamePrompt(k, d); break;
        case Step::kExit: break;
      }
    } catch (const platform::DosError& e) {
      ShowError(k, d, e.code());
      step = Step::kFile;
    } catch (const std::bad_alloc&) {
      ShowError(k, d, platform::kErrOutOfMemory);
      step = Step::kFile;
    }
  }
}

}  // namespace shell
