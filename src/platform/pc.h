#pragma once
// The virtual PC the programs run on: screen, keyboard, speaker, clock,
// files and ports.  Front ends look at it and feed it keys.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/frontend.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/speaker.h"

namespace platform {

class PcDevices;

// While a device keeps the program waiting for more than a moment, the
// bottom row of the text screen says so (kDeviceWaitText) and Esc gives up
// the wait at once; the row is put back when the wait ends.  (In a
// graphics mode nothing is drawn; Esc works all the same.)
inline constexpr std::string_view kDeviceWaitText =
    "Waiting for the printer ...   <Esc> gives up";
inline constexpr double kDeviceWaitShownAfter = 0.5;  // seconds

class VirtualPC {
 public:
  // Without a clock (or a null one) the PC runs on a RealClock.
  VirtualPC(Adapter adapter, std::unique_ptr<Clock> clock);
  explicit VirtualPC(Adapter adapter = Adapter::kVga);
  ~VirtualPC();
  VirtualPC(const VirtualPC&) = delete;
  VirtualPC& operator=(const VirtualPC&) = delete;

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  Keyboard& keyboard() { return keyboard_; }
  Speaker& speaker() { return speaker_; }
  const Speaker& speaker() const { return speaker_; }
  Clock& clock() { return *clock_; }
  Files& files() { return files_; }
  // The screen and printer devices behind files() (platform/devices.h).
  PcDevices& devices() { return *devices_; }

  void set_frontend(Frontend* frontend) { frontend_ = frontend; }

  // The program tells front ends whether closing the window now would lose
  // data (KORVEL: profile lines are loaded), so that they ask first.
  void set_close_guard(std::function<bool()> guard) { close_guard_ = std::move(guard); }
  bool close_loses_data() const { return close_guard_ && close_guard_(); }
  Frontend* frontend() const { return frontend_; }

  // ---- keyboard primitives
  // The waits call the front end's Pump(block = true) until a key is
  // queued; with no front end set, a wait on an empty queue throws
  // ScriptEnded (nobody could type), so tests cannot hang.
  // Non-blocking: the next whole key, or nothing.
  std::optional<Key> PollKey();
  // Non-blocking, for loops that only look out for Esc: true (and the Esc
  // taken) when the next key waiting is Esc.  Any other key stays queued, in
  // its place, for the next read, so keys typed ahead keep answering the
  // prompts they were typed for.
  bool PollEsc();
  // Blocking: the next whole key.
  Key WaitKey();
  // Blocking: exactly one character; an extended key gives "\0" on one call
  // and its scan code on the next.
  char WaitChar();
  // Line input with echo at the cursor after printing the prompt; ended by
  // Enter (not returned; the line is then ended on the screen); Backspace
  // removes the last character; extended keys and other control characters
  // are ignored.
  std::string InputLine(std::string_view prompt);
  // The same, but Esc ends it too: nothing then (the typed text stays on the
  // screen as it is).
  std::optional<std::string> InputLineOrEsc(std::string_view prompt);

  // ---- sound (recorded in the speaker's log; Clock::SoundPlayed is told
  // the sound's length: a VirtualClock moves on by it, the RealClock does
  // not wait, since the front end plays the sound)
  // Beep: 800 Hz for 1/4 s.  Tone: hz for ticks / 18.2 s.
  void Beep();
  void Tone(double hz, double ticks);
  void Play(std::string_view mml);

  // ---- program end and switching (unwind to main(), which tells the front
  // end to Finish)
  [[noreturn]] void End(int status = 0);
  [[noreturn]] void SwitchTo(const std::string& program);

 private:
  void Pump(bool block);
  std::optional<std::string> ReadLineInput(std::string_view prompt, bool esc_ends);

  class DeviceWaitNotice;

  Screen screen_;
  Keyboard keyboard_;
  Speaker speaker_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<PcDevices> devices_;  // before files_, whose channels use it
  Files files_;
  std::unique_ptr<DeviceWaitNotice> wait_notice_;
  Frontend* frontend_ = nullptr;
  std::function<bool()> close_guard_;
};

// The companion program's executable, looked up beside the running
// executable (never in the current directory); "" when it is not there.
std::string CompanionPath(const std::string& program);
// Replaces the running process by the program (execv).  args is the whole
// argument vector, argv[0] included (empty: just the path).  Returns only on
// failure, with errno telling why.
void ExecProgram(const std::string& path, const std::vector<std::string>& args);

}  // namespace platform
