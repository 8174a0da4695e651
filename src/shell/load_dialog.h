#pragma once
// The Enter Data Files Menu (main-menu item 1): choose a data file, then
// load one line by name or all lines of a dipole mode and orientation into
// the store, as often as wanted.
#include <string>
#include <vector>

#include "korvel/korvel_state.h"

namespace shell {

// The dialog's own state, alive while the dialog runs.
struct LoadDialog {
  std::string DataFileName;  // the open data file, after the extension rule
  // Text page of the dialog: 1 plain, 3 a copy of page 1 carrying a list
  // window or the line step.
  int WorkPage = 1;
  int FileListTop = 1;    // number of the first name shown in the file list
  int FileListCount = 0;  // names in the file list window, 0 when none is open
  int FileListRows = 0;   // rows of names the file list window has
  std::vector<std::string> FileList;  // FileList[n - 1] is name n
};

// Runs the dialog until Esc at the file-name prompt; the lines loaded stay
// in the store.  The main menu is shown again (page 0) when it returns.
void EnterDataFilesMenu(korvel::Korvel& k);

}  // namespace shell
