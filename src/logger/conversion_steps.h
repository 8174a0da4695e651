#pragma once
// What the two ways of converting a pair share (conversion.cpp reads the
// data file a record at a time, conversion_pipeline.cpp a block at a time
// over the cores): the columns of a header record, the number readings of
// values and fields, the flag word, and the dummy record.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "logger/conversion_record.h"
#include "ui/numtext.h"

namespace logger::steps {

inline constexpr size_t kMaxPendingComments = 200;
inline constexpr std::string_view kDummyRecord = "DXXX  9000.000  9000.000  9000.000";

// Columns first..first + count - 1 (1-based) of a record; columns past its
// end read as blanks, as in a record padded to 80 characters.
inline std::string Cols(const std::string& record, size_t first, size_t count) {
  std::string out(count, ' ');
  for (size_t i = 0; i < count; ++i) {
    const size_t at = first - 1 + i;
    if (at < record.size()) out[i] = record[at];
  }
  return out;
}

inline char Col(const std::string& record, size_t column) { return Cols(record, column, 1)[0]; }

inline std::string TrimEnd(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

inline std::string LastChars(const std::string& text, size_t n) {
  return text.size() <= n ? text : text.substr(text.size() - n);
}

// A value as a single-precision reading; values past its range are
// infinities.
inline float ValueOfNumber(double v) {
  if (v > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (v < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}
inline float ValueOf(std::string_view text) { return ValueOfNumber(ReadingValue(text)); }

// A whole-number flag word, rounded; values past the 32-bit range are held
// at its ends.
inline int64_t FlagOfNumber(double number) {
  double v = std::nearbyint(number);
  if (!(v > -2147483647.0)) v = -2147483647.0;  // also a NaN
  if (v > 2147483647.0) v = 2147483647.0;
  return static_cast<int64_t>(v);
}
inline int64_t FlagOf(std::string_view text) { return FlagOfNumber(ReadingValue(text)); }

struct Flags {
  char dipole = 'V';
  bool marker = false;
  int64_t range = 0;
};

inline Flags DecodeFlags(int64_t f) {
  Flags out;
  if (f < 0) f = -f;
  if (f & 128) {
    out.dipole = 'H';
    f -= 128;
  }
  if (f & 64) f -= 64;
  if (f & 16) {
    out.marker = true;
    f -= 16;
  } else if (f & 8) {
    out.marker = true;
    f -= 8;
  }
  out.range = f;
  return out;
}

// Conductivity and inphase of a reading X (or over-range, X = 6), Y with
// the flags' range code, for the line's component letter.
inline void ScaleReading(float x, float y, int64_t range, char component, float& cond, float& inph) {
  cond = 8000.0f;
  inph = 8000.0f;
  if (x == 6.0f) return;
  float cf = 400.0f, inf = 11.52f;
  if (range == 4) {
    cf = 4000.0f;
    inf = 115.2f;
  } else if (range == 5) {
    inf = 115.2f;
  } else if (range == 6) {
    cf = 4000.0f;
  }
  if (component == 'B') {
    cond = x * cf;
    inph = y * inf;
  } else if (component == 'I') {
    cond = 0.0f;
    inph = x * inf;
  } else {
    cond = x * cf;
    inph = 0.0f;
  }
  if (!(std::fabs(cond) <= 8000.0f)) cond = 8000.0f;
  if (!(std::fabs(inph) <= 8000.0f)) inph = 8000.0f;
}

}  // namespace logger::steps
