#include "frontend/frontends.h"

namespace frontend {

std::unique_ptr<ScriptedFrontend> MakeTerminalFrontend(FrontendSetup, std::string& error) {
  error = "the terminal front end is not built yet; use --frontend headless --keys FILE";
  return nullptr;
}

}  // namespace frontend
