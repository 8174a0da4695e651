#include <cctype>
#include <cstdlib>
#include <string>

#include "frontend/frontends.h"
#include "frontend/sdl/sdl_window.h"

namespace frontend {

namespace {

// KORVEL_BLINK=off (or 0, no) holds blinking characters and the cursor
// still: for screenshots that must match from one moment to the next.
bool BlinkWanted() {
  const char* v = std::getenv("KORVEL_BLINK");
  if (!v) return true;
  std::string s(v);
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return !(s == "off" || s == "0" || s == "no" || s == "false");
}

// KORVEL_SCALE=N opens the window at N times 640x480; unset (or not a
// number from 1 to 16) it opens as large as fits the desktop.
int ScaleWanted() {
  const char* v = std::getenv("KORVEL_SCALE");
  if (!v || !*v) return 0;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  return *end == '\0' && n >= 1 && n <= 16 ? static_cast<int>(n) : 0;
}

}  // namespace

std::unique_ptr<ScriptedFrontend> MakeWindowFrontend(FrontendSetup setup, std::string& error) {
  WindowOptions options;
  options.title = setup.title;
  for (char& c : options.title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  options.script = std::move(setup.script);
  options.blink = BlinkWanted();
  options.scale = ScaleWanted();
  options.sound = !setup.options.mute;
  return WindowFrontend::Open(std::move(options), error);
}

}  // namespace frontend
