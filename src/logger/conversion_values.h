#pragma once
// The values of a logger data file taken from its bytes in memory, a piece
// at a time, exactly as Files::ReadValue reads them one after another from
// the file: leading blanks and line ends skipped; a value ends at a comma
// or a line end (the separator taken with it) or where the data end;
// blanks at its end dropped; a value in double quotes may hold commas,
// ends at its closing quote (the rest up to the separator dropped) or at a
// line end, and keeps its blanks; at most platform::kMaxLineLength bytes
// of a value are kept.  Each value is handed on as ReadingValue reads it.
//
// A line end ends every value, so the values of bytes that start after a
// line end do not depend on what came before: pieces of a file cut after
// line ends can be read apart, each with a scanner of its own.
#include <string>
#include <vector>

namespace logger {

class ValueScanner {
 public:
  // Appends the values that end in [p, end) (the first may have begun in
  // an earlier piece); a value still open at `end` waits for the next
  // piece.
  void Feed(const char* p, const char* end, std::vector<double>& out);
  // The data end here: a value still open is complete.
  void End(std::vector<double>& out);
  // No value is open (the last byte taken ended one, or only blanks and
  // line ends were seen since).
  bool between() const { return state_ == State::kBetween; }

 private:
  enum class State { kBetween, kPlain, kQuoted, kAfterQuote };
  void Keep(const char* p, const char* end);
  State state_ = State::kBetween;
  std::string text_;  // the open value's bytes so far
};

}  // namespace logger
