#pragma once
// Terminal input: the bytes a terminal sends for keys, turned into the PC's
// keys.  A pure function, so that every sequence can be pinned in a table.
//
// The decoding is our own rather than curses' keypad(): terminals agree on a
// small family of sequences (xterm, VT220, rxvt, the Linux console, tmux and
// screen all use them), and the modified keys the programs need (Ctrl+Left,
// Ctrl+PgUp, Ctrl+Enter) have no terminfo names every terminal fills in.
// Understood:
//   - printable ASCII, and UTF-8 characters mapped to code page 437 (those
//     without a code page 437 form are dropped); a byte that is not UTF-8 is
//     read as Latin-1;
//   - CR = Enter (13), LF = Ctrl+Enter (10; Ctrl+J sends it everywhere),
//     Tab, BS and DEL = Backspace (8), other control characters as they are,
//     except the chords below;
//   - CSI and SS3 cursor, editing and function keys with xterm modifiers
//     (CSI 1;5D, CSI 5;5~), rxvt forms (ESC O d, CSI 5^), the Linux console's
//     F1-F5 (ESC [ [ A..E), xterm's modifyOtherKeys (CSI 27;5;13~) and the
//     CSI u form (CSI 13;5u);
//   - the xterm Alt modifier counts as Ctrl for Left, Right, PgUp and PgDn
//     (terminals that send Alt as an ESC before the key are not followed:
//     Esc pressed just before an arrow would turn into Alt).
// Chords for keys some terminals cannot send or keep for themselves:
//   Ctrl+B = Ctrl+Left, Ctrl+F = Ctrl+Right, Ctrl+U = Ctrl+PgUp,
//   Ctrl+D = Ctrl+PgDn, Alt+1 .. Alt+9, Alt+0 = F1 .. F10, Ctrl+J = Ctrl+Enter,
//   and Ctrl+L redraws the screen.
// An ESC with nothing after it is the Esc key once the input has been quiet
// for the escape delay; ESC followed by any other character is Esc and then
// that character.  Unknown sequences (and the terminal's answers to queries
// other than the device attributes) are skipped whole.
#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace frontend::term {

struct TermEvent {
  enum class Kind {
    kKey,               // a key for the PC's keyboard
    kRedraw,            // the person asks for the screen to be drawn again
    kDeviceAttributes,  // the terminal's answer to CSI c
  };
  Kind kind = Kind::kKey;
  platform::Key key;   // kKey
  bool sixel = false;  // kDeviceAttributes: the terminal draws sixel images

  static TermEvent KeyEvent(platform::Key k) { return TermEvent{Kind::kKey, k, false}; }
  bool operator==(const TermEvent&) const = default;
};

struct DecodeResult {
  std::vector<TermEvent> events;
  // Bytes used; the rest is the start of a sequence still arriving, to be
  // offered again with more bytes (or with quiet = true).
  std::size_t consumed = 0;
};

// Decodes what the terminal sent.  quiet: nothing more has arrived for the
// escape delay, so an unfinished sequence is taken as typed (a lone ESC is
// the Esc key) and everything is consumed.
DecodeResult DecodeTermInput(std::string_view bytes, bool quiet);

}  // namespace frontend::term
