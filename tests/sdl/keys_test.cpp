// Keyboard events of the window turned into the PC's keys.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "frontend/sdl/sdl_keys.h"

namespace frontend {
namespace {

using platform::Key;

// Checks the two routes by which window input becomes PC keys, each with a table of cases run
// through one loop. KeyFromKeyDown takes a key symbol and modifier state and gives at most one
// key, while KeysFromText takes UTF-8 text and gives a key for each character it can express in
// code page 437. The routes must not overlap: a plain letter yields nothing on key-down because
// its text event delivers it, and Enter or Tab yields nothing as text because key-down does. A key
// answered by both would be typed twice.
struct KeyCase {
  const char* what;
  SDL_Keycode sym;
  Uint16 mod;
  std::optional<Key> want;
};

TEST(WindowKeys, KeyDownTable) {
  // Plain F1 to F10 run from 59 to 68, but F11 is 133 rather than 69, so the codes can't be
  // computed by one offset. The rows mix left and right modifiers so that either side has to
  // count.
  const std::vector<KeyCase> cases = {
      {"F1", SDLK_F1, KMOD_NONE, Key::Extended(59)},
      {"F10", SDLK_F10, KMOD_NONE, Key::Extended(68)},
      {"Shift+F1", SDLK_F1, KMOD_LSHIFT, Key::Extended(84)},
      {"Ctrl+F10", SDLK_F10, KMOD_RCTRL, Key::Extended(103)},
      {"Alt+F2", SDLK_F2, KMOD_LALT, Key::Extended(105)},
      {"F11", SDLK_F11, KMOD_NONE, Key::Extended(133)},
      {"F12", SDLK_F12, KMOD_NONE, Key::Extended(134)},
      {"Up", SDLK_UP, KMOD_NONE, Key::Extended(72)},
      {"Down", SDLK_DOWN, KMOD_NONE, Key::Extended(80)},
      {"Left", SDLK_LEFT, KMOD_NONE, Key::Extended(75)},
      {"Right", SDLK_RIGHT, KMOD_NONE, Key::Extended(77)},
      {"Home", SDLK_HOME, KMOD_NONE, Key::Extended(71)},
      {"End", SDLK_END, KMOD_NONE, Key::Extended(79)},
      {"PgUp", SDLK_PAGEUP, KMOD_NONE, Key::Extended(73)},
      {"PgDn", SDLK_PAGEDOWN, KMOD_NONE, Key::Extended(81)},
      {"Del", SDLK_DELETE, KMOD_NONE, Key::Extended(83)},
      {"Ins", SDLK_INSERT, KMOD_NONE, Key::Extended(82)},
      {"Shift+Left is Left", SDLK_LEFT, KMOD_LSHIFT, Key::Extended(75)},
      {"Ctrl+Left", SDLK_LEFT, KMOD_LCTRL, Key::Extended(115)},
      {"Ctrl+Right", SDLK_RIGHT, KMOD_RCTRL, Key::Extended(116)},
      {"Ctrl+PgUp", SDLK_PAGEUP, KMOD_LCTRL, Key::Extended(132)},
      {"Ctrl+PgDn", SDLK_PAGEDOWN, KMOD_LCTRL, Key::Extended(118)},
      {"Ctrl+Home", SDLK_HOME, KMOD_LCTRL, Key::Extended(119)},
      {"Ctrl+End", SDLK_END, KMOD_LCTRL, Key::Extended(117)},
      {"Enter", SDLK_RETURN, KMOD_NONE, Key::Char(13)},
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NUM, Key::Char(13)},
      {"Ctrl+Enter", SDLK_RETURN, KMOD_LCTRL, Key::Char(10)},
      {"Ctrl+keypad Enter", SDLK_KP_ENTER, KMOD_RCTRL, Key::Char(10)},
      {"Shift+Enter", SDLK_RETURN, KMOD_LSHIFT, Key::Char(13)},
      {"Esc", SDLK_ESCAPE, KMOD_NONE, Key::Char(27)},
      {"Backspace", SDLK_BACKSPACE, KMOD_NONE, Key::Char(8)},
      {"Ctrl+Backspace", SDLK_BACKSPACE, KMOD_LCTRL, Key::Char(127)},
      {"Tab", SDLK_TAB, KMOD_NONE, Key::Char(9)},
      {"Shift+Tab", SDLK_TAB, KMOD_LSHIFT, Key::Extended(15)},
      {"Ctrl+A", SDLK_a, KMOD_LCTRL, Key::Char(1)},
      {"Ctrl+Z", SDLK_z, KMOD_RCTRL, Key::Char(26)},
      {"Ctrl+[", SDLK_LEFTBRACKET, KMOD_LCTRL, Key::Char(27)},
      // Keypad without Num Lock: the cursor keys; with Ctrl their Ctrl codes.
      {"keypad 8, no Num Lock", SDLK_KP_8, KMOD_NONE, Key::Extended(72)},
      {"keypad 3, no Num Lock", SDLK_KP_3, KMOD_NONE, Key::Extended(81)},
      {"keypad point, no Num Lock", SDLK_KP_PERIOD, KMOD_NONE, Key::Extended(83)},
      {"Ctrl+keypad 4, no Num Lock", SDLK_KP_4, KMOD_LCTRL, Key::Extended(115)},
      // Keys that type a character come as text, never here too.
      {"keypad 8 with Num Lock", SDLK_KP_8, KMOD_NUM, std::nullopt},
      {"a", SDLK_a, KMOD_NONE, std::nullopt},
      {"Shift+a", SDLK_a, KMOD_LSHIFT, std::nullopt},
      {"space", SDLK_SPACE, KMOD_NONE, std::nullopt},
      {"digit", SDLK_5, KMOD_NONE, std::nullopt},
      // AltGr (Ctrl+Alt on some systems) keeps its characters.
      {"Ctrl+Alt+q", SDLK_q, KMOD_LCTRL | KMOD_RALT, std::nullopt},
      {"AltGr mode+q", SDLK_q, KMOD_LCTRL | KMOD_MODE, std::nullopt},
      {"a modifier alone", SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
      {"a key the PC lacks", SDLK_PRINTSCREEN, KMOD_NONE, std::nullopt},
  };
  for (const KeyCase& c : cases) {
    const std::optional<Key> got = KeyFromKeyDown(c.sym, c.mod);
    // Presence is compared first and ends the test on a mismatch, because reading c.want below is
    // undefined when it holds no key. Rows expecting std::nullopt are settled here.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.what;
    if (got) {
      EXPECT_EQ(got->ch, c.want->ch) << c.what;
      EXPECT_EQ(got->scan, c.want->scan) << c.what;
    }
  }
}

TEST(WindowKeys, TextTable) {
  struct TextCase {
    const char* what;
    // A hex escape in a C++ literal swallows every hex digit after it. "\xE2\x94z" works because z
    // is not one; a following letter from a to f would need a split literal.
    std::string utf8;
    std::vector<uint8_t> want;
  };
  // In the last row E2 announces a three-byte sequence, but z cannot continue it, so the broken
  // start is dropped and z still comes through.
  const std::vector<TextCase> cases = {
      {"ASCII letter", "a", {'a'}},
      {"shifted", "A", {'A'}},
      {"less-than", "<", {'<'}},
      {"space", " ", {' '}},
      {"German umlaut", "\xC3\xA4", {0x84}},            // ä
      {"Scandinavian", "\xC3\x85", {0x8F}},             // Å
      {"box drawing", "\xE2\x94\x82", {0xB3}},          // │
      {"several at once (input method)", "ab\xC3\xA9", {'a', 'b', 0x82}},  // é
      {"no cp437 form", "\xE2\x82\xAC", {}},             // €
      {"control characters", "\r\t\x7F", {}},
      {"broken UTF-8 is skipped", "\xC3", {}},
      {"broken sequence keeps what follows", "\xE2\x94z", {'z'}},
  };
  for (const TextCase& c : cases) {
    std::vector<uint8_t> got;
    for (const Key& k : KeysFromText(c.utf8)) {
      // Only ch is collected below, so an extended key with a matching ch would go unnoticed
      // without this check.
      EXPECT_FALSE(k.extended()) << c.what;
      got.push_back(k.ch);
    }
    // Comparing whole vectors also catches lost, extra or reordered keys; an empty want passes
    // only if no key came.
    EXPECT_EQ(got, c.want) << c.what;
  }
}

}  // namespace
}  // namespace frontend
