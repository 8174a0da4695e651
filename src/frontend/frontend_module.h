#pragma once
// The window and the terminal front ends are built as modules (shared
// objects) that a program loads only when that front end is chosen, so that
// a headless or batch run never loads SDL, curses or what they pull in (X11,
// Wayland, the sound servers).  A module is found beside the running
// executable, else in the library folder the build was configured with.
#include <memory>
#include <string>
#include <vector>

#include "frontend/frontends.h"
#include "frontend/run.h"

// What a module exports: one function under kFrontendModuleEntry.  The
// program owns the front end it returns (nullptr with the reason in *error
// when it cannot start here).  A module is never unloaded: the front end's
// code stays until the process ends.  The name carries a version; a module
// from a build with other interfaces must not be taken for this one.
extern "C" {
using FrontendModuleEntry = frontend::ScriptedFrontend* (*)(frontend::FrontendSetup* setup, std::string* error);
}

namespace frontend {

inline constexpr const char* kFrontendModuleEntry = "korvel_frontend_module_v1";

// The module's file name: "korvel-frontend-sdl.so", "korvel-frontend-term.so".
std::string FrontendModuleFile(FrontendKind kind);

// Where modules are looked for, in order: the running executable's folder,
// then the configured library folder.
std::vector<std::string> FrontendModuleDirs();

// Loads the front end's module and starts the front end; nullptr with the
// reason in error when the module is missing, cannot be loaded, or the
// front end cannot start.
std::unique_ptr<ScriptedFrontend> LoadFrontend(FrontendKind kind, FrontendSetup setup, std::string& error);

}  // namespace frontend
