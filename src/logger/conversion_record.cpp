#include "logger/conversion_record.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace logger {
namespace {

// r / 10^k for k = 0..9, each a division by a constant (a multiplication),
// not the slow division by a number read from a table.
inline uint32_t DividedByPowerOfTen(uint32_t r, int k) {
  switch (k) {
    case 0: return r;
    case 1: return r / 10u;
    case 2: return r / 100u;
    case 3: return r / 1000u;
    case 4: return r / 10000u;
    case 5: return r / 100000u;
    case 6: return r / 1000000u;
    case 7: return r / 10000000u;
    case 8: return r / 100000000u;
    default: return r / 1000000000u;
  }
}

}  // namespace

// The field is the number text's seven significant digits with exactly
// three decimals (cut, or zeros added), right-aligned in ten bytes or cut to
// them.  For a magnitude m with decimal exponent x (10^x <= m < 10^(x+1),
// -6 <= x <= 6), m times 10^(6 - x) is exact in double precision (a 24-bit
// mantissa times 5^12 at most), so rounding it to an integer, halves to
// even, gives the seven digits; times 10^(x - 3) they are the field's digits
// (the ones past the third decimal cut off).  Below 0.1 the number text has
// the exponent form when its digits, after the zeros that follow the point,
// run past the seventh place; from 10^7 on it always has.
namespace {

// The KORVEL rounding step with three decimals, as ui::WriteFixed does it.
inline float KorvelStep(float v) {
  const float t = v * 1000.0f;
  const float rounded = (t + 0.5f) / 1000.0f;
  return t - std::floor(t) > 0.5f ? rounded : v;
}

}  // namespace

bool WriteShortField(char* dst, float& value, ui::Variant variant) {
  float v = value;
  if (variant == ui::Variant::kKorvel) v = KorvelStep(v);
  uint64_t shown = 0;  // the field's digits, three of them decimals
  int x = 0;
  if (v != 0.0f) {
    // 10^k for k = -6..7 (index k + 6): for k < 0 no float lies between
    // 10^k and its nearest double, so comparisons decide as with the
    // exact power.
    static constexpr double kPowers[] = {1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,
                                         1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7};
    static constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3,  1e4,  1e5,  1e6,
                                        1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
    static constexpr uint32_t kTen[] = {1,      10,      100,      1000,      10000,
                                        100000, 1000000, 10000000, 100000000, 1000000000};
    const double m = std::fabs(static_cast<double>(v));
    if (!(m >= kPowers[0] && m < kPowers[13])) return false;  // NaN and infinities too
    // floor(e2 log10 2) from the binary exponent e2 is x or one less.
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int e2 = static_cast<int>((bits >> 23) & 0xffu) - 127;
    const int estimate = (e2 * 1233) >> 12;
    x = estimate + (m >= kPowers[estimate + 7] ? 1 : 0);
    const double t = m * kScale[6 - x];
    constexpr double kTwo52 = 4503599627370496.0;
    uint32_t r = static_cast<uint32_t>((t + kTwo52) - kTwo52);  // halves to even
    if (r >= 10000000u) {
      r = 1000000u;
      ++x;
      if (x > 6) return false;  // 1E+07
    }
    if (x < -1 && r != DividedByPowerOfTen(r, -x - 1) * kTen[-x - 1]) return false;  // the exponent form
    shown = x <= 3 ? DividedByPowerOfTen(r, 3 - x) : uint64_t{r} * kTen[x - 3];
  }
  // Sign, whole part (x + 1 digits; none below 1), point, three decimals:
  // right-aligned in the ten bytes, or its first ten when longer (from
  // 100 000 on, with a sign).  Written from its end, which may be up to two
  // bytes past the field.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  const bool negative = v < 0.0f;
  const int len = (negative ? 1 : 0) + (x >= 0 ? x + 1 : 0) + 4;
  std::memcpy(dst, "          ", 10);
  char* p = dst + (len <= 10 ? 10 : len);
  const auto decimals = static_cast<uint32_t>(shown % 1000u);
  uint64_t whole = shown / 1000u;
  std::memcpy(p - 2, kPairs + 2 * (decimals % 100u), 2);
  p[-3] = static_cast<char>('0' + decimals / 100u);
  p[-4] = '.';
  p -= 4;
  if (x >= 0) {
    while (whole >= 100u) {
      p -= 2;
      std::memcpy(p, kPairs + 2 * (whole % 100u), 2);
      whole /= 100u;
    }
    if (whole >= 10u) {
      p -= 2;
      std::memcpy(p, kPairs + 2 * whole, 2);
    } else {
      *--p = static_cast<char>('0' + whole);
    }
  }
  if (negative) *--p = '-';
  value = v;
  return true;
}

namespace {

// dst has room for twelve bytes.
char* Field(char* dst, float& value, ui::Variant variant) {
  if (!WriteShortField(dst, value, variant)) {
    const std::string field = store::NumberField(value, variant);
    std::memcpy(dst, field.data(), field.size());
    return dst + field.size();
  }
  return dst + 10;
}

}  // namespace

float FieldValue(float value, ui::Variant variant) {
  const float v = variant == ui::Variant::kKorvel ? KorvelStep(value) : value;
  // Magnitudes from 1/8 up to 10^7 (the largest float below it is
  // 9999999) have a decimal exponent from -1 to 6 and seven digits that
  // stay below 10^7: the short way always takes them.
  const float m = std::fabs(v);
  if (v == 0.0f || (m >= 0.125f && m < 1e7f)) return v;
  char scratch[16];
  float left = value;
  Field(scratch, left, variant);
  return left;
}

char* WriteConvertedReading(char* dst, char letter, char mode, char orient, bool marker,
                            float& station, float cond, float inph, ui::Variant variant) {
  dst[0] = letter;
  dst[1] = mode;
  dst[2] = orient;
  dst[3] = marker ? '1' : '0';
  dst = Field(dst + 4, station, variant);
  dst = Field(dst, cond, variant);
  return Field(dst, inph, variant);
}

}  // namespace logger
