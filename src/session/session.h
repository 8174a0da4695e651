#pragma once
// What every program running on the virtual PC holds: the PC itself, the
// display settings (ScreenMode and ColourDisplay) and the toolkit bound to
// both, in the program's own variant.  Code that both programs call (the
// port dialog, the link conventions, the logger file conversion) takes a
// Session and nothing more; each program's state extends it.
#include <functional>
#include <string>

#include "platform/pc.h"
#include "ui/toolkit.h"

namespace session {

struct Session {
  Session(platform::VirtualPC& pc_in, ui::Variant variant)
      : pc(pc_in), ui(pc_in, display, variant) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  platform::VirtualPC& pc;
  ui::Display display;  // ScreenMode and ColourDisplay
  ui::Toolkit ui;

  // Finds the companion program's executable ("" when missing).
  std::function<std::string(const std::string&)> find_companion = platform::CompanionPath;
};

}  // namespace session
