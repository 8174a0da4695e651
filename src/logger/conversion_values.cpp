/*
 * Turns bytes that arrive in pieces into numbers, with a state machine whose state and collected
 * text last from one Feed to the next. A plain value lying wholly inside a piece is converted
 * straight from the caller's buffer; quoted values and those running over a piece's end are
 * gathered in text_ first. End has to follow the last Feed, or a value with no separator after it
 * is not handed on.
 */
#include "logger/conversion_values.h"

#include <algorithm>
#include <string_view>

#include "logger/conversion_record.h"
#include "platform/files.h"

namespace logger {
namespace {

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
inline bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The first comma or line end in [p, end), or end.
inline const char* PlainEnd(const char* p, const char* end) {
  while (p < end && *p != ',' && !IsLineEnd(*p)) ++p;
  return p;
}

// A value without quotes: its first kMaxLineLength bytes, blanks at the
// end dropped.
inline double PlainValue(std::string_view text) {
  // The cut comes before the blanks are dropped, so blanks that the cut leaves at the end go too.
  if (text.size() > platform::kMaxLineLength) text = text.substr(0, platform::kMaxLineLength);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return ReadingValue(text);
}

}  // namespace

void ValueScanner::Keep(const char* p, const char* end) {
  // Clamping the size first keeps the unsigned subtraction from wrapping. Once text_ is full, room
  // is 0 and further bytes are skipped.
  const size_t room = platform::kMaxLineLength - std::min(text_.size(), platform::kMaxLineLength);
  text_.append(p, std::min(room, static_cast<size_t>(end - p)));
}

void ValueScanner::Feed(const char* p, const char* end, std::vector<double>& out) {
  while (p < end) {
    switch (state_) {
      case State::kBetween: {
        while (p < end && (IsBlank(*p) || IsLineEnd(*p))) ++p;
        if (p == end) return;
        if (*p == '"') {
          ++p;
          text_.clear();
          state_ = State::kQuoted;
          break;
        }
        const char* q = PlainEnd(p, end);
        if (q == end) {  // goes on in the next piece
          text_.clear();
          Keep(p, q);
          state_ = State::kPlain;
          return;
        }
        // A comma met here at once is an empty value: "1,,2" followed by a comma hands on three
        // values.
        out.push_back(PlainValue(std::string_view(p, static_cast<size_t>(q - p))));
        p = q + 1;  // the LF of a CR LF is a line end the next value skips
        break;
      }
      case State::kPlain: {
        const char* q = PlainEnd(p, end);
        Keep(p, q);
        if (q == end) return;
        out.push_back(PlainValue(text_));
        state_ = State::kBetween;
        p = q + 1;
        break;
      }
      case State::kQuoted: {
        const char* q = p;
        while (q < end && *q != '"' && !IsLineEnd(*q)) ++q;
        Keep(p, q);
        if (q == end) return;
        if (*q == '"') {
          state_ = State::kAfterQuote;
        } else {
          // ReadingValue is called directly, not through PlainValue, which would drop the blanks
          // inside the quotes.
          out.push_back(ReadingValue(text_));
          state_ = State::kBetween;
        }
        p = q + 1;
        break;
      }
      case State::kAfterQuote: {
        const char* q = PlainEnd(p, end);
        if (q == end) return;
        out.push_back(ReadingValue(text_));
        state_ = State::kBetween;
        p = q + 1;
        break;
      }
    }
  }
}

void ValueScanner::End(std::vector<double>& out) {
  switch (state_) {
    // Data ending in a separator add no empty value: "1," gives one value.
    case State::kBetween: return;
    case State::kPlain: out.push_back(PlainValue(text_)); break;
    case State::kQuoted:
    case State::kAfterQuote: out.push_back(ReadingValue(text_)); break;
  }
  state_ = State::kBetween;
}

}  // namespace logger
