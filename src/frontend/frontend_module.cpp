/*
 * Finds the shared object of the chosen front end, loads it, looks up its entry function and lets
 * that build the front end. The search stops at the first folder that holds the file; if that one
 * fails to load, later folders are not tried. Failures found here put their reason in error, and
 * the entry function gets the same string for its own.
 */
#include "frontend/frontend_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include "platform/module_dirs.h"

#ifndef KORVEL_FRONTEND_MODULE_DIR
#define KORVEL_FRONTEND_MODULE_DIR "/usr/local/lib/korvel"
#endif

namespace frontend {

namespace {

const char* Describe(FrontendKind kind) {
  return kind == FrontendKind::kWindow ? "the window front end (--frontend sdl)"
                                       : "the terminal front end (--frontend term)";
}

}  // namespace

std::string FrontendModuleFile(FrontendKind kind) {
  return kind == FrontendKind::kWindow ? "korvel-frontend-sdl.so" : "korvel-frontend-term.so";
}

std::vector<std::string> FrontendModuleDirs() { return platform::ModuleDirs(KORVEL_FRONTEND_MODULE_DIR); }

std::unique_ptr<ScriptedFrontend> LoadFrontend(FrontendKind kind, FrontendSetup setup, std::string& error) {
  const std::string file = FrontendModuleFile(kind);
  const std::vector<std::string> dirs = FrontendModuleDirs();
  std::string path;
  for (const std::string& dir : dirs) {
    if (platform::IsRegularFile(dir + "/" + file)) {
      path = dir + "/" + file;
      break;
    }
  }
  if (path.empty()) {
    std::string where;
    for (size_t i = 0; i < dirs.size(); ++i) where += (i ? " or " : "") + dirs[i];
    error = std::string(Describe(kind)) + " is not installed: " + file + " is not in " +
            (where.empty() ? "the program's folder" : where) +
            " (for a run without it: --frontend headless --keys FILE)";
    return nullptr;
  }
  // Never closed: the front end's code must outlive the front end.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  // RTLD_NOW resolves undefined functions during dlopen, so a module that lacks one fails here
  // with a message and not in the middle of a run.
  if (!handle) {
    const char* why = dlerror();
    error = std::string("cannot load ") + Describe(kind) + " from " + path + ": " + (why ? why : "unknown reason");
    return nullptr;
  }
  auto entry = reinterpret_cast<FrontendModuleEntry>(dlsym(handle, kFrontendModuleEntry));
  if (!entry) {
    error = std::string("cannot load ") + Describe(kind) + ": " + path + " is not a front end of this build";
    return nullptr;
  }
  // The entry gets the address of this function's own parameter, which is gone after the return,
  // so the module must copy or move out what it keeps.
  std::unique_ptr<ScriptedFrontend> frontend(entry(&setup, &error));
  return frontend;
}

}  // namespace frontend
