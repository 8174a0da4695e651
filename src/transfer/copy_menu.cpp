// PIKOLAN's start screens and its Fast File Copy menu with the items that
// name the files, the port, the copy and the ways out.
#include <array>
#include <string>

#include "logger/port_dialog.h"
#include "platform/errors.h"
#include "platform/keyboard.h"
#include "transfer/pikolan.h"
#include "transfer/pikolan_state.h"

namespace transfer {
namespace {

using platform::Key;

// Item n stands on row 12 + n - 1, so the seven items take rows 12 to 18.
constexpr int kFirstRow = 12;
constexpr int kItemCol = 17;
constexpr int kItems = 7;

// Drawn in reverse colours over the start of the label. These texts leave out the colon, so the
// value behind it stays readable while an item is highlighted.
const std::array<std::string, kItems> kHighlight{
    "Polycorder file names", "Disk files in Polycorder format", "Created file in KORVEL format",
    "Serial port",           "C O P Y   F I L E S ",            "Return to Main Menu",
    "End program"};
const std::array<std::string, kItems> kLabels{
    "Polycorder file names           : ", "Disk files in Polycorder format : ",
    "Created file in KORVEL format   : ", "Serial port                     : ",
    "C O P Y   F I L E S ",               "Return to Main Menu",
    "End Program"};

void WriteAt(Pikolan& p, int row, int col, std::string_view text) {
  p.pc.screen().Locate(row, col);
  p.pc.screen().Print(text);
}

// The value shown behind an item's label, worked out from the names in the state at each drawing.
// With ALL there is no single pair to show, so item 2 refers to the line above it. Items without a
// value give an empty text.
std::string ItemValue(const Pikolan& p, int item) {
  switch (item) {
    case 1:
      if (p.FileChoice == "ALL") return "ALL";
      return p.FileChoice.empty() ? "" : p.LoggerDataName + " " + p.LoggerHeaderName;
    case 2:
      if (p.FileChoice == "ALL") return "As above";
      return p.DiskDataName.empty() ? "" : p.DiskDataName + " " + p.DiskHeaderName;
    case 3:
      return p.CreatedName;
    case 4:
      return p.PortName;
    default:
      return "";
  }
}

void WriteItem(Pikolan& p, int item) {
  p.ui.SetColour(7, 0);
  // The labels with a value are 34 characters long, so from column 17 the value starts at column
  // 51. Cut to 28 characters it ends at column 78, which is also where the blanking in Redisplay
  // ends.
  WriteAt(p, kFirstRow + item - 1, kItemCol, kLabels[item - 1] + ItemValue(p, item).substr(0, 28));
}

// MenuItem counts from 1 and the table from 0. MenuItem and MenuRow have to agree, or the text
// lands on another item's row.
void Highlight(Pikolan& p) {
  p.ui.SetColour(0, 7);
  WriteAt(p, p.MenuRow, kItemCol, kHighlight[p.MenuItem - 1]);
  p.ui.SetColour(7, 0);
}

void MenuHint(Pikolan& p) {
  p.ui.SetColour(0, 7);
  p.ui.PrintCentred(std::string_view("     Use arrow keys to select mode and <ENTER> to execute     "), 24);
  p.ui.SetColour(7, 0);
}

// The list of copied files on rows 5 to 10: a blank that comes when the
// line already holds more than 64 characters closes it.
void ShowCopiedList(Pikolan& p) {
  if (p.CopiedList.empty()) return;
  p.ui.PrintCentred(std::string_view("Files copied from Polycorder"), 4);
  int row = 5;
  std::string line;
  for (char c : p.CopiedList) {
    if (c == ' ' && line.size() > 64) {
      p.ui.PrintCentred(line, row);
      line.clear();
      // Rows 5 to 10 are all the room above the menu; names beyond them are not drawn, though they
      // stay in the list.
      if (++row > 10) return;
      continue;
    }
    line.push_back(c);
  }
  if (line.size() < 74) p.ui.PrintCentred(line, row);
}

// Draws the whole page anew and puts the selection back on item 1. The names in the state are left
// alone, so their values appear again. The highlight comes after the items because WriteItem would
// paint over it in normal colours.
void DrawMenu(Pikolan& p) {
  auto& screen = p.pc.screen();
  auto& ui = p.ui;
  screen.SetMode(0);
  screen.SetActivePage(0);
  screen.SetVisiblePage(0);
  ui.SetColour(7, 0);
  screen.Clear();
  p.MenuItem = 1;
  p.MenuRow = kFirstRow;
  p.MenuCol = kItemCol;
  ui.DrawScreenFrame(11, 19, 23, 3, 0, 0);
  ui.SetColour(15, 0);
  ui.PrintCentred(std::string_view("***  KORVEL    Fast File Copy from Polycorder 720 ***"), 2);
  ui.SetColour(7, 0);
  ShowCopiedList(p);
  for (int item = 1; item <= kItems; ++item) WriteItem(p, item);
  Highlight(p);
  MenuHint(p);
}

// After an option: the prompt rows blanked and the items from the changed
// row down rewritten.
void Redisplay(Pikolan& p, int item) {
  auto& ui = p.ui;
  ui.SetColour(7, 0);
  ui.ClearRows(20, 22);
  ui.ClearRows(24, 24);
  if (item == 1) {
    p.MenuItem = 1;
    p.MenuRow = kFirstRow;
  }
  // Items 6 and 7 have no value that could change, so the loop ends at 5. Called with 6, as after
  // Esc, it rewrites nothing and just the prompt rows are cleaned.
  for (int i = item; i <= 5; ++i) {
    // Blanks columns 50 to 78 first, since a shorter new value would leave the tail of the old one
    // standing.
    WriteAt(p, kFirstRow + i - 1, 50, std::string(29, ' '));
    WriteItem(p, i);
  }
  Highlight(p);
  MenuHint(p);
}

// EditLine that starts again on an extended key.
std::string Edit(Pikolan& p, int max_length, int fg, int bg) {
  for (;;) {
    int exit_key = 0;
    std::string text = p.ui.EditLine(max_length, fg, bg, exit_key);
    // An extended key drops what was typed so far: the text is local to the round and the next
    // round starts a new EditLine.
    if (exit_key == 0) return text;
  }
}

bool IsEsc(const std::string& text) { return text == "\x1B"; }

// Takes one name without its prefix and derives the four file names and the output name from it.
// Esc returns before anything is changed.
void ItemFileNames(Pikolan& p) {
  auto& ui = p.ui;
  ui.SetColour(7, 0);
  ui.PrintCentred(std::string_view("Name without H or D prefix, both header Hxxx and data Dxxx will be sent"), 20);
  ui.PrintCentred(std::string_view("Enter ALL or press <ENTER> to dump all files listed in FILEDIR"), 21);
  ui.SetColour(0, 7);
  ui.ClearRows(24, 24);
  ui.PrintCentred(std::string_view("   Type using same case as in the logger, usually UPPER case   "), 24);
  ui.SetColour(15, 0);
  ui.PrintCentred(std::string_view("Enter file (<ENTER> all, <Esc> exit): "), 22);
  const std::string answer = Edit(p, 12, 7, 0);
  if (IsEsc(answer)) {
    Redisplay(p, 6);
    return;
  }
  // Just "ALL" and "all" stand for the whole directory; "All" would be taken as a file name.
  if (answer == "ALL" || answer == "all" || answer.empty()) {
    p.FileChoice = "ALL";
    p.CreatedName = "*.R17";
    // The names of single files are emptied because the copy forms them from each directory entry.
    p.LoggerHeaderName = p.LoggerDataName = p.DiskHeaderName = p.DiskDataName = "";
  } else {
    p.FileChoice = answer;
    p.LoggerHeaderName = p.DiskHeaderName = "H" + answer;
    p.LoggerDataName = p.DiskDataName = "D" + answer;
    // "LINE1.DAT" gives HLINE1.DAT, DLINE1.DAT and LINE1.R17. Without a point find returns npos
    // and the whole answer is kept.
    p.CreatedName = answer.substr(0, answer.find('.')) + ".R17";
  }
  Redisplay(p, 1);
}

// True means that the item must not go on; the user has then already seen the reason and pressed a
// key. With no choice made yet FileChoice is empty and the item is allowed.
bool RefusedForAll(Pikolan& p) {
  if (p.FileChoice != "ALL") return false;
  auto& ui = p.ui;
  ui.ClearRows(20, 22);
  p.pc.Tone(50, 1);
  ui.SetColour(15, 0);
  ui.PrintCentred(std::string_view("Option not valid if ALL files listed in the Polycorder"), 20);
  ui.PrintCentred(std::string_view("are to be transferred to PC"), 21);
  ui.SetColour(7, 0);
  ui.PrintCentred(std::string_view("any key to continue..."), 22);
  ui.WaitAnyKey();
  ui.ClearRows(20, 22);
  return true;
}

// "H" or "D" in front of the name part: after a drive letter, else first.
std::string Prefixed(const std::string& name, char letter) {
  // "A:LINE1" with 'H' becomes "A:HLINE1"; "LINE1" becomes "HLINE1".
  if (name.size() >= 2 && name[1] == ':') return name.substr(0, 2) + letter + name.substr(2);
  return letter + name;
}

// The question whether existing files may be overwritten: true for "O".
// Nothing is deleted here: the copy puts the new files in place only when
// they have arrived.
bool MayOverwrite(Pikolan& p, const std::string& line21) {
  p.pc.Beep();
  p.ui.SetColour(7, 0);
  p.ui.ClearRows(21, 22);
  p.ui.PrintCentred(line21, 21);
  p.ui.PrintCentred(std::string_view("(O)verwrite or any other key to change names :"), 22);
  const Key key = p.pc.WaitKey();
  p.ui.ClearRows(21, 22);
  return key.upper() == 'O';
}

void ItemDiskFiles(Pikolan& p) {
  if (RefusedForAll(p)) return;
  auto& ui = p.ui;
  // Asks again until the names are accepted or Esc is pressed. The names are stored before the
  // check because the check and the menu both read them from the state.
  for (;;) {
    ui.SetColour(7, 0);
    ui.ClearRows(20, 22);
    ui.PrintCentred(std::string_view("Program will create two disk files : header Hxxx and data Dxxx"), 20);
    ui.PrintCentred(std::string_view("Press <ENTER> if Polycorder's names are desired."), 21);
    ui.SetColour(15, 0);
    ui.PrintCentred(std::string_view("Enter file name (<Esc> to exit): "), 22);
    const std::string answer = Edit(p, 12, 7, 0);
    if (IsEsc(answer)) {
      Redisplay(p, 6);
      return;
    }
    if (answer.empty()) {
      p.DiskHeaderName = p.LoggerHeaderName;
      p.DiskDataName = p.LoggerDataName;
    } else {
      p.DiskHeaderName = Prefixed(answer, 'H');
      p.DiskDataName = Prefixed(answer, 'D');
    }
    // A length of 2 or less counts as no file, the same limit Convert uses. One existing file of
    // the two is enough to ask.
    if (DiskFileLength(p, p.DiskHeaderName) > 2 || DiskFileLength(p, p.DiskDataName) > 2) {
      if (!MayOverwrite(p, "File already exist on the disk.")) {
        p.DiskHeaderName.clear();
        p.DiskDataName.clear();
        continue;
      }
    }
    Redisplay(p, 2);
    return;
  }
}

void ItemCreatedFile(Pikolan& p) {
  if (RefusedForAll(p)) return;
  auto& ui = p.ui;
  for (;;) {
    ui.SetColour(15, 0);
    ui.ClearRows(20, 22);
    WriteAt(p, 22, 10,
            "Enter name of file to be created" +
                (p.CreatedName.empty() ? std::string(": ") : " (default is " + p.CreatedName + "): "));
    std::string answer = Edit(p, 12, 15, 0);
    if (IsEsc(answer)) {
      Redisplay(p, 6);
      return;
    }
    // Enter takes the default shown in the prompt. Without a default there is nothing to take, so
    // a tone sounds and the question comes again.
    if (answer.empty()) {
      if (p.CreatedName.empty()) {
        p.pc.Tone(100, 0.5);
        continue;
      }
      answer = p.CreatedName;
    }
    if (DiskFileLength(p, answer) > 5 &&
        !MayOverwrite(p, "   File " + answer + " already exists   ")) {
      // The answer is still local here, so a refusal keeps the earlier CreatedName as the default
      // of the next prompt.
      continue;
    }
    p.CreatedName = answer;
    Redisplay(p, 3);
    return;
  }
}

}  // namespace

void DrawCopyPage(Pikolan& p) {
  auto& ui = p.ui;
  auto& screen = p.pc.screen();
  screen.SetMode(0);
  screen.SetActivePage(0);
  screen.SetVisiblePage(0);
  ui.SetColour(7, 0);
  screen.Clear();
  ui.DrawScreenFrame(8, 19, 0, 3, 23, 0);
  ui.SetColour(15, 0);
  ui.PrintCentred(std::string_view("****   KORVEL   Copy Files from Polycorder 720  ****"), 2);
}

// Shows the choice between slow and fast copy and leaves the answer in CopyMode: 'S' for Esc, 'F'
// for any other key. The slow choice returns at once, before the logger instructions and the
// emptying of the lists.
void StartScreens(Pikolan& p) {
  auto& ui = p.ui;
  DrawCopyPage(p);
  ui.SetColour(0, 7);
  ui.DrawFrame(12, 22, 19, 58);
  ui.PrintCentred(std::string_view("To go to"), 14);
  ui.PrintCentred(std::string_view("SLOW DUMPING MODE"), 15);
  ui.PrintCentred(std::string_view("press Esc key"), 16);
  ui.PrintCentred(std::string_view("otherwise any key to continue"), 17);
  if (p.pc.WaitKey().is(platform::kEsc)) {
    p.CopyMode = 'S';
    ui.SetColour(7, 0);
    return;
  }
  p.CopyMode = 'F';
  ui.SetColour(0, 7);
  ui.DrawFrame(10, 16, 24, 64);
  // The four settings are padded to 18 characters each, so that centring them one by one still
  // puts their dashes in one column. The eleven lines fill rows 12 to 22 inside the frame.
  const std::array<std::string_view, 11> lines{
      "Set Polycorder (Mode 5-2) communication", "Baud rate   - 9600", "Data Bits   - 8   ",
      "Parity      - N   ", "Mating call - <CR>", "              (type CTL 0 1 3)", " ",
      "Then run Polycorder program  DUMP", "and wait for prompt READY",
      "(from now on Polycorder is driven by PC),", "press any key to continue..."};
  for (size_t i = 0; i < lines.size(); ++i) ui.PrintCentred(lines[i], 12 + static_cast<int>(i));
  ui.WaitAnyKey();
  ui.SetColour(7, 0);
  // ShowLists empties the other three lists after a copy but not this one, so the menu's list of
  // copied files grows from copy to copy until it is emptied here.
  p.CopiedList.clear();
  p.ForeignList.clear();
  p.MissingList.clear();
  p.IncompleteList.clear();
}

// Arrow keys move the selection and Enter runs the selected item; other plain keys are ignored.
// The loop has no exit of its own: items 6 and 7 hand control to the functions that leave the
// menu.
void FastCopyMenu(Pikolan& p) {
  DrawMenu(p);
  for (;;) {
    const Key key = p.pc.WaitKey();
    if (key.extended()) {
      int sel = p.MenuItem, row = p.MenuRow, col = p.MenuCol;
      p.ui.MoveMenuCursor(key.scan, sel, row, col, kItems, kFirstRow, kItemCol, 0, kHighlight, 7, 0);
      p.MenuItem = sel;
      p.MenuRow = row;
      p.MenuCol = col;
      continue;
    }
    if (!key.is(platform::kEnter)) continue;
    switch (p.MenuItem) {
      case 1:
        ItemFileNames(p);
        break;
      case 2:
        ItemDiskFiles(p);
        break;
      case 3:
        ItemCreatedFile(p);
        break;
      case 4:
        logger::SelectSerialPort(p, p.PortName, logger::PortDialogForm::kMenuItem);
        Redisplay(p, 4);
        break;
      case 5:
        // An empty FileChoice means item 1 has not been answered since the last finished copy,
        // because ShowLists clears it. After the message or the copy the page is drawn anew, which
        // also brings the list of copied files up to date.
        if (p.FileChoice.empty()) {
          p.ui.ShowMessage(1, 0, 3, std::string_view("Files are not specified"), std::string_view(), 5, 15);
        } else {
          CopyFiles(p);
        }
        DrawMenu(p);
        break;
      case 6:
        ReturnToMainMenu(p);
      case 7:
        EndPikolan(p);
    }
  }
}

}  // namespace transfer
