#include "frontend/frontends.h"

namespace frontend {

std::unique_ptr<ScriptedFrontend> MakeWindowFrontend(FrontendSetup, std::string& error) {
  error = "the window front end is not built yet; use --frontend headless --keys FILE";
  return nullptr;
}

}  // namespace frontend
