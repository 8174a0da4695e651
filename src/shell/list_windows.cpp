/*
 * Draws two pop-up lists for the load dialog: the data files of a directory and the line names
 * inside the open file. The file list is gathered once into the LoadDialog, whose FileListTop,
 * FileListRows and FileListCount then let the file-name prompt scroll it by calling the drawing
 * routine again. The line list is built afresh from the file at each call and kept nowhere.
 * Neither window catches a DosError, so a failed open reaches the dialog's own handler, which goes
 * back to the file step.
 */
#include "shell/list_windows.h"

#include <algorithm>

#include "store/data_file.h"

namespace shell {
namespace {

// Must equal the load dialog's data channel, because LineListWindow closes and reopens the file
// which that dialog opened.
constexpr int kDataChannel = 2;
constexpr int kFileColumnWidth = 14;  // names at columns 6, 20, 34, 48, 62
constexpr int kLineColumnWidth = 9;   // names at columns 6, 15, ..., 69

void WriteAt(platform::Screen& screen, int row, int col, std::string_view text) {
  screen.Locate(row, col);
  screen.Print(text);
}

// Rounds up, then caps: 12 names at 5 per row give (12 + 4) / 5 = 3 rows, while 100 names give 20,
// cut to 18.
int RowsFor(int count, int per_row, int max_rows) {
  return std::min((count + per_row - 1) / per_row, max_rows);
}

}  // namespace

// The end of the path is kept as its most telling part: 60 characters at width 46 become the dots
// and the last 43. At a width of 3 or less the dots are dropped.
std::string FitPath(std::string_view path, size_t width) {
  if (path.size() <= width) return std::string(path);
  if (width <= 3) return std::string(path.substr(path.size() - width));
  return "..." + std::string(path.substr(path.size() - (width - 3)));
}

void DrawFileListNames(korvel::Korvel& k, const LoadDialog& d) {
  auto& screen = k.pc.screen();
  k.ui.SetColour(0, 7);
  k.ui.ClearRows(2, d.FileListRows + 1);
  int n = d.FileListTop;
  for (int row = 2; row <= d.FileListRows + 1; ++row) {
    for (int c = 0; c < kFileListColumns; ++c, ++n) {
      // n counts from 1. The rows were cleared beforehand, so stopping here leaves the rest of the
      // window blank.
      if (n < 1 || n > d.FileListCount) return;
      // A host name longer than a DOS name is cut so that it does not run
      // into the next column.
      const std::string& name = d.FileList[static_cast<size_t>(n - 1)];
      WriteAt(screen, row, 6 + c * kFileColumnWidth,
              std::string_view(name).substr(0, kFileColumnWidth - 1));
    }
  }
}

void DataFileListWindow(korvel::Korvel& k, LoadDialog& d) {
  auto& screen = k.pc.screen();
  auto& ui = k.ui;
  auto& files = k.pc.files();

  screen.CopyPage(1, 3);
  screen.SetActivePage(3);
  screen.SetVisiblePage(3);
  ui.SetColour(1, 7);
  ui.DrawFrame(14, 10, 22, 70);
  const std::string dir = files.CurrentDirectory();
  ui.PrintCentred("Current path " + FitPath(dir, 46), 16);
  ui.PrintCentred(std::string_view("press <ENTER> for above or enter another path"), 17);
  ui.PrintCentred(std::string_view("( <Esc> to quit )"), 21);
  std::string answer;
  int exit_key = 0;
  // A nonzero exit key (such as a function key) means no answer was given, so the prompt is
  // repeated; Enter and Esc both arrive with 0.
  do {
    WriteAt(screen, 19, 13, "->");
    answer = ui.EditLine(50, 1, 7, exit_key);
  } while (exit_key != 0);
  if (answer == std::string(1, platform::kEsc)) {
    ui.ShowScreenPage(2, d.WorkPage);
    return;
  }

  const std::string pattern = answer.empty() ? std::string("*.R17") : answer + "\\*.R17";
  // An empty answer lists the current directory, and the window names it.
  const std::string path = answer.empty() ? dir : answer;
  ui.PrintCentred(std::string_view(" <Please wait> "), 14);
  std::string name = files.FirstMatch(pattern);
  if (name.empty()) {
    ui.ShowMessage(1, 3, 2, "No data files in specified path " + path, std::string_view(), 15, 10);
    ui.ShowScreenPage(3, 1);
    // With WorkPage at 1 the file-name prompt ignores the paging keys, so an older list still held
    // in d is not scrolled.
    d.WorkPage = 1;
    return;
  }
  // The old list is dropped only once a first match is known.
  d.FileList.clear();
  while (!name.empty() && static_cast<int>(d.FileList.size()) < kFileListCapacity) {
    d.FileList.push_back(name);
    name = files.NextMatch();
  }
  d.FileListCount = static_cast<int>(d.FileList.size());
  screen.CopyPage(1, 3);  // the path window goes
  d.WorkPage = 3;
  ui.SetColour(7, 0);
  ui.ClearRows(22, 22);

  const int r = RowsFor(d.FileListCount, kFileListColumns, kFileListMaxRows);
  d.FileListRows = r;
  ui.SetColour(1, 7);
  ui.DrawFrame(1, 2, r + 2, 79);
  ui.PrintCentred(" Data files in path " + FitPath(path, 55) + " ", 1);
  ui.PrintCentred(d.FileListCount > kFileListPagingAbove
                      ? std::string_view(
                            " <Down> or <Up> to see more files, <Delete> to erase this window ")
                      : std::string_view(" <Delete> key to erase this window "),
                  r + 2);
  d.FileListTop = 1;
  DrawFileListNames(k, d);
}

LineNameList CollectLineNames(platform::Files& files, int channel) {
  LineNameList list;
  while (!files.Eof(channel)) {
    const std::string record = files.ReadLine(channel);
    if (record.empty() || record[0] != 'L') continue;
    std::string name = store::RecordLineName(record);
    if (name.empty()) {
      name = "?";
      list.unnamed = true;
    }
    // Names past the 136 that fit are dropped but still counted, so the caller can tell that the
    // list is incomplete.
    if (list.count < kLineListCapacity) list.names.push_back(std::move(name));
    if (list.count < 0x7fffffff) ++list.count;
  }
  return list;
}

void LineListWindow(korvel::Korvel& k, LoadDialog& d) {
  auto& screen = k.pc.screen();
  auto& ui = k.ui;
  auto& files = k.pc.files();

  ui.SetColour(31, 0);
  ui.PrintCentred(std::string_view(" <Please Wait>"), 22);
  // Reopening puts reading back at the start of the file. The channel is left closed afterwards;
  // the line step opens it again before its scan.
  files.Close(kDataChannel);
  files.Open(kDataChannel, d.DataFileName, platform::OpenMode::kInput);
  const LineNameList list = CollectLineNames(files, kDataChannel);
  files.Close(kDataChannel);
  ui.SetColour(7, 0);
  ui.ClearRows(22, 22);

  if (list.count == 0) {
    ui.ShowMessage(1, 3, 2, std::string_view("No profile lines in the opened file"),
                   std::string_view(), 15, 15);
    return;
  }
  const int r = RowsFor(list.count, kLineListColumns, kLineListMaxRows);
  // The window grows upward from row 19: 20 names need 3 rows, so the frame starts at row 15 and
  // the names fill rows 16 to 18. The full 17 rows put it at row 1.
  const int t = 18 - r;
  ui.SetColour(1, 7);
  ui.DrawFrame(t, 2, 19, 79);
  ui.PrintCentred(" List of lines in file " + d.DataFileName + " ", t);
  std::string hint = "  press <Del> to erase this window  ";
  if (list.count > kLineListNoteAbove) hint = "  There more than 116 lines," + hint;
  ui.PrintCentred(std::string_view(hint), 19);

  ui.SetColour(0, 7);
  ui.ClearRows(t + 1, 18);
  size_t n = 0;
  for (int row = t + 1; row <= 18 && n < list.names.size(); ++row) {
    for (int c = 0; c < kLineListColumns && n < list.names.size(); ++c, ++n) {
      WriteAt(screen, row, 6 + c * kLineColumnWidth, list.names[n]);
    }
  }
  if (list.unnamed) {
    ui.ShowMessage(2, 3, 2, std::string_view("One or more lines are not named, see ? mark"),
                   std::string_view("(string of spaces as a name)"), 11, 15);
  }
}

}  // namespace shell
