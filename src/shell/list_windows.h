#pragma once
// The list windows of the Enter Data Files Menu: the data-file list (F1 at
// the file-name prompt) and the line list of the open file (F1 at the
// line-name prompt).
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "korvel/korvel_state.h"
#include "shell/load_dialog.h"

namespace shell {

// Names the file list window shows: 5 per row, at most 18 rows; above 75
// names the window pages with Down/Up (done at the file-name prompt).
constexpr int kFileListColumns = 5;
constexpr int kFileListMaxRows = 18;
constexpr int kFileListPagingAbove = 75;
// The file list keeps at most this many names of one directory.
constexpr int kFileListCapacity = 30000;
// Names the line list window shows (17 rows of 8); the table holds as many.
constexpr int kLineListColumns = 8;
constexpr int kLineListMaxRows = 17;
constexpr int kLineListCapacity = kLineListColumns * kLineListMaxRows;
constexpr int kLineListNoteAbove = 116;

// F1 at the file-name prompt: asks for a path, then lists its ".R17" files
// on page 3 (WorkPage 3).  Esc, or no file found, leaves page 1 showing.
void DataFileListWindow(korvel::Korvel& k, LoadDialog& d);
// Draws the file list's names from FileListTop on.
void DrawFileListNames(korvel::Korvel& k, const LoadDialog& d);

// The "L" records of a data file, as the line list window shows them.
struct LineNameList {
  std::vector<std::string> names;  // the first kLineListCapacity names; "?" for a blank one
  int count = 0;                   // every "L" record of the file
  bool unnamed = false;            // some line has a blank name
};
// Reads the open channel to its end.
LineNameList CollectLineNames(platform::Files& files, int channel);

// F1 at the line-name prompt: reads the open data file again and lists its
// line names on the active page (page 3), where the window stays until Del.
void LineListWindow(korvel::Korvel& k, LoadDialog& d);

// A path shortened from the left ("..." + its end) to at most `width`
// characters, for texts that must stay on their row.
std::string FitPath(std::string_view path, size_t width);

}  // namespace shell
