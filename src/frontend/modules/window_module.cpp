// The window front end (SDL2) as a module: built as korvel-frontend-sdl.so
// and loaded by frontend::LoadFrontend only when the window is chosen.
#include "frontend/frontend_module.h"

extern "C" __attribute__((visibility("default"))) frontend::ScriptedFrontend* korvel_frontend_module_v1(
    frontend::FrontendSetup* setup, std::string* error) {
  return frontend::MakeWindowFrontend(std::move(*setup), *error).release();
}
