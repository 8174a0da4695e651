#pragma once
// Key scripts: the keys a scripted run types, written as UTF-8 text.
//
// Line breaks are ignored.  Every other character is typed as it stands
// (mapped to code page 437).  Keys without a character of their own are
// written as tokens in angle brackets: <Enter> <Esc> <Bksp> <Tab>
// <CtrlEnter> <F1>..<F10> <Up> <Down> <Left> <Right> <Home> <End> <PgUp>
// <PgDn> <Del> <CtrlLeft> <CtrlRight> <CtrlPgUp> <CtrlPgDn>, and <Lt> for a
// literal "<".  Token names are matched without regard to letter case.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frontend.h"
#include "platform/keyboard.h"

namespace frontend {

// A script that cannot be typed; what() names the offending token or
// character and where it stands (line and column, 1-based, in characters).
class KeyScriptError : public std::runtime_error {
 public:
  KeyScriptError(const std::string& message, int line, int column);
  int line() const { return line_; }
  int column() const { return column_; }

 private:
  int line_;
  int column_;
};

// Turns script text into keys.  Throws KeyScriptError for an unknown token,
// a "<" that does not open a token, a character code page 437 lacks, a NUL
// character, or text that is not UTF-8.  A byte order mark at the start is
// skipped.
std::vector<platform::Key> ParseKeyScript(std::string_view utf8);

// Writes keys as a script that ParseKeyScript reads back unchanged:
// printable ASCII as it stands, "<" as <Lt>, keys with a token as the token,
// other characters as their Unicode form.  Throws std::invalid_argument for
// a key no script can type (the character 0, an extended key without a
// token).
std::string EncodeKeyScript(const std::vector<platform::Key>& keys);

// The token name of a key ("Enter", "F5", "CtrlPgUp"), or "" when it has none.
std::string KeyTokenName(platform::Key key);

// Types a script's keys ahead of the program, one key whenever the keyboard
// queue is empty.  Every front end that takes --keys feeds its keyboard from
// one of these before it looks at a person's input.
class ScriptFeeder {
 public:
  ScriptFeeder() = default;
  explicit ScriptFeeder(std::vector<platform::Key> keys) : keys_(std::move(keys)) {}

  // Pushes the next key when the queue is empty and keys are left; true when
  // it pushed one.
  bool Feed(platform::Keyboard& keyboard);
  bool done() const { return next_ >= keys_.size(); }
  // Keys not yet typed.
  std::vector<platform::Key> Remaining() const;
  // What a program handing over to another leaves unread: the keys waiting
  // in the keyboard queue (taken out of it), then the keys not yet typed.
  std::vector<platform::Key> TakeUnread(platform::Keyboard& keyboard) const;

 private:
  std::vector<platform::Key> keys_;
  std::size_t next_ = 0;
};

// A front end that types a script ahead of its other input.
class ScriptedFrontend : public platform::Frontend {
 public:
  virtual const ScriptFeeder& feeder() const = 0;
};

}  // namespace frontend
