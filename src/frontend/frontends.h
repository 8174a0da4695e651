#pragma once
// The interactive front ends.  Each types the script's keys first, then
// takes a person's input.  A front end that cannot start here (no display,
// standard input not a terminal, a library missing) returns nullptr and says
// why in `error`.
#include <memory>
#include <string>
#include <vector>

#include "frontend/input/keyscript.h"
#include "frontend/run.h"
#include "platform/frontend.h"
#include "platform/keyboard.h"

namespace frontend {

struct FrontendSetup {
  const RunOptions& options;
  std::string title;                 // the program's name, for a window title
  std::vector<platform::Key> script;  // typed ahead of the person
};

std::unique_ptr<ScriptedFrontend> MakeWindowFrontend(FrontendSetup setup, std::string& error);
std::unique_ptr<ScriptedFrontend> MakeTerminalFrontend(FrontendSetup setup, std::string& error);

}  // namespace frontend
