#pragma once
// What the two ways of converting a pair share (conversion.cpp reads the
// data file a record at a time, conversion_pipeline.cpp a block at a time
// over the cores): the columns of a header record, the number readings of
// values and fields, the flag word, the line and continuation records, the
// comments held for a station, and the dummy record.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "logger/conversion.h"
#include "logger/conversion_record.h"
#include "store/data_file.h"
#include "ui/numtext.h"

namespace logger::steps {

// The conversion's channels.
inline constexpr int kHeader = kConvertHeaderChannel;
inline constexpr int kData = kConvertDataChannel;
inline constexpr int kOut = kConvertOutputChannel;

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

// What the line records of the header file set for the readings after
// them: taken from the first line record (orientations, component, the
// tail of the line record) and from each one (mode, station and its
// increment).
struct LineState {
  bool first_line_done = false;
  int orient_passes = 1;
  char orient_letter = '1';
  char component = 'Q';
  std::string tail;  // column 56 and columns 58-61 of the first line record
  char mode = 'V';
  int mode_passes = 1;
  float increment = 0, station = 0;
  bool next_is_segment_start = false;

  // A line record `r` begins a line: the output's header record before the
  // first line, the line and time records through emit(text), a comment in
  // the record through pending(record).  Returns the line's name (eight
  // columns, blanks kept).
  template <class Emit, class Pending>
  std::string Open(const std::string& r, ui::Variant variant, const std::string& first_output_name,
                   const std::string& year_two, Emit&& emit, Pending&& pending) {
    if (!first_line_done) {
      first_line_done = true;
      const double code = ui::Val(Cols(r, 14, 2));
      orient_passes = (code == 0 || code == 1) ? 1 : 2;
      orient_letter = orient_passes == 1 ? '1' : 'B';
      component = Col(r, 24);
      if (component == '2' && variant == ui::Variant::kKorvel) component = 'B';
      tail = " " + Cols(r, 56, 1) + Cols(r, 58, 4);
      emit(store::HeaderRecord(first_output_name, Cols(r, 17, 6), variant));
    }
    const char m = Col(r, 26);
    if (m != ' ') mode = m;
    mode_passes = mode == 'B' ? 2 : 1;
    std::string name = Cols(r, 45, 8);
    increment = ValueOf(Cols(r, 63, 5));
    station = ValueOf(Cols(r, 69, 5)) - increment;
    next_is_segment_start = false;
    if (Cols(r, 28, 2) != "  ") pending(r);
    emit(store::LineRecord(name, component, mode, orient_letter, Col(r, 54), tail));
    emit("T   " + Cols(r, 8, 2) + ":" + Cols(r, 11, 2) + " " + Cols(r, 5, 2) + "-" + Cols(r, 2, 2) + "-" +
         year_two);
    return name;
  }

  // A record after the end of a segment (code 7) that names no line: the
  // next segment of the same line, from its station and increment.  False
  // when its count is 0, which ends the conversion.
  bool Continue(const std::string& r) {
    increment = ValueOf(Cols(r, 63, 5));
    station = ValueOf(Cols(r, 69, 5)) - increment;
    if (ui::Val(Cols(r, 75, 4)) == 0) return false;
    next_is_segment_start = true;
    return true;
  }
};

// The comments of a station, held until its readings are written (at most
// kMaxPendingComments of them): columns 28-43 of their header records.
class HeldComments {
 public:
  void Add(const std::string& record) {
    if (held_.size() < kMaxPendingComments) held_.push_back(TrimEnd(Cols(record, 28, 16)));
  }
  // Each as a comment record through emit(text); none held after.
  template <class Emit>
  void Write(Emit&& emit) {
    for (const std::string& c : held_) emit("C   " + c);
    held_.clear();
  }

 private:
  std::vector<std::string> held_;
};

// A record after the end of a segment that names a line begins that line.
// The next record of the header file; false at its end.
inline bool NextHeader(platform::Files& f, std::string& record) {
  if (f.Eof(kHeader)) return false;
  f.ReadLine(kHeader, record);
  return true;
}

inline bool NamesALine(const std::string& r) { return Cols(r, 45, 8) != std::string(8, ' '); }

}  // namespace logger::steps
