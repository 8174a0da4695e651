/*
 * Turns SDL input into the PC's key codes by two routes. KeyFromKeyDown maps function, cursor,
 * editing and Ctrl keys from key-down events and returns nothing for plain characters;
 * KeysFromText takes those from text input through code page 437 and skips the control characters
 * that belong to the first route.
 */
#include "frontend/sdl/sdl_keys.h"

#include "platform/cp437.h"

namespace frontend {

namespace {

using platform::Key;

// The keys of the editing and cursor blocks (and the keypad without Num
// Lock): the plain scan code and the one with Ctrl.
struct NavKey {
  uint8_t plain;
  uint8_t ctrl;
};

// The dedicated keys are matched before Num Lock is looked at, as it affects only the keypad.
// Keypad 8 without Num Lock acts as Up: 72, or 141 with Ctrl.
std::optional<NavKey> Navigation(SDL_Keycode sym, Uint16 mod) {
  const bool num_lock = (mod & KMOD_NUM) != 0;
  switch (sym) {
    case SDLK_UP: return NavKey{72, 141};
    case SDLK_DOWN: return NavKey{80, 145};
    case SDLK_LEFT: return NavKey{75, 115};
    case SDLK_RIGHT: return NavKey{77, 116};
    case SDLK_HOME: return NavKey{71, 119};
    case SDLK_END: return NavKey{79, 117};
    case SDLK_PAGEUP: return NavKey{73, 132};
    case SDLK_PAGEDOWN: return NavKey{81, 118};
    case SDLK_INSERT: return NavKey{82, 146};
    case SDLK_DELETE: return NavKey{83, 147};
    default: break;
  }
  if (num_lock) return std::nullopt;  // the keypad types digits and a point
  switch (sym) {
    case SDLK_KP_8: return NavKey{72, 141};
    case SDLK_KP_2: return NavKey{80, 145};
    case SDLK_KP_4: return NavKey{75, 115};
    case SDLK_KP_6: return NavKey{77, 116};
    case SDLK_KP_7: return NavKey{71, 119};
    case SDLK_KP_1: return NavKey{79, 117};
    case SDLK_KP_9: return NavKey{73, 132};
    case SDLK_KP_3: return NavKey{81, 118};
    case SDLK_KP_0: return NavKey{82, 146};
    case SDLK_KP_PERIOD: return NavKey{83, 147};
    default: return std::nullopt;
  }
}

// Decodes one UTF-8 sequence at text[i], advancing i; nothing for a broken
// sequence (one byte is skipped).
std::optional<char32_t> NextCodePoint(std::string_view text, size_t& i) {
  const auto b0 = static_cast<uint8_t>(text[i++]);
  if (b0 < 0x80) return b0;
  int len = 0;
  char32_t cp = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 1, cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 2, cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 3, cp = b0 & 0x07;
  } else {
    return std::nullopt;
  }
  // Checked before any continuation byte is read, so a sequence cut off by the end of the text
  // cannot read past it.
  if (i + len > text.size()) return std::nullopt;
  for (int k = 0; k < len; ++k) {
    const auto b = static_cast<uint8_t>(text[i + k]);
    // i still stands just after the lead byte, so the next call resumes with the byte that follows
    // it.
    if ((b & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits: C3 A9 starts as 3, then 3 * 64 + 41 gives 233, U+00E9.
    cp = (cp << 6) | (b & 0x3F);
  }
  i += len;
  return cp;
}

}  // namespace

std::optional<Key> KeyFromKeyDown(SDL_Keycode sym, Uint16 mod) {
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool shift = (mod & KMOD_SHIFT) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;

  if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    const int n = sym - SDLK_F1;
    // Alt wins over Ctrl, and Ctrl over Shift. Ctrl+F5 has n = 4 and gives 94 + 4 = 98.
    const int base = alt ? 104 : ctrl ? 94 : shift ? 84 : 59;
    return Key::Extended(static_cast<uint8_t>(base + n));
  }
  if (sym == SDLK_F11 || sym == SDLK_F12) {
    const int n = sym == SDLK_F11 ? 0 : 1;
    const int base = alt ? 139 : ctrl ? 137 : shift ? 135 : 133;
    return Key::Extended(static_cast<uint8_t>(base + n));
  }
  if (const std::optional<NavKey> nav = Navigation(sym, mod)) return Key::Extended(ctrl ? nav->ctrl : nav->plain);

  switch (sym) {
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return Key::Char(ctrl ? platform::kCtrlEnter : platform::kEnter);
    case SDLK_BACKSPACE: return Key::Char(ctrl ? 127 : platform::kBackspace);
    case SDLK_TAB: return shift ? Key::Extended(15) : Key::Char(platform::kTab);
    case SDLK_ESCAPE: return Key::Char(platform::kEsc);
    default: break;
  }
  // Ctrl together with Alt or the mode key can be how a layout types a character, so those
  // combinations are left to the text route.
  if (ctrl && !alt && (mod & KMOD_MODE) == 0) {
    // Letters map to 1 through 26, so Ctrl+C gives 3.
    if (sym >= SDLK_a && sym <= SDLK_z) return Key::Char(static_cast<uint8_t>(sym - SDLK_a + 1));
    if (sym == SDLK_LEFTBRACKET) return Key::Char(27);
    if (sym == SDLK_BACKSLASH) return Key::Char(28);
    if (sym == SDLK_RIGHTBRACKET) return Key::Char(29);
  }
  return std::nullopt;
}

std::vector<Key> KeysFromText(std::string_view utf8) {
  std::vector<Key> keys;
  size_t i = 0;
  while (i < utf8.size()) {
    const std::optional<char32_t> cp = NextCodePoint(utf8, i);
    // Skipping cannot stall the loop, since NextCodePoint moves i on by at least one byte even
    // when it returns nothing.
    if (!cp || *cp < 0x20 || *cp == 0x7F) continue;
    const int byte = platform::UnicodeToCp437(*cp);
    if (byte > 0) keys.push_back(Key::Char(static_cast<uint8_t>(byte)));
  }
  return keys;
}

}  // namespace frontend
