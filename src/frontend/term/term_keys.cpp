#include "frontend/term/term_keys.h"

#include <optional>

#include "platform/cp437.h"

namespace frontend::term {

namespace {

using platform::Key;

// A sequence longer than this without its final byte is noise, not a key.
constexpr std::size_t kMaxSequence = 64;

constexpr uint8_t kEscByte = 0x1B;

struct Mods {
  bool ctrl = false;
  bool alt = false;
};

// xterm's modifier parameter: 1 + (shift 1 | alt 2 | ctrl 4 | meta 8).
Mods ModsFromParam(int param) {
  Mods m;
  if (param < 2) return m;
  const int bits = param - 1;
  m.alt = (bits & (2 | 8)) != 0;
  m.ctrl = (bits & 4) != 0;
  return m;
}

// The key with Ctrl held, for the four keys that have a Ctrl form the
// programs read; other keys stay as they are.
Key WithCtrl(Key key) {
  if (!key.extended()) return key;
  switch (key.scan) {
    case platform::kScanLeft:
      return Key::Extended(platform::kScanCtrlLeft);
    case platform::kScanRight:
      return Key::Extended(platform::kScanCtrlRight);
    case platform::kScanPgUp:
      return Key::Extended(platform::kScanCtrlPgUp);
    case platform::kScanPgDn:
      return Key::Extended(platform::kScanCtrlPgDn);
    default:
      return key;
  }
}

Key Modified(Key key, Mods mods) { return (mods.ctrl || mods.alt) ? WithCtrl(key) : key; }

// A Unicode character typed as a key; nullopt when code page 437 lacks it.
std::optional<Key> CharKey(char32_t cp) {
  const int b = platform::UnicodeToCp437(cp);
  if (b <= 0) return std::nullopt;
  return Key::Char(static_cast<uint8_t>(b));
}

// Control characters and ASCII.
std::optional<TermEvent> ByteEvent(uint8_t b) {
  switch (b) {
    case 0x0D:
      return TermEvent::KeyEvent(Key::Char(platform::kEnter));
    case 0x0A:
      return TermEvent::KeyEvent(Key::Char(platform::kCtrlEnter));
    case 0x09:
      return TermEvent::KeyEvent(Key::Char(platform::kTab));
    case 0x08:
    case 0x7F:
      return TermEvent::KeyEvent(Key::Char(platform::kBackspace));
    case 0x0C:  // Ctrl+L
      return TermEvent{TermEvent::Kind::kRedraw, {}};
    case 0x02:  // Ctrl+B
      return TermEvent::KeyEvent(Key::Extended(platform::kScanCtrlLeft));
    case 0x06:  // Ctrl+F
      return TermEvent::KeyEvent(Key::Extended(platform::kScanCtrlRight));
    case 0x15:  // Ctrl+U
      return TermEvent::KeyEvent(Key::Extended(platform::kScanCtrlPgUp));
    case 0x04:  // Ctrl+D
      return TermEvent::KeyEvent(Key::Extended(platform::kScanCtrlPgDn));
    case 0x00:  // Ctrl+Space: the PC has no such character
      return std::nullopt;
    default:
      return TermEvent::KeyEvent(Key::Char(b));
  }
}

// A character code reported in a CSI 27;m;code~ or CSI code;m u sequence.
std::optional<Key> ReportedCharKey(int code, Mods mods) {
  switch (code) {
    case 13:
      return Key::Char(mods.ctrl ? platform::kCtrlEnter : platform::kEnter);
    case 10:
      return Key::Char(platform::kCtrlEnter);
    case 9:
      return Key::Char(platform::kTab);
    case 8:
    case 127:
      return Key::Char(platform::kBackspace);
    case 27:
      return Key::Char(platform::kEsc);
    default:
      break;
  }
  if (code <= 0 || code > 0x10FFFF) return std::nullopt;
  if (mods.alt && !mods.ctrl && code >= '0' && code <= '9') {
    // Alt+1 .. Alt+9, Alt+0: F1 .. F10, as when sent as ESC and the digit.
    const int n = code == '0' ? 10 : code - '0';
    return Key::Extended(static_cast<uint8_t>(platform::kScanF1 + n - 1));
  }
  if (mods.ctrl) {
    if (code >= 'a' && code <= 'z') return Key::Char(static_cast<uint8_t>(code - 'a' + 1));
    if (code >= 'A' && code <= 'Z') return Key::Char(static_cast<uint8_t>(code - 'A' + 1));
  }
  return CharKey(static_cast<char32_t>(code));
}

std::optional<Key> TildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return Key::Extended(platform::kScanHome);
    case 4:
    case 8:
      return Key::Extended(platform::kScanEnd);
    case 3:
      return Key::Extended(platform::kScanDel);
    case 5:
      return Key::Extended(platform::kScanPgUp);
    case 6:
      return Key::Extended(platform::kScanPgDn);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return Key::Extended(static_cast<uint8_t>(platform::kScanF1 + number - 11));
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return Key::Extended(static_cast<uint8_t>(platform::kScanF6 + number - 17));
    default:  // Insert, F11, F12 and the rest: not keys the programs know
      return std::nullopt;
  }
}

// Cursor keys and F1-F4 named by a letter (CSI and SS3 share them).
std::optional<Key> LetterKey(uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
      return Key::Extended(platform::kScanUp);
    case 'B':
      return Key::Extended(platform::kScanDown);
    case 'C':
      return Key::Extended(platform::kScanRight);
    case 'D':
      return Key::Extended(platform::kScanLeft);
    case 'H':
      return Key::Extended(platform::kScanHome);
    case 'F':
      return Key::Extended(platform::kScanEnd);
    case 'P':
      return Key::Extended(platform::kScanF1);
    case 'Q':
      return Key::Extended(platform::kScanF2);
    case 'R':
      return Key::Extended(platform::kScanF3);
    case 'S':
      return Key::Extended(platform::kScanF4);
    default:
      return std::nullopt;
  }
}

// Numbers of a CSI parameter string ("1;5", "27;5;13"); an empty field is
// -1.  Sub-parameters after ':' are left out.
std::vector<int> Params(std::string_view p) {
  std::vector<int> out;
  int value = -1;
  bool in_sub = false;
  for (char c : p) {
    if (c == ';') {
      out.push_back(value);
      value = -1;
      in_sub = false;
    } else if (c == ':') {
      in_sub = true;
    } else if (c >= '0' && c <= '9' && !in_sub) {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 0x10FFFF) value = 0x10FFFF;
    }
  }
  out.push_back(value);
  return out;
}

int ParamAt(const std::vector<int>& params, std::size_t i, int fallback) {
  return i < params.size() && params[i] >= 0 ? params[i] : fallback;
}

// One complete CSI sequence: parameter bytes and the final byte.
std::optional<TermEvent> CsiEvent(std::string_view params_text, uint8_t final_byte) {
  if (!params_text.empty() && (params_text[0] == '?' || params_text[0] == '>' || params_text[0] == '=')) {
    // An answer from the terminal; only the device attributes matter.
    if (params_text[0] == '?' && final_byte == 'c') {
      TermEvent e{TermEvent::Kind::kDeviceAttributes, {}};
      const std::vector<int> attrs = Params(params_text.substr(1));
      for (std::size_t i = 1; i < attrs.size(); ++i) {
        if (attrs[i] == 4) e.sixel = true;
      }
      return e;
    }
    return std::nullopt;
  }
  const std::vector<int> params = Params(params_text);
  const Mods mods = ModsFromParam(ParamAt(params, 1, 1));
  std::optional<Key> key;
  switch (final_byte) {
    case '~':
      if (ParamAt(params, 0, 0) == 27) {
        key = ReportedCharKey(ParamAt(params, 2, 0), ModsFromParam(ParamAt(params, 1, 1)));
        break;
      }
      key = TildeKey(ParamAt(params, 0, 0));
      if (key) key = Modified(*key, mods);
      break;
    case '^':  // rxvt: Ctrl
    case '@':  // rxvt: Ctrl+Shift
      key = TildeKey(ParamAt(params, 0, 0));
      if (key) key = WithCtrl(*key);
      break;
    case '$':  // rxvt: Shift
      key = TildeKey(ParamAt(params, 0, 0));
      break;
    case 'u':
      key = ReportedCharKey(ParamAt(params, 0, 0), mods);
      break;
    case 'a':  // rxvt Shift+cursor keys
    case 'b':
    case 'c':
    case 'd':
      key = LetterKey(static_cast<uint8_t>(final_byte - 'a' + 'A'));
      break;
    default:
      key = LetterKey(final_byte);
      if (key) key = Modified(*key, mods);
      break;
  }
  if (!key) return std::nullopt;
  return TermEvent::KeyEvent(*key);
}

std::optional<TermEvent> Ss3Event(std::string_view params_text, uint8_t final_byte) {
  std::optional<Key> key;
  if (final_byte >= 'a' && final_byte <= 'd') {
    // rxvt: Ctrl+cursor keys
    key = WithCtrl(*LetterKey(static_cast<uint8_t>(final_byte - 'a' + 'A')));
  } else if (final_byte == 'M') {
    key = Key::Char(platform::kEnter);  // keypad Enter
  } else if (final_byte >= 'j' && final_byte <= 'y') {
    // The keypad in application mode.
    static constexpr char kKeypad[] = "*+,-./0123456789";
    key = Key::Char(static_cast<uint8_t>(kKeypad[final_byte - 'j']));
  } else if (final_byte == 'X') {
    key = Key::Char('=');
  } else {
    key = LetterKey(final_byte);
    // Old xterms put the modifier straight after the O: ESC O 5 D.
    if (key && !params_text.empty()) key = Modified(*key, ModsFromParam(ParamAt(Params(params_text), 0, 1)));
  }
  if (!key) return std::nullopt;
  return TermEvent::KeyEvent(*key);
}

// Result of one escape sequence at the front of the input.
struct Escape {
  enum Status { kIncomplete, kDone } status = kIncomplete;
  std::size_t length = 0;
  std::optional<TermEvent> event;
};

bool IsFinal(uint8_t b) { return b >= 0x40 && b <= 0x7E; }

Escape DecodeEscape(std::string_view s, bool quiet) {
  // s[0] is ESC.
  auto lone_esc = [&]() {
    if (!quiet) return Escape{};
    return Escape{Escape::kDone, 1, TermEvent::KeyEvent(Key::Char(platform::kEsc))};
  };
  if (s.size() < 2) return lone_esc();
  const auto second = static_cast<uint8_t>(s[1]);

  if (second == '[') {
    if (s.size() >= 3 && s[2] == '[') {
      // Linux console F1-F5: ESC [ [ A..E
      if (s.size() < 4) return lone_esc();
      const auto letter = static_cast<uint8_t>(s[3]);
      Escape e{Escape::kDone, 4, std::nullopt};
      if (letter >= 'A' && letter <= 'E') {
        e.event = TermEvent::KeyEvent(Key::Extended(static_cast<uint8_t>(platform::kScanF1 + letter - 'A')));
      }
      return e;
    }
    for (std::size_t i = 2; i < s.size(); ++i) {
      const auto b = static_cast<uint8_t>(s[i]);
      if (IsFinal(b)) return Escape{Escape::kDone, i + 1, CsiEvent(s.substr(2, i - 2), b)};
      if (b < 0x20 || b > 0x3F) {
        // Not a CSI after all (a control byte or text broke in): ESC alone.
        return Escape{Escape::kDone, 1, TermEvent::KeyEvent(Key::Char(platform::kEsc))};
      }
      if (i >= kMaxSequence) return Escape{Escape::kDone, i + 1, std::nullopt};
    }
    return lone_esc();
  }

  if (second == 'O') {
    for (std::size_t i = 2; i < s.size(); ++i) {
      const auto b = static_cast<uint8_t>(s[i]);
      if ((b >= '0' && b <= '9') || b == ';') {
        if (i >= 8) return Escape{Escape::kDone, 1, TermEvent::KeyEvent(Key::Char(platform::kEsc))};
        continue;
      }
      if (IsFinal(b)) return Escape{Escape::kDone, i + 1, Ss3Event(s.substr(2, i - 2), b)};
      return Escape{Escape::kDone, 1, TermEvent::KeyEvent(Key::Char(platform::kEsc))};
    }
    return lone_esc();
  }

  if (second >= '0' && second <= '9') {
    // Alt+1 .. Alt+9, Alt+0: F1 .. F10.
    const int n = second == '0' ? 10 : second - '0';
    return Escape{Escape::kDone, 2, TermEvent::KeyEvent(Key::Extended(static_cast<uint8_t>(platform::kScanF1 + n - 1)))};
  }

  // ESC and then another character: Esc, then that character.
  return Escape{Escape::kDone, 1, TermEvent::KeyEvent(Key::Char(platform::kEsc))};
}

// Length of the UTF-8 sequence a lead byte starts; 0 for a byte that cannot
// start one.
std::size_t Utf8Length(uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

}  // namespace

DecodeResult DecodeTermInput(std::string_view bytes, bool quiet) {
  DecodeResult result;
  std::size_t i = 0;
  auto emit_char = [&](char32_t cp) {
    if (auto key = CharKey(cp)) result.events.push_back(TermEvent::KeyEvent(*key));
  };
  while (i < bytes.size()) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (b == kEscByte) {
      const Escape e = DecodeEscape(bytes.substr(i), quiet);
      if (e.status == Escape::kIncomplete) break;
      if (e.event) result.events.push_back(*e.event);
      i += e.length;
      continue;
    }
    if (b < 0x80) {
      if (b < 0x20 || b == 0x7F) {
        if (auto e = ByteEvent(b)) result.events.push_back(*e);
      } else {
        result.events.push_back(TermEvent::KeyEvent(Key::Char(b)));
      }
      ++i;
      continue;
    }
    const std::size_t len = Utf8Length(b);
    if (len == 0) {
      emit_char(b);  // not UTF-8: Latin-1
      ++i;
      continue;
    }
    if (i + len > bytes.size()) {
      // The rest of the character may still be on its way.
      bool continuation_so_far = true;
      for (std::size_t k = i + 1; k < bytes.size(); ++k) {
        if ((static_cast<uint8_t>(bytes[k]) & 0xC0) != 0x80) continuation_so_far = false;
      }
      if (continuation_so_far && !quiet) break;
      emit_char(b);
      ++i;
      continue;
    }
    char32_t cp = b & (0xFF >> (len + 1));
    bool valid = true;
    for (std::size_t k = 1; k < len; ++k) {
      const auto c = static_cast<uint8_t>(bytes[i + k]);
      if ((c & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!valid || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      emit_char(b);
      ++i;
      continue;
    }
    emit_char(cp);
    i += len;
  }
  result.consumed = i;
  return result;
}

}  // namespace frontend::term
