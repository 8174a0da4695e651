#pragma once
// Everything one running PIKOLAN holds on top of the shared session: the
// port, the names chosen in the Fast File Copy menu, the lists of a run and
// the menu's state.  One object per program, passed by reference to every
// part of PIKOLAN.
#include <string>

#include "platform/pc.h"
#include "session/session.h"

namespace transfer {

// The copy of the logger's directory file an "ALL" copy leaves behind.
inline constexpr const char* kDirectoryCopy = "KRV_V320.TMP";
inline constexpr const char* kCompanion = "korvel";

struct Pikolan : session::Session {
  explicit Pikolan(platform::VirtualPC& pc_in) : Session(pc_in, ui::Variant::kPikolan) {}

  std::string PortName = "COM1";
  std::string YearSuffix;  // ":" and the year, set at start
  char CopyMode = 'F';     // 'F' fast copy, 'S' slow dumping mode
  std::string FileChoice;  // "ALL", a logger name without its H/D, or "" (not chosen)
  std::string LoggerHeaderName, LoggerDataName;
  std::string DiskHeaderName, DiskDataName;
  std::string CreatedName;
  // Names, each followed by one blank.
  std::string CopiedList;
  std::string ForeignList;
  std::string MissingList;
  // Files that did not arrive whole, or that the copy would not write (a
  // name from the logger with a drive or a directory in it); each entry
  // says which and why.
  std::string IncompleteList;

  // Fast File Copy menu: the highlighted item and its place.
  int MenuItem = 1;
  int MenuRow = 12;
  int MenuCol = 17;

  // Slow dumping mode.
  std::string LastStoredName;
};

}  // namespace transfer
