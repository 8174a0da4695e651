#pragma once
// Giving the terminal back when the program cannot do it in order: on a
// deadly signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT) or a crash (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT) a handler writes the sequences that undo
// the front end's modes, puts back the terminal settings from before and
// shows what was written on standard error meanwhile; then the program dies
// of the same signal, as it would have without the handler.
//
// A signal handler cannot reach the front end object, so what it needs is
// copied into one static record while the terminal is ours.  That record is
// the program's only global mutable state; it is written only while no
// handler can run (before arming, after releasing).
#include <termios.h>

#include <string>

namespace frontend::term {

struct RestoreState {
  int tty_fd = -1;            // where the reset sequences go
  int settings_fd = -1;       // the terminal whose settings are put back
  termios settings{};         // its settings from before
  bool have_settings = false;
  std::string reset;          // sequences that undo the front end's modes
  int real_stderr = -1;       // standard error as it was (-1: left alone)
  int stderr_copy = -1;       // where standard error was collected meanwhile
};

// Takes the state (the descriptors become the guard's to close) and
// installs the handlers.  False, changing nothing, when a guard is armed
// already (one terminal, one owner).
bool ArmTerminalRestore(const RestoreState& state);

// The orderly end (the front end has given the terminal back itself): puts
// the earlier handlers back, points standard error where it was and copies
// out what it collected meanwhile.  Does nothing when no guard is armed.
void ReleaseTerminalRestore();

// What the handlers do before dying, also for a caller that must end at once:
// reset sequences, terminal settings, standard error.  Async-signal-safe;
// the second call does nothing.
void RestoreTerminalNow();

}  // namespace frontend::term
