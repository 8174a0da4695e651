/*
 * Cuts bytes into lines and checks, reads or prints the text in them. SplitLines takes a whole
 * file at once, while LineSplitter carries an unfinished line from one Add to the next, since
 * serial input comes in pieces. They differ over a lone LF: it ends a line in the first and
 * vanishes in the second.
 */
#include "simulator/lines.h"

namespace simulator {

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // a line has started and not ended
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == kCR || c == kLF) {
      lines.push_back(line);
      line.clear();
      open = false;
      // Without this skip "a\r\nb" would give "a", an empty line and "b".
      if (c == kCR && i + 1 < bytes.size() && bytes[i + 1] == kLF) ++i;
    } else {
      line.push_back(c);
      open = true;
    }
  }
  if (open) lines.push_back(line);
  return lines;
}

std::string Trim(std::string_view text) {
  size_t b = text.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = text.find_last_not_of(" \t");
  return std::string(text.substr(b, e - b + 1));
}

bool IsSafeName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  if (name.front() == '.') return false;
  if (name.find("..") != std::string_view::npos) return false;
  // Unsigned, so that bytes from 128 up pass; as negative chars they would fall under the test for
  // control characters.
  for (unsigned char c : name) {
    if (c == '/' || c == '\\' || c < 32 || c == 127) return false;
  }
  return true;
}

std::string Escape(std::string_view bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    switch (c) {
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\\': out += "\\\\"; break;
      default:
        if (c < 32 || c >= 127) {
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

bool ParseSeconds(std::string_view text, double* value) {
  // Digits with at most one decimal point; no sign, no exponent.
  if (text.empty() || text == ".") return false;
  // scale is 0 until the point is seen, then the weight of the latest digit: in "2.5" the 5 is
  // added as 5 * 0.1. *value is written only on success.
  double whole = 0, scale = 0;
  for (char c : text) {
    if (c == '.') {
      if (scale != 0) return false;
      scale = 1;
    } else if (c >= '0' && c <= '9') {
      if (scale != 0) {
        scale /= 10;
        whole += (c - '0') * scale;
      } else {
        whole = whole * 10 + (c - '0');
      }
    } else {
      return false;
    }
  }
  if (whole > 3600) return false;
  *value = whole;
  return true;
}

std::vector<std::string> LineSplitter::Add(std::string_view bytes) {
  std::vector<std::string> lines;
  for (char c : bytes) {
    if (c == kLF) continue;
    if (c == kCR) {
      lines.push_back(std::move(pending_));
      // A moved-from string has unspecified contents, so it is emptied before the next line
      // starts.
      pending_.clear();
    } else {
      pending_.push_back(c);
    }
  }
  return lines;
}

}  // namespace simulator
