#pragma once
// Text helpers of the logger simulator: lines of logger files, the lines
// that arrive on the serial line, safe file names and readable escapes.
#include <string>
#include <string_view>
#include <vector>

namespace simulator {

inline constexpr char kCR = '\r';
inline constexpr char kLF = '\n';

// The lines of a file's bytes; a line ends at CR LF, LF or CR. A last line
// without an end counts; an empty file has no lines.
std::vector<std::string> SplitLines(std::string_view bytes);

// The text without blanks (and tabs) at both ends.
std::string Trim(std::string_view text);

// Whether a name received from the line (or given on the command line) may
// name a file of the simulator's directory: not empty, at most 64 bytes, no
// "/" or "\", not "." or "..", no ".." anywhere, no control characters, and
// not starting with "." (which keeps the simulator's own temporary files
// out of reach).
bool IsSafeName(std::string_view name);

// The bytes as printable text: \r, \n, \t, \\ and \xHH for the rest of
// the non-printing bytes.
std::string Escape(std::string_view bytes);

// A number of seconds written as digits with at most one decimal point (no
// sign, no exponent), at most 3600.
bool ParseSeconds(std::string_view text, double* value);

// Cuts the bytes arriving from the PC into lines. A line ends with CR; line
// feeds are dropped wherever they come, so CR LF ends a line once.
class LineSplitter {
 public:
  // Adds the bytes; returns the lines they complete, in order.
  std::vector<std::string> Add(std::string_view bytes);
  // What has arrived of a line not ended yet.
  const std::string& pending() const { return pending_; }
  void Clear() { pending_.clear(); }

 private:
  std::string pending_;
};

}  // namespace simulator
