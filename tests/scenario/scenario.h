#pragma once
// Scenario tests: run a whole program as a user does, through the headless
// driver, and look at what it left on the screen and on disk.
//
//   scenario::ScenarioResult r = scenario::RunScenario("<Down><Enter>...");
//   EXPECT_NE(r.rows[2].find("K O R V E L"), std::string::npos);
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace scenario {

struct ScenarioResult {
  int exit_status = -1;                // the exit status; 128 + N when killed by signal N
  std::vector<std::string> rows;       // the screen dump, one UTF-8 string per row
  std::vector<std::string> attr_rows;  // the attribute dump, 160 hex digits per row
  std::string stderr_text;
  std::vector<std::string> sound_lines;  // the sound log, one line per sound
};

struct ScenarioOptions {
  std::string program = "korvel";  // "korvel" or "pikolan", from the build
  std::filesystem::path binary;    // when set: this executable instead
  std::filesystem::path dir;       // working directory; when empty a fresh one,
                                   // removed after the run
  std::string adapter;             // "vga", "ega", "cga", "none"; the default when empty
  std::vector<std::string> extra_args;
  int timeout_seconds = 120;       // a program still running then is killed
};

// A fresh, empty directory under the system's temporary directory.
std::filesystem::path MakeTempDir(const std::string& label = "scenario");

// Writes a file (bytes as given, no line-end conversion) and returns its path.
std::filesystem::path WriteFile(const std::filesystem::path& dir, const std::string& name,
                                std::string_view contents);
// The file's bytes; "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// Text split at '\n' (a last line without one counts too).
std::vector<std::string> SplitLines(const std::string& text);

// Path of a program of the build: KORVEL_BINARY_DIR/apps/NAME.
std::filesystem::path ProgramPath(const std::string& name);

// Runs the program in options.dir with the key script and returns what it
// left.  The driver's own files (keys and dumps) live outside the working
// directory, so the program sees only what the test put there.
ScenarioResult RunScenario(std::string_view keys, const ScenarioOptions& options = {});

}  // namespace scenario
