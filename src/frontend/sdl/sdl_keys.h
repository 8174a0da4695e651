#pragma once
// A modern keyboard's events turned into the PC's keys.
//
// Characters come from text-input events, so the keyboard layout (and any
// input method) decides what a key types; key-down events give only the
// keys that have no character of their own (function keys, arrows, Enter,
// Esc, Backspace, Tab, Del, ...) and the Ctrl combinations, for which no
// text event comes.  So no key is typed twice.
#include <SDL.h>

#include <optional>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace frontend {

// The PC key for a key-down event (key code and modifier state), or nothing
// when the key types a character (its text event brings it) or the PC has no
// such key.
//
//   F1-F10           scan 59-68; with Shift 84-93, Ctrl 94-103, Alt 104-113
//   F11, F12         scan 133, 134 (Shift 135, 136; Ctrl 137, 138; Alt 139, 140)
//   arrows, Home, End, PgUp, PgDn, Ins, Del   their scan codes (Shift and Alt
//                    change nothing); with Ctrl: Left 115, Right 116, End 117,
//                    PgDn 118, Home 119, PgUp 132, Up 141, Down 145, Ins 146,
//                    Del 147
//   the keypad       the same keys when Num Lock is off (with it on the
//                    digits come as text)
//   Enter (both)     13, with Ctrl 10
//   Backspace        8, with Ctrl 127
//   Tab              9, with Shift scan 15
//   Esc              27
//   Ctrl+A..Ctrl+Z   1-26; Ctrl+[ 27, Ctrl+\ 28, Ctrl+] 29 (not with Alt,
//                    so that AltGr layouts keep their characters)
std::optional<platform::Key> KeyFromKeyDown(SDL_Keycode sym, Uint16 mod);

// The characters of a text-input event (UTF-8) as code page 437 keys;
// characters code page 437 lacks, and control characters, are left out.
std::vector<platform::Key> KeysFromText(std::string_view utf8);

}  // namespace frontend
