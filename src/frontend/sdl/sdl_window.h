#pragma once
// The window front end: the virtual PC's screen in an SDL window, keys
// from the person's keyboard (after a key script, when one is given), the
// speaker through SDL audio.
#include <SDL.h>
#include <signal.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/input/keyscript.h"
#include "frontend/input/type_ahead.h"
#include "frontend/sdl/sdl_view.h"
#include "platform/pc.h"

namespace frontend {

struct WindowOptions {
  std::string title = "KORVEL";  // the program's name
  std::vector<platform::Key> script;  // typed ahead of the person
  bool blink = true;   // false: blinking characters and the cursor hold still
  int scale = 0;       // the window's first size in 640x480 blocks; 0: as large as fits
  bool sound = true;   // play the speaker (false: no audio device is opened)
  // Asks the person whether to close although data would be lost; true to
  // close.  Unset: a native message box, or where none can be shown, the
  // question over the picture in the window (Enter or Y closes, Esc or N
  // goes on).
  std::function<bool(const std::string& title, const std::string& question)> confirm_close;
};

class WindowFrontend : public ScriptedFrontend {
 public:
  // The person's keys waiting beyond this are dropped, as a full PC
  // keyboard buffer drops them (so a key held down does not run on long
  // after it is let go).
  static constexpr size_t kTypeAhead = TypeAhead::kCapacity;

  // Opens the window; nullptr, with the reason in `error`, when no window
  // can be opened (no display).
  static std::unique_ptr<WindowFrontend> Open(WindowOptions options, std::string& error);
  ~WindowFrontend() override;
  WindowFrontend(const WindowFrontend&) = delete;
  WindowFrontend& operator=(const WindowFrontend&) = delete;

  // Takes the window's events: keys go to the keyboard (the script's keys
  // first, one whenever the keyboard is empty); closing the window throws
  // platform::CloseRequested (after asking, when pc.close_loses_data()).
  // Shows the screen when it changed.  With block, waits (asleep, waking for
  // the blinking only) until a key is in the keyboard.
  void Pump(platform::VirtualPC& pc, bool block) override;
  platform::SoundSink* sound() override { return sound_.get(); }
  const ScriptFeeder& feeder() const override { return feeder_; }

  // Paints the screen and presents it now, changed or not.
  void Present(const platform::Screen& screen);
  SDL_Window* window() const { return window_; }
  // Where the picture went in the last present (output pixels).
  Placement placement() const { return placement_; }

 private:
  WindowFrontend(WindowOptions options, SDL_Window* window, SDL_Renderer* renderer);
  void Handle(platform::VirtualPC& pc, const SDL_Event& event);
  void Type(platform::Key key);
  void Refill(platform::Keyboard& keyboard);
  void CloseAsked(platform::VirtualPC& pc);
  // Ctrl+C (SIGINT) as closing the window; SIGTERM ends at once.
  void CheckSignals(platform::VirtualPC& pc);
  bool AskInWindow(const platform::Screen& screen);
  // Shows frame_ in the window.
  void ShowFrame();
  uint64_t Now() const;
  BlinkPhase Phase(const platform::Screen& screen, uint64_t now) const;
  // Presents when the picture changed (or the window needs it); with
  // throttle, not more often than a display refreshes.
  void ShowIfChanged(const platform::Screen& screen, bool throttle);

  WindowOptions options_;
  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  int texture_w_ = 0;
  int texture_h_ = 0;
  std::unique_ptr<platform::SoundSink> sound_;
  ScriptFeeder feeder_;
  TypeAhead typed_;  // the person's keys not yet in the keyboard
  uint64_t start_ms_;
  Frame frame_;
  Placement placement_;
  // What the last present showed.
  bool shown_ = false;
  uint64_t shown_generation_ = 0;
  BlinkPhase shown_phase_;
  uint64_t shown_at_ = 0;
  bool dirty_ = true;  // the window was exposed or resized
  struct sigaction previous_signals_[2] = {};  // SIGINT, SIGTERM as they were
};

}  // namespace frontend
