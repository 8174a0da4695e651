// The terminal front end (ncursesw) as a module: built as
// korvel-frontend-term.so and loaded by frontend::LoadFrontend only when the
// terminal is chosen.
#include "frontend/frontend_module.h"

extern "C" __attribute__((visibility("default"))) frontend::ScriptedFrontend* korvel_frontend_module_v1(
    frontend::FrontendSetup* setup, std::string* error) {
  return frontend::MakeTerminalFrontend(std::move(*setup), *error).release();
}
