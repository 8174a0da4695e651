#pragma once
// Numbers as text, the ground every screen and file writer stands on.
//
// Number text: a whole number is its digits; a real has at most 7
// significant digits, no trailing zeros and no leading zero before the point
// (".5"); large and small magnitudes use the exponent form ("1.234568E+07",
// "1.23456E-03").  The fixed form is used whenever it needs at most 7 digits
// (leading zeros after the point counted), else the exponent form.  A
// non-negative value gets a leading blank, a negative one "-".
#include <cmath>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

// Number text without the trailing blank (as used inside texts).
std::string NumText(float value);
// The magnitude text of a float whose exact value has at most seven
// significant digits and at most seven decimals (whole numbers below 1E7,
// halves, quarters...): those digits as they stand, so the rounding to
// seven digits changes nothing.  Written before `end`, begin set to its
// start; false when the value is not such a number (the general way of
// NumText then forms it).
bool ShortMagnitudeText(float magnitude, char*& begin, char* end);
// The same formed always through the seven-digit rounding; NumText takes a
// shorter way for values that have no more digits than that, and must give
// the same text (tests compare the two).
std::string NumTextExact(float value);
std::string NumText(int32_t value);
// Number text with the trailing blank (as printed to a screen, file or port).
std::string NumPrint(float value);
std::string NumPrint(int32_t value);

// Text to number: leading blanks skipped, reading stops at the first
// character that cannot continue a number ("E" or "D" starts an exponent);
// empty or non-numeric gives 0; too large gives an infinity, too small 0.
double Val(std::string_view text);

// Formatted field by a pattern such as "###.#" or "#######.###": rounded to
// the pattern's decimals (halves away from zero), right-aligned in the
// pattern's width; a number that does not fit is written whole, preceded by
// "%"; magnitudes below 1 get a "0" before the point when there is room for
// it ("#.##" gives "0.50", ".##" gives ".50").  A value that rounds to zero
// has no sign.
std::string FormatPattern(std::string_view pattern, double value);
// The same field appended to `out`, for writers that build a record of many
// fields.
void AppendPattern(std::string& out, std::string_view pattern, double value);
// A pattern read once, for writers that use it for every field.
class Pattern {
 public:
  explicit Pattern(std::string_view text);
  std::string_view text() const { return text_; }
  size_t width() const { return width_; }
  int decimals() const { return decimals_; }

 private:
  std::string_view text_;  // the caller's text: it must outlive the pattern
  size_t width_;
  int decimals_;
};
void AppendPattern(std::string& out, const Pattern& pattern, double value);
// The same written at dst, which has room for kPatternRoom characters;
// returns the end.  (A field that does not fit is "%" and the whole number,
// which is never longer than that for a single-precision value; a longer
// one is cut there.)
inline constexpr size_t kPatternRoom = 48;
char* WritePattern(char* dst, const Pattern& pattern, double value);

// "000" to "999", each in the low three bytes of a word (little-endian
// byte order, as the words below are stored).
inline constexpr auto kThreeDigits = [] {
  struct Table {
    uint32_t text[1000];
  } t{};
  for (uint32_t i = 0; i < 1000; ++i) {
    t.text[i] = (0x30u + i / 100) | (0x30u + i / 10 % 10) << 8 | (0x30u + i % 10) << 16;
  }
  return t;
}();

// "#######.###", the field of every contour file and listing, put together
// from three-digit groups in the bytes of two words and stored in two
// pieces (no byte is written twice); writes at most 12 bytes at dst (the
// 12th is left for the next field) and returns dst + 11, or nullptr when
// the value does not fit in the field or is not a number: the general way
// then forms it.  Halves round away from zero: |value| times 1000 is exact
// in double precision, and such a product is never within rounding
// distance of a half unless it is one.
inline char* WriteField11Of3(char* dst, float value) {
  const double t = std::fabs(static_cast<double>(value)) * 1000.0;
  if (!(t < 9999999999.5)) return nullptr;  // more than 7 digits before the point; NaN
  const uint64_t r = static_cast<uint64_t>(static_cast<int64_t>(t + 0.5));  // t + 0.5 >= 0: floor
  const uint32_t whole = static_cast<uint32_t>(r / 1000);
  const uint32_t frac = static_cast<uint32_t>(r - uint64_t{1000} * whole);
  // Bytes 0-6 the seven digits of the whole part with leading zeros, 7 the
  // point; then the leading zeros (all but the last) become blanks.  (Most
  // readings and stations are below 1000: their first four digits are zeros.)
  uint64_t digits;
  if (whole < 1000) {
    digits = 0x30303030u | uint64_t{kThreeDigits.text[whole]} << 32;
  } else {
    const uint32_t thousands = whole / 1000, units = whole - 1000 * thousands;
    const uint32_t millions = thousands / 1000, mid = thousands - 1000 * millions;
    digits = (0x30u + millions) | uint64_t{kThreeDigits.text[mid]} << 8 |
             uint64_t{kThreeDigits.text[units]} << 32;
  }
  const int lead = __builtin_ctzll((digits ^ 0x0030303030303030ull) | uint64_t{1} << 48) >> 3;  // 0-6
  const uint64_t blanks = (uint64_t{1} << (8 * lead)) - 1;
  uint64_t head = (digits & ~blanks) | (0x2020202020202020ull & blanks) | uint64_t{'.'} << 56;
  if (value < 0 && r != 0) {  // a value that rounds to zero has no sign
    if (lead == 0) return nullptr;
    head ^= uint64_t{' ' ^ '-'} << (8 * (lead - 1));
  }
  std::memcpy(dst, &head, 8);
  std::memcpy(dst + 8, &kThreeDigits.text[frac], 4);
  return dst + 11;
}

// The field of a single-precision value: the writers' per-point way.
inline char* WritePattern(char* dst, const Pattern& pattern, float value) {
  if (pattern.width() == 11 && pattern.decimals() == 3) {
    if (char* end = WriteField11Of3(dst, value)) return end;
  }
  return WritePattern(dst, pattern, static_cast<double>(value));
}
// The field formed from the value's exact decimal expansion, for any double.
// FormatPattern takes a shorter way for single-precision values (every field
// the programs write) and must give the same text; tests compare the two.
std::string FormatPatternExact(std::string_view pattern, double value);

// Blanks that move a text from the 1-based column to the start of the next
// 14-column print zone (columns 1, 15, 29, 43, 57, 71), as a comma in a print
// list does; from the start of a zone it moves to the next one.  There is no
// wrap after column 71 (for files the zones go on: 85, 99, ...).
std::string ZonePadding(int column);

enum class Variant { kKorvel, kPikolan };

// FormatFixed(value, width, decimals): fixed-decimal field in single
// precision.  In KORVEL the value may be rounded and written back (123.4567
// becomes 123.4572); PIKOLAN's copy has no such step.  The result is always
// exactly `width` characters (none for a width below 1).  Magnitudes of 1E7
// and more give their whole part (7 significant digits, then zeros) with the
// decimals, cut to the width; when the whole part alone is wider than the
// field, the most precise exponent form that fits ("1.5000E+10"), and when
// not even "dE+XX" fits, the field filled with "*".
std::string FormatFixed(float& value, int width, int decimals, Variant variant = Variant::kKorvel);
// The same field written at dst, which has room for `width` characters;
// returns the end (dst + width, dst for a width below 1).  For writers that
// put many fields into one record.
char* WriteFixed(char* dst, float& value, int width, int decimals,
                 Variant variant = Variant::kKorvel);
// The field formed through the number text exactly as the routine is
// written.  FormatFixed and WriteFixed take a shorter way for values whose
// number text has no exponent and must give the same text and the same
// written-back value; tests compare the two.
std::string FormatFixedExact(float& value, int width, int decimals,
                             Variant variant = Variant::kKorvel);

}  // namespace ui
