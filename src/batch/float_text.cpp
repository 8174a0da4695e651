#include "batch/float_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace batch {

// For 0.01 <= |v| < 100000 the fixed form is never longer than the
// exponent form, so the text is the fixed form with the fewest decimals d
// that reads back as v, its digits the integer n nearest to |v| 10^d
// (halves to even).  |v| 10^d is exact in double precision for d <= 12 (a
// 24-bit mantissa times 5^12 < 2^28), and so are the half-gaps to v's
// neighbours scaled alike (powers of two times 10^d) and n's distance to
// |v| 10^d: n reads back as v when that distance is under the half-gap on
// its side, or equal to it with v's mantissa even (the reading rounds
// halves to even).  Other values go to std::to_chars.
char* ShortestFloatText(char* p, float v) {
  const float m = std::fabs(v);
  if (!(m >= 0.01f && m < 100000.0f)) return std::to_chars(p, p + 32, v).ptr;
  static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4,  1e5,  1e6,
                                      1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
  uint32_t bits;
  std::memcpy(&bits, &m, sizeof bits);
  const bool even = (bits & 1u) == 0;
  const int e2 = static_cast<int>(bits >> 23) - 127;  // m in [2^e2, 2^(e2+1))
  // Half the gap to the next float, 2^(e2 - 24), from its bits.
  const uint64_t above_bits = static_cast<uint64_t>(e2 - 24 + 1023) << 52;
  double above;
  std::memcpy(&above, &above_bits, sizeof above);
  // Half the gap to the float below, which is half as far at a power of two.
  const double below = (bits & 0x7fffffu) == 0 ? above / 2 : above;
  for (int d = 0; d <= 12; ++d) {
    const double t = static_cast<double>(m) * kPow10[d];
    constexpr double kTwo52 = 4503599627370496.0;
    if (t >= kTwo52) break;  // never: nine digits always read back
    const double n = (t + kTwo52) - kTwo52;  // the nearest integer, halves to even
    const double off = n - t;
    const double gap = (off >= 0 ? above : below) * kPow10[d];
    const double dist = std::fabs(off);
    if (!(dist < gap || (dist == gap && even))) continue;
    // The digits of n with the point d places from the right.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char digits[24];
    char* q = digits + sizeof digits;
    auto k = static_cast<uint64_t>(n);
    while (k >= 100) {
      q -= 2;
      std::memcpy(q, kPairs + 2 * (k % 100), 2);
      k /= 100;
    }
    if (k >= 10) {
      q -= 2;
      std::memcpy(q, kPairs + 2 * k, 2);
    } else {
      *--q = static_cast<char>('0' + k);
    }
    const int count = static_cast<int>(digits + sizeof digits - q);
    if (v < 0) *p++ = '-';
    if (count <= d) {
      *p++ = '0';
      *p++ = '.';
      for (int z = count; z < d; ++z) *p++ = '0';
      std::memcpy(p, q, static_cast<size_t>(count));
      return p + count;
    }
    const int whole = count - d;
    std::memcpy(p, q, static_cast<size_t>(whole));
    p += whole;
    if (d > 0) {
      *p++ = '.';
      std::memcpy(p, q + whole, static_cast<size_t>(d));
      p += d;
    }
    return p;
  }
  return std::to_chars(p, p + 32, v).ptr;
}

}  // namespace batch
