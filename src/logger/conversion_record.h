#pragma once
// The reading records of a conversion, written the short way: the three
// "#######.###" fields formed in integer arithmetic straight into the
// record, for every value whose number text has no exponent.  The bytes and
// the station carried on are exactly store::WriteReadingRecord's; values the
// short way does not take go through it.
#include <cstdint>
#include <string_view>

#include "store/data_file.h"
#include "ui/numtext.h"

namespace logger {

// One field of ten bytes with three decimals, as ui::WriteFixed writes it
// (after the KORVEL rounding step in that variant); the two bytes after the
// field may be written over too.  False, nothing written and `value`
// untouched, for a value it does not take (one whose number text has the
// exponent form, NaN, infinities); otherwise `value` is what the field was
// formed from, as WriteFixed leaves it.
bool WriteShortField(char* dst, float& value, ui::Variant variant);

// The value a field leaves behind (`value` after WriteShortField, or after
// store::NumberField where the short way does not take it): what
// WriteConvertedReading leaves in its station, which carries on to the
// next one.  Without the field's digits for the values the short way takes.
float FieldValue(float value, ui::Variant variant);

// store::WriteReadingRecord, the fields the short way where they can be;
// dst has room for store::kReadingRecordLength + 2 bytes (the last two are
// for the line end, and may be written over).
char* WriteConvertedReading(char* dst, char letter, char mode, char orient, bool marker,
                            float& station, float cond, float inph, ui::Variant variant);

// ui::Val of a value of the data file, the short way for the plain decimals
// the logger writes ("-0.3450", "4"): a sign, at most 15 digits with one
// point among them, nothing else; the digits as a whole number over a power
// of ten, as Val forms them.  Other texts go through Val.
inline double ReadingValue(std::string_view text) {
  static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* p = text.data();
  const char* const end = p + text.size();
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  uint64_t n = 0;
  int digits = 0;
  const char* point = nullptr;
  for (; p != end; ++p) {
    const auto d = static_cast<unsigned>(static_cast<unsigned char>(*p) - '0');
    if (d < 10) {
      n = n * 10 + d;
      ++digits;
    } else if (*p == '.' && point == nullptr) {
      point = p;
    } else {
      return ui::Val(text);
    }
  }
  if (digits == 0 || digits > 15) return ui::Val(text);
  const auto decimals = point == nullptr ? 0 : static_cast<int>(end - point - 1);
  const double v = static_cast<double>(n) / kPow10[decimals];
  return negative ? -v : v;
}

}  // namespace logger
