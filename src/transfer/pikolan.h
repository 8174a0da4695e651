#pragma once
// PIKOLAN, the transfer program: start-up, the choice of the fast copy or
// the slow dumping mode, and the error handler every run-time error of the
// program comes to.
#include "platform/pc.h"

namespace transfer {

struct Pikolan;

// Runs PIKOLAN on the PC until "End program" (exit status 0); "Return to
// Main Menu" throws platform::ProgramSwitch.
int RunPikolan(platform::VirtualPC& pc);
int RunPikolan(Pikolan& p);

// Menu item 6 and Esc in the slow dumping mode: deletes the directory copy
// when it is longer than 2 bytes and switches to KORVEL.
[[noreturn]] void ReturnToMainMenu(Pikolan& p);
// Menu item 7 and E in the slow dumping mode.
[[noreturn]] void EndPikolan(Pikolan& p);

// The parts of the program (copy_menu.cpp, fast_copy.cpp, slow_dump.cpp).
// Each returns to RunPikolan only by an error (DosError) or, for the menu,
// never; the handler then starts it again.
void StartScreens(Pikolan& p);
[[noreturn]] void FastCopyMenu(Pikolan& p);
[[noreturn]] void SlowDumpingMode(Pikolan& p);

// Item 5: the fast copy, its conversion and the lists after it.  Returns to
// the menu, which is then drawn anew.
void CopyFiles(Pikolan& p);

// The page every copy screen starts from: text mode, page 0 shown and
// written, cleared, the screen frame and the title on row 2 (colour 15).
void DrawCopyPage(Pikolan& p);

// The text the error handler shows for an error number.
std::string PikolanErrorText(int code);

// The length of a disk file, 0 when there is none (nothing is created by
// asking).
int64_t DiskFileLength(Pikolan& p, const std::string& name);

// A file being received (opened with OpenMode::kReplace) that is left
// before it is done, by Esc or an error, is dropped and the older file of
// its name stays as it was.
struct AbandonUnlessDone {
  platform::Files& files;
  int channel;
  bool done = false;
  ~AbandonUnlessDone() {
    if (!done) files.Abandon(channel);
  }
};

}  // namespace transfer
