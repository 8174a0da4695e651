/*
 * Translates between key scripts and lists of keys, and types a script into the keyboard queue.
 * Parsing and encoding share one token table, so a key written as a token reads back as the same
 * key; other characters pass between UTF-8 and code page 437. The feeder holds the parsed keys and
 * an index of the next one, which moves on only when a key is handed to an empty queue.
 */
#include "frontend/input/keyscript.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "platform/cp437.h"

namespace frontend {

namespace {

using platform::Key;

struct Token {
  const char* name;
  Key key;
};

// One table for both directions.
const Token kTokens[] = {
    {"Enter", Key::Char(platform::kEnter)},
    {"Esc", Key::Char(platform::kEsc)},
    {"Bksp", Key::Char(platform::kBackspace)},
    {"Tab", Key::Char(platform::kTab)},
    {"CtrlEnter", Key::Char(platform::kCtrlEnter)},
    {"Lt", Key::Char('<')},
    {"F1", Key::Extended(platform::kScanF1)},
    {"F2", Key::Extended(platform::kScanF2)},
    {"F3", Key::Extended(platform::kScanF3)},
    {"F4", Key::Extended(platform::kScanF4)},
    {"F5", Key::Extended(platform::kScanF5)},
    {"F6", Key::Extended(platform::kScanF6)},
    {"F7", Key::Extended(platform::kScanF7)},
    {"F8", Key::Extended(platform::kScanF8)},
    {"F9", Key::Extended(platform::kScanF9)},
    {"F10", Key::Extended(platform::kScanF10)},
    {"Up", Key::Extended(platform::kScanUp)},
    {"Down", Key::Extended(platform::kScanDown)},
    {"Left", Key::Extended(platform::kScanLeft)},
    {"Right", Key::Extended(platform::kScanRight)},
    {"Home", Key::Extended(platform::kScanHome)},
    {"End", Key::Extended(platform::kScanEnd)},
    {"PgUp", Key::Extended(platform::kScanPgUp)},
    {"PgDn", Key::Extended(platform::kScanPgDn)},
    {"Del", Key::Extended(platform::kScanDel)},
    {"CtrlLeft", Key::Extended(platform::kScanCtrlLeft)},
    {"CtrlRight", Key::Extended(platform::kScanCtrlRight)},
    {"CtrlPgUp", Key::Extended(platform::kScanCtrlPgUp)},
    {"CtrlPgDn", Key::Extended(platform::kScanCtrlPgDn)},
};

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Case is ignored for ASCII letters only, so <enter> and <ENTER> name the same key.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// A space or any other character outside this set ends the scan for a token name, which is how a
// stray '<' is noticed.
bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// At least four hex digits, so E9 becomes U+00E9.
std::string CodePointText(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

// Decodes one UTF-8 character at text[pos]; advances pos.  Returns false for
// a malformed sequence (overlong forms, surrogates and values past U+10FFFF
// included).
bool DecodeUtf8(std::string_view text, std::size_t& pos, char32_t& cp) {
  // The caller must make sure that pos is inside the text. The high bits of the first byte tell
  // how many bytes follow: C3 A9 has one, and (03 << 6) | 29 gives E9 hex.
  const auto b0 = static_cast<uint8_t>(text[pos]);
  int extra;
  char32_t min;
  if (b0 < 0x80) {
    cp = b0;
    ++pos;
    return true;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    return false;
  }
  // pos + extra is the index of the last byte needed, so a character cut off by the end of the
  // text is refused.
  if (pos + extra >= text.size()) return false;
  for (int i = 1; i <= extra; ++i) {
    const auto b = static_cast<uint8_t>(text[pos + i]);
    if ((b & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (b & 0x3F);
  }
  // min is the smallest value that needs this length: C0 80 decodes to 0, below 80 hex, and is
  // refused as overlong.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  pos += extra + 1;
  return true;
}

}  // namespace

// The position goes into the message and is also kept as numbers.
KeyScriptError::KeyScriptError(const std::string& message, int line, int column)
    : std::runtime_error("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                         message),
      line_(line),
      column_(column) {}

std::vector<Key> ParseKeyScript(std::string_view text) {
  std::vector<Key> keys;
  std::size_t pos = 0;
  int line = 1;
  int column = 1;
  // A UTF-8 byte order mark is skipped and does not count as a column.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
  while (pos < text.size()) {
    const char c = text[pos];
    // Line ends only lay out the script and type nothing; the Enter key has to be written as
    // <Enter>. A lone CR ends a line too.
    if (c == '\n' || c == '\r') {
      // CR LF is one line end.
      if (c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
      ++pos;
      ++line;
      column = 1;
      continue;
    }
    if (c == '<') {
      std::size_t end = pos + 1;
      while (end < text.size() && IsNameChar(text[end])) ++end;
      // Refuses a token with no closing '>', one broken by another character, as in "a < b", and
      // the empty "<>".
      if (end >= text.size() || text[end] != '>' || end == pos + 1) {
        throw KeyScriptError("'<' does not open a key token such as <Enter> (write <Lt> for a literal '<')",
                             line, column);
      }
      const std::string_view name = text.substr(pos + 1, end - pos - 1);
      const Token* found = nullptr;
      for (const Token& t : kTokens) {
        if (SameName(t.name, name)) {
          found = &t;
          break;
        }
      }
      if (!found) throw KeyScriptError("unknown key token <" + std::string(name) + ">", line, column);
      keys.push_back(found->key);
      // A token counts with its brackets: <Esc> at column 3 moves the column to 8.
      column += static_cast<int>(end + 1 - pos);
      pos = end + 1;
      continue;
    }
    const std::size_t start = pos;
    char32_t cp;
    if (!DecodeUtf8(text, pos, cp)) throw KeyScriptError("the text is not valid UTF-8", line, column);
    int byte;
    if (cp < 0x80) {
      byte = static_cast<int>(cp);  // ASCII, control characters included, types itself
    } else {
      byte = platform::UnicodeToCp437(cp);
    }
    // This test comes before the one for negative values because 0 and "no such character" get
    // different messages.
    if (byte == 0) throw KeyScriptError("a NUL character cannot be typed", line, column);
    if (byte < 0) {
      const std::string shown(text.substr(start, pos - start));
      throw KeyScriptError("character '" + shown + "' (" + CodePointText(cp) + ") has no code page 437 form",
                           line, column);
    }
    keys.push_back(Key::Char(static_cast<uint8_t>(byte)));
    // Columns count characters and not bytes, so a two-byte letter moves the column by one.
    ++column;
  }
  return keys;
}

// Returns an empty string for a key without a token, which the encoder takes as the sign to write
// the character itself.
std::string KeyTokenName(Key key) {
  for (const Token& t : kTokens) {
    if (t.key == key) return t.name;
  }
  return "";
}

// Tokens are tried first, so a '<' goes out as <Lt> and cannot be read back as the start of a
// token. An extended key without a token throws, as the script has no way to express it.
std::string EncodeKeyScript(const std::vector<Key>& keys) {
  std::string out;
  for (const Key& key : keys) {
    const std::string token = KeyTokenName(key);
    if (!token.empty()) {
      out += '<' + token + '>';
    } else if (key.extended()) {
      throw std::invalid_argument(key.scan == 0 ? "the character 0 cannot be written in a key script"
                                                : "extended key with scan code " + std::to_string(key.scan) +
                                                      " has no key token");
    } else if (key.ch < 0x80) {
      // ASCII as it stands; control characters too (the line ends, which a
      // script ignores, have tokens).
      out += static_cast<char>(key.ch);
    } else {
      out += platform::Cp437ToUtf8(std::string(1, static_cast<char>(key.ch)));
    }
  }
  return out;
}

// Hands over at most one key a call, and only to an empty queue, so script keys never pile up
// behind ones not yet read. Returns whether a key was typed.
bool ScriptFeeder::Feed(platform::Keyboard& keyboard) {
  if (done() || !keyboard.empty()) return false;
  keyboard.Push(keys_[next_++]);
  return true;
}

// The keys not yet handed to a keyboard; the feeder keeps its place.
std::vector<Key> ScriptFeeder::Remaining() const {
  return std::vector<Key>(keys_.begin() + static_cast<std::ptrdiff_t>(next_), keys_.end());
}

// Queued keys come first because they were due before the rest of the script. The queue is emptied
// but the feeder does not move on, so feeding it afterwards would type the remaining keys a second
// time.
std::vector<Key> ScriptFeeder::TakeUnread(platform::Keyboard& keyboard) const {
  std::vector<Key> keys;
  Key key;
  while (keyboard.Take(key)) keys.push_back(key);
  const std::vector<Key> rest = Remaining();
  keys.insert(keys.end(), rest.begin(), rest.end());
  return keys;
}

}  // namespace frontend
