#include "logger/conversion_record.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace logger {

// The field is the number text's seven significant digits cut to three
// decimals.  For a magnitude m with decimal exponent x (10^x <= m < 10^(x+1),
// -6 <= x <= 3), m times 10^(6 - x) is exact in double precision (a 24-bit
// mantissa times 5^12 at most), so rounding it to an integer, halves to
// even, gives the seven digits; the field shows them divided by 10^(3 - x),
// the digits past the third decimal cut off.  Below 0.1 the number text
// has the exponent form when its digits, after the zeros that follow the
// point, run past the seventh place.
bool WriteShortField(char* dst, float& value, ui::Variant variant) {
  float v = value;
  if (variant == ui::Variant::kKorvel) {
    // The KORVEL rounding step with three decimals, as ui::WriteFixed does it.
    const float t = v * 1000.0f;
    const float rounded = (t + 0.5f) / 1000.0f;
    v = t - std::floor(t) > 0.5f ? rounded : v;
  }
  uint32_t shown = 0;  // the field's digits, three of them decimals
  int x = 0;
  if (v != 0.0f) {
    // 10^k for k = -6..4 (index k + 6): for k < 0 no float lies between
    // 10^k and its nearest double, so comparisons decide as with the
    // exact power.
    static constexpr double kPowers[] = {1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1,
                                         1e0,  1e1,  1e2,  1e3,  1e4};
    static constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3,  1e4,  1e5,  1e6,
                                        1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
    static constexpr uint32_t kTen[] = {1,      10,      100,      1000,      10000,
                                        100000, 1000000, 10000000, 100000000, 1000000000};
    const double m = std::fabs(static_cast<double>(v));
    if (!(m >= kPowers[0] && m < kPowers[10])) return false;  // NaN and infinities too
    x = 3;
    while (m < kPowers[x + 6]) --x;
    const double t = m * kScale[6 - x];
    constexpr double kTwo52 = 4503599627370496.0;
    uint32_t r = static_cast<uint32_t>((t + kTwo52) - kTwo52);  // halves to even
    if (r >= 10000000u) {
      r = 1000000u;
      ++x;
      if (x > 3) return false;
    }
    if (x < -1 && r % kTen[-x - 1] != 0) return false;  // the exponent form
    shown = r / kTen[3 - x];
  }
  char field[10];
  std::memset(field, ' ', sizeof field);
  uint32_t whole = shown / 1000u, decimals = shown % 1000u;
  field[9] = static_cast<char>('0' + decimals % 10u);
  field[8] = static_cast<char>('0' + decimals / 10u % 10u);
  field[7] = static_cast<char>('0' + decimals / 100u);
  field[6] = '.';
  int at = 6;
  if (x >= 0) {
    do {
      field[--at] = static_cast<char>('0' + whole % 10u);
      whole /= 10u;
    } while (whole != 0);
  }
  if (v < 0.0f) field[--at] = '-';
  std::memcpy(dst, field, sizeof field);
  value = v;
  return true;
}

}  // namespace logger
