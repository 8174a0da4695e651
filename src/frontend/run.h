#pragma once
// What both programs' main() does: read the command line, build the virtual
// PC and a front end, run the program, write the dumps, and hand over to the
// companion program when asked.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/pc.h"

namespace frontend {

struct ProgramInfo {
  std::string name;       // "korvel": in messages and the usage text
  std::string companion;  // the companion's file name, "pikolan"
  std::function<int(platform::VirtualPC&)> entry;
};

// Parses the options, runs the program and returns the exit status:
//   0   the script was used up at a key wait, or the program ended by itself
//   N   the status the program ended with
//   1   the program could not go on (companion missing or not startable,
//       a dump that could not be written, an unexpected failure)
//   2   a bad command line, a key file that cannot be read or typed, a
//       folder that cannot be entered
// On a switch to the companion the process is replaced and this returns
// only when that fails.
int RunProgram(int argc, char** argv, const ProgramInfo& info);

// ---- the pieces, for tests and for the front ends to come

enum class FrontendKind { kHeadless, kWindow, kTerminal };

struct RunOptions {
  std::optional<FrontendKind> frontend;  // unset: chosen by DefaultFrontend
  std::string keys_file;                 // "" for none
  std::string screen_dump;               // dump paths are made absolute
  std::string attr_dump;
  std::string png;
  std::string svg;
  std::string sound_log;
  bool sound_log_append = false;
  platform::Adapter adapter = platform::Adapter::kVga;
  bool mute = false;
  bool help = false;
  std::string folder;  // the one positional argument: where the program starts; "" for here
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the options (argv without the program name); throws UsageError.
RunOptions ParseRunOptions(const std::vector<std::string>& args);
std::string UsageText(const std::string& program);

// The front end used when none is named: the window when a display is set,
// else the terminal.
FrontendKind DefaultFrontend(const RunOptions& options);

// The companion's command line (without its path) that carries on this run:
// the same front end, adapter, mute and dump options, the keys file
// keys_file (when not empty) and the sound log to be added to.
std::vector<std::string> CompanionArgs(const RunOptions& options, FrontendKind kind,
                                       const std::string& keys_file);

// Puts script text in an unnamed temporary file that stays open across exec
// and returns the name the next program reads it by ("/dev/fd/N"); "" when
// no such file can be made.
std::string MakeInheritedScriptFile(const std::string& script);

}  // namespace frontend
