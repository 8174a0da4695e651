#pragma once
// The terminal front end: the PC's text screen drawn with ncursesw as 80x25
// cells in the PC's colours, graphics modes shown as sixel or kitty images or
// else as a mosaic of block characters (term_picture.h), keys decoded from the
// terminal's bytes (term_keys.h), sound through SDL audio or the terminal's
// bell.  docs/frontends-terminal.md describes it for users.
#include <memory>
#include <string>
#include <vector>

#include "frontend/input/keyscript.h"
#include "platform/keyboard.h"
#include "platform/pc.h"

namespace frontend::term {

// How graphics modes are shown.  auto: kitty images in kitty-compatible
// terminals, sixel images where the terminal says it draws them, else the
// block mosaic.
enum class GraphicsChoice { kAuto, kSixel, kKitty, kBlock, kSextant, kBraille };

struct TerminalOptions {
  std::string program = "korvel";  // named in the message on a small terminal
  std::string term_type;           // terminfo name; "" for $TERM
  GraphicsChoice graphics = GraphicsChoice::kAuto;
  int escape_delay_ms = 100;       // how long a lone ESC waits to be the Esc key
  bool open_audio = true;          // play sounds through SDL audio when it opens
  // Restore the terminal on deadly signals and collect standard error while
  // the screen is ours (shown after the terminal is given back).
  bool guard = true;
};

// Options from the environment: KORVEL_TERM_GRAPHICS (auto, sixel, kitty,
// block, sextant, braille) and ESCDELAY (milliseconds, as for curses
// programs).  False, with a message in error, for a value it cannot use.
bool TerminalOptionsFromEnvironment(TerminalOptions& options, std::string& error);

class TerminalFrontend final : public ScriptedFrontend {
 public:
  // Takes over the terminal on in_fd / out_fd (not closed later; both must
  // be terminals).  Throws std::runtime_error saying why it cannot.
  TerminalFrontend(int in_fd, int out_fd, std::vector<platform::Key> script, TerminalOptions options);
  // Gives the terminal back as it was.
  ~TerminalFrontend() override;
  TerminalFrontend(const TerminalFrontend&) = delete;
  TerminalFrontend& operator=(const TerminalFrontend&) = delete;

  void Pump(platform::VirtualPC& pc, bool block) override;
  platform::SoundSink* sound() override;
  const ScriptFeeder& feeder() const override;

  // Draws the screen now, changed or not (benchmarks time this).
  void Present(const platform::VirtualPC& pc);
  // How a graphics mode would be shown now: "sixel", "kitty", "block",
  // "sextant" or "braille".
  std::string graphics_name() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The front end on the given descriptors; nullptr with the reason in error
// when they are not terminals or the terminal cannot be driven.
std::unique_ptr<ScriptedFrontend> MakeTerminalFrontendOn(int in_fd, int out_fd, std::vector<platform::Key> script,
                                                         TerminalOptions options, std::string& error);

}  // namespace frontend::term
