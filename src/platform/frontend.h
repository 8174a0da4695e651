#pragma once
// What every front end (window, terminal, headless driver) provides.  The
// virtual PC calls it; nothing above the platform knows which one runs.
#include <string>

namespace platform {

class VirtualPC;
class SoundSink;

class Frontend {
 public:
  virtual ~Frontend() = default;
  // Feeds waiting input into the keyboard queue and shows the screen.  With
  // block = true it returns only once at least one key has been queued.  The
  // headless driver ends a scripted run here (throws ScriptEnded) when the
  // script is used up and the program waits.
  virtual void Pump(VirtualPC& pc, bool block) = 0;
  // The program ends (End Program or the fatal message): final dumps.
  virtual void Finish(VirtualPC& pc) { (void)pc; }
  // Where the speaker's sounds are played (nullptr: silent).
  virtual SoundSink* sound() { return nullptr; }
};

// The scripted run is over: unwinds the program to main().
struct ScriptEnded {};

// The program asks to end (End Program); unwinds to main().
struct ProgramExit {
  int status = 0;
};

// The person closed the window (after confirming, when the program said its
// data would be lost), or the system asked the program to end (SIGTERM); the
// program ends as its own End Program does, with this exit status.
struct CloseRequested {
  int status = 0;  // 0 for a person's close; 128 + N for signal N
};

// The program asks to be replaced by its companion (KORVEL <-> PIKOLAN).
struct ProgramSwitch {
  std::string program;  // file name of the companion, such as "pikolan"
};

}  // namespace platform
