// Numbers as text: the number text of single-precision values, Val, the
// "###.#" pattern fields, print zones and FormatFixed.
#include "ui/numtext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace ui {
namespace {

constexpr int kSignificant = 7;  // digits of a single-precision number text

// A positive finite float rounded to seven significant digits:
// value = d.dddddd x 10^exponent, digits holding all seven digits.
struct Scientific {
  std::string digits;  // exactly 7 digits, the first one non-zero
  int exponent = 0;
};

Scientific ToScientific(float magnitude) {
  char buf[64];
  // Rounds the float's exact value to 7 significant digits ("1.234568e+07").
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific,
                           kSignificant - 1);
  std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
  Scientific sci;
  sci.digits.push_back(text[0]);
  size_t e = text.find('e');
  if (text.size() > 1 && text[1] == '.') sci.digits.append(text.substr(2, e - 2));
  int exp = 0;
  std::string_view exp_text = text.substr(e + 1);
  if (!exp_text.empty() && exp_text[0] == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exp);
  sci.exponent = exp;
  return sci;
}

std::string ExponentDigits(int exponent) {
  int a = exponent < 0 ? -exponent : exponent;
  std::string out = exponent < 0 ? "-" : "+";
  if (a < 10) out.push_back('0');
  out += std::to_string(a);
  return out;
}

// "d.dddddd" trimmed of trailing zeros (and of the point when nothing is
// left after it), then "E", sign and two exponent digits.
std::string ExponentForm(const std::string& digits, int exponent) {
  std::string out(1, digits[0]);
  if (digits.size() > 1) {
    out.push_back('.');
    out.append(digits, 1, std::string::npos);
  }
  out.push_back('E');
  out += ExponentDigits(exponent);
  return out;
}

std::string TrimZeros(std::string digits) {
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return digits;
}

// Magnitude text of a positive finite float, without sign or blank.
std::string MagnitudeText(float magnitude) {
  Scientific sci = ToScientific(magnitude);
  std::string digits = TrimZeros(sci.digits);
  const int n = static_cast<int>(digits.size());
  const int x = sci.exponent;
  if (x >= 0 && x < kSignificant) {
    // x + 1 digits before the point.
    std::string out;
    if (n <= x + 1) {
      out = digits + std::string(static_cast<size_t>(x + 1 - n), '0');
    } else {
      out = digits.substr(0, static_cast<size_t>(x + 1)) + "." +
            digits.substr(static_cast<size_t>(x + 1));
    }
    return out;
  }
  if (x < 0 && (-x - 1) + n <= kSignificant) {
    return "." + std::string(static_cast<size_t>(-x - 1), '0') + digits;
  }
  return ExponentForm(digits, x);
}

std::string NonFiniteText(float value) {
  if (std::isnan(value)) return " NAN";
  return value < 0 ? "-INF" : " INF";
}

// Rounds the magnitude of value to the decimals, halves away from zero, and
// gives the digits with a "0" before the point for magnitudes below 1
// ("0.50", "123.5", "7").
std::string RoundedFixed(double magnitude, int decimals) {
  // Exact enough: 25 digits beyond the ones kept decide the rounding.
  const int precision = decimals + 25;
  std::string buf(static_cast<size_t>(std::numeric_limits<double>::max_exponent10 + 40 + precision),
                  '\0');
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude,
                           std::chars_format::fixed, precision);
  buf.resize(static_cast<size_t>(res.ptr - buf.data()));
  size_t point = buf.find('.');
  std::string int_part = buf.substr(0, point);
  std::string frac = point == std::string::npos ? std::string() : buf.substr(point + 1);
  frac.resize(static_cast<size_t>(precision), '0');
  std::string kept = int_part + frac.substr(0, static_cast<size_t>(decimals));
  if (frac[static_cast<size_t>(decimals)] >= '5') {
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0 && kept[static_cast<size_t>(i)] == '9') {
      kept[static_cast<size_t>(i)] = '0';
      --i;
    }
    if (i < 0) {
      kept.insert(kept.begin(), '1');
    } else {
      ++kept[static_cast<size_t>(i)];
    }
  }
  const size_t int_len = kept.size() - static_cast<size_t>(decimals);
  std::string out = kept.substr(0, int_len);
  if (decimals > 0) out += "." + kept.substr(int_len);
  return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ShortMagnitudeText(float magnitude, char*& begin, char* const end) {
  static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
  const double m = magnitude;  // exact
  if (!(m < 1e7)) return false;
  for (int k = 0; k <= 7; ++k) {
    const double t = m * kPow10[k];  // exact: a float times 10^k (k <= 7) fits a double
    if (t >= 1e7) return false;      // more than seven significant digits
    if (t != std::floor(t)) continue;
    uint32_t digits = static_cast<uint32_t>(t);
    char* p = end;
    for (int i = 0; i < k; ++i) {
      *--p = static_cast<char>('0' + digits % 10);
      digits /= 10;
    }
    if (k > 0) *--p = '.';
    while (digits != 0) {  // no "0" before the point (".5")
      *--p = static_cast<char>('0' + digits % 10);
      digits /= 10;
    }
    begin = p;
    return true;
  }
  return false;
}

std::string NumText(float value) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  if (value == 0.0f) return " 0";
  char buf[24];
  char* const end = buf + sizeof buf;
  char* begin = end;
  if (ShortMagnitudeText(std::fabs(value), begin, end)) {
    *--begin = value < 0.0f ? '-' : ' ';
    return std::string(begin, end);
  }
  if (value < 0.0f) return "-" + MagnitudeText(-value);
  return " " + MagnitudeText(value);
}

std::string NumTextExact(float value) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  if (value == 0.0f) return " 0";
  if (value < 0.0f) return "-" + MagnitudeText(-value);
  return " " + MagnitudeText(value);
}

std::string NumText(int32_t value) {
  if (value < 0) return std::to_string(value);
  return " " + std::to_string(value);
}

std::string NumPrint(float value) { return NumText(value) + " "; }
std::string NumPrint(int32_t value) { return NumText(value) + " "; }

double Val(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const size_t int_begin = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  const size_t int_end = i;
  size_t frac_begin = i, frac_end = i;
  if (i < text.size() && text[i] == '.') {
    frac_begin = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    frac_end = i;
  }
  const size_t int_digits = int_end - int_begin, frac_digits = frac_end - frac_begin;
  if (int_digits + frac_digits == 0) return 0.0;
  // The exponent counts only with at least one digit ("1E" is 1).
  size_t exp_begin = 0, exp_end = 0;
  int exponent_sign = 1;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      if (text[j] == '-') exponent_sign = -1;
      ++j;
    }
    if (j < text.size() && IsDigit(text[j])) {
      exp_begin = j;
      while (j < text.size() && IsDigit(text[j])) ++j;
      exp_end = j;
    }
  }

  // Up to 15 digits and no exponent: the digits as a whole number (exact)
  // over an exact power of ten, one correctly rounded division, which is
  // the correctly rounded value of the text, as from_chars gives it.
  if (exp_begin == exp_end && int_digits + frac_digits <= 15) {
    static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    uint64_t n = 0;
    for (size_t k = int_begin; k < int_end; ++k) n = n * 10 + static_cast<uint64_t>(text[k] - '0');
    for (size_t k = frac_begin; k < frac_end; ++k) n = n * 10 + static_cast<uint64_t>(text[k] - '0');
    const double v = static_cast<double>(n) / kPow10[frac_digits];
    return negative ? -v : v;
  }

  // The number's characters as from_chars reads them: sign, digits, point,
  // digits, "e", exponent sign and digits.
  std::string num;
  num.reserve(int_digits + frac_digits + (exp_end - exp_begin) + 4);
  if (negative) num.push_back('-');
  num.append(text.substr(int_begin, int_digits));
  if (frac_begin != int_end) {
    num.push_back('.');
    num.append(text.substr(frac_begin, frac_digits));
  }
  if (exp_begin != exp_end) {
    num.push_back('e');
    if (exponent_sign < 0) num.push_back('-');
    num.append(text.substr(exp_begin, exp_end - exp_begin));
  }
  double value = 0.0;
  auto res = std::from_chars(num.data(), num.data() + num.size(), value);
  if (res.ec == std::errc::result_out_of_range) {
    // Too large gives an infinity of the number's sign, too small 0.
    if (exponent_sign < 0) return negative ? -0.0 : 0.0;
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  return value;
}

namespace {

int PatternDecimals(std::string_view pattern) {
  const size_t point = pattern.find('.');
  if (point == std::string_view::npos) return 0;
  return static_cast<int>(
      std::count(pattern.begin() + static_cast<long>(point) + 1, pattern.end(), '#'));
}

// "00" "01" ... "99".
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the field of a single-precision value at dst (room for
// kPatternRoom characters, or the width when that is more) and returns its
// end; nullptr when the value is not a float, or too large: the exact way
// then forms it.
template <int kDecimals>
char* WritePatternFastD(char* dst, size_t width, double value) {
  constexpr double kScale = [] {
    double x = 1;
    for (int i = 0; i < kDecimals; ++i) x *= 10;
    return x;
  }();
  constexpr uint64_t kScaleInt = static_cast<uint64_t>(kScale);
  if (!(static_cast<double>(static_cast<float>(value)) == value)) return nullptr;  // NaN too
  const double t = std::fabs(value) * kScale;
  if (!(t < 4503599627370496.0)) return nullptr;  // 2^52: infinities too
  const uint64_t r = static_cast<uint64_t>(t + 0.5);  // t + 0.5 >= 0: the cast is floor

  // The body, written from its end: the decimals, the point, the whole
  // part ("0" below 1), after blanks.
  char buf[40];
  std::memset(buf, ' ', sizeof buf);
  char* const end = buf + sizeof buf;
  char* p = end;
  uint64_t whole = r / kScaleInt;
  uint32_t frac = static_cast<uint32_t>(r % kScaleInt);
  int left = kDecimals;
  for (; left >= 2; left -= 2) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * (frac % 100), 2);
    frac /= 100;
  }
  if (left == 1) *--p = static_cast<char>('0' + frac);
  if (kDecimals > 0) *--p = '.';
  if (whole < 4294967296ull) {
    uint32_t w32 = static_cast<uint32_t>(whole);
    while (w32 >= 100) {
      p -= 2;
      std::memcpy(p, kDigitPairs + 2 * (w32 % 100), 2);
      w32 /= 100;
    }
    if (w32 >= 10) {
      p -= 2;
      std::memcpy(p, kDigitPairs + 2 * w32, 2);
    } else {
      *--p = static_cast<char>('0' + w32);
    }
  } else {
    do {
      *--p = static_cast<char>('0' + whole % 10);
      whole /= 10;
    } while (whole != 0);
  }
  const bool negative = value < 0 && r != 0;  // a value that rounds to zero has no sign
  const size_t body = static_cast<size_t>(end - p);
  size_t length = body + (negative ? 1 : 0);
  if (length > width) {
    if (body > 1 && p[0] == '0' && p[1] == '.' && length - 1 <= width) {
      ++p;  // no room for the "0" before the point
      --length;
    } else {
      *dst++ = '%';  // does not fit: written whole
      if (negative) *dst++ = '-';
      std::memcpy(dst, p, body);
      return dst + body;
    }
  }
  if (negative) *--p = '-';
  if (width >= 8 && width <= 16) {
    // The blanks before the body are in buf already: the field is the
    // last `width` bytes of buf, copied in two pieces of 8.
    std::memcpy(dst, end - width, 8);
    std::memcpy(dst + width - 8, end - 8, 8);
    return dst + width;
  }
  const size_t pad = width - length;
  for (size_t i = 0; i < pad; ++i) dst[i] = ' ';
  std::memcpy(dst + pad, p, length);
  return dst + width;
}

// The pattern field of a single-precision value without any text in
// between.  A float's magnitude times 10^d (d <= 8) is exact in double
// precision, and such a product is never within rounding distance of a half
// unless it is one, so floor(t + 0.5) rounds exactly as the decimal
// expansion does (halves away from zero).
char* WritePatternFast(char* dst, size_t width, int decimals, double value) {
  switch (decimals) {
    case 0: return WritePatternFastD<0>(dst, width, value);
    case 1: return WritePatternFastD<1>(dst, width, value);
    case 2: return WritePatternFastD<2>(dst, width, value);
    case 3:
      if (width == 11 && static_cast<double>(static_cast<float>(value)) == value) {
        if (char* end = WriteField11Of3(dst, static_cast<float>(value))) return end;
      }
      return WritePatternFastD<3>(dst, width, value);
    case 4: return WritePatternFastD<4>(dst, width, value);
    case 5: return WritePatternFastD<5>(dst, width, value);
    case 6: return WritePatternFastD<6>(dst, width, value);
    case 7: return WritePatternFastD<7>(dst, width, value);
    case 8: return WritePatternFastD<8>(dst, width, value);
    default: return nullptr;
  }
}

bool AppendPatternFast(std::string& out, size_t width, int decimals, double value) {
  if (width > 64) return false;
  char buf[kPatternRoom + 64];
  char* end = WritePatternFast(buf, width, decimals, value);
  if (end == nullptr) return false;
  out.append(buf, static_cast<size_t>(end - buf));
  return true;
}

}  // namespace

Pattern::Pattern(std::string_view text)
    : text_(text), width_(text.size()), decimals_(PatternDecimals(text)) {}

char* WritePattern(char* dst, const Pattern& pattern, double value) {
  if (pattern.width() <= kPatternRoom) {
    if (char* end = WritePatternFast(dst, pattern.width(), pattern.decimals(), value)) return end;
  }
  const std::string text = FormatPatternExact(pattern.text(), value);
  const size_t n = std::min(text.size(), kPatternRoom);
  std::memcpy(dst, text.data(), n);
  return dst + n;
}

void AppendPattern(std::string& out, const Pattern& pattern, double value) {
  if (AppendPatternFast(out, pattern.width(), pattern.decimals(), value)) return;
  out += FormatPatternExact(pattern.text(), value);
}

void AppendPattern(std::string& out, std::string_view pattern, double value) {
  if (AppendPatternFast(out, pattern.size(), PatternDecimals(pattern), value)) return;
  out += FormatPatternExact(pattern, value);
}

std::string FormatPattern(std::string_view pattern, double value) {
  std::string out;
  AppendPattern(out, pattern, value);
  return out;
}

std::string FormatPatternExact(std::string_view pattern, double value) {
  const size_t width = pattern.size();
  const int decimals = PatternDecimals(pattern);
  if (!std::isfinite(value)) {
    return "%" + std::string(std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF"));
  }
  std::string body = RoundedFixed(std::fabs(value), decimals);
  // A value that rounds to zero is written without a sign.
  const bool zero = body.find_first_not_of("0.") == std::string::npos;
  const std::string sign = (value < 0 && !zero) ? "-" : "";
  std::string text = sign + body;
  if (text.size() > width && body.size() > 1 && body[0] == '0' && body[1] == '.') {
    // No room for the "0" before the point: it is left out (".50").
    text = sign + body.substr(1);
  }
  if (text.size() > width) return "%" + sign + body;
  return std::string(width - text.size(), ' ') + text;
}

std::string ZonePadding(int column) {
  // Zones start at 1, 15, 29, ...  A text already at the start of a zone
  // moves on to the next one, as a comma does.  There is no wrap after the
  // zone at 71: in a file the zones simply go on (85, 99, ...); on the screen
  // the line end is the caller's business.
  constexpr int kZone = 14;
  if (column < 1) column = 1;
  const int next = ((column - 1) / kZone + 1) * kZone + 1;
  return std::string(static_cast<size_t>(next - column), ' ');
}

namespace {

// Step 1 of FormatFixed, the rounding with write-back (KORVEL only).
// t - floor(t) > 0.5 decides, so a negative value moves up: t = -1234.4
// becomes -1233.9.  Deliberate: the data files written by KORVEL carry
// exactly these values.
void RoundForVariant(float& value, int decimals, Variant variant) {
  if (variant == Variant::kKorvel && decimals > 0) {
    float scale = 1.0f;
    for (int i = 0; i < decimals; ++i) scale *= 10.0f;
    const float t = value * scale;
    const float rounded = (t + 0.5f) / scale;
    value = t - std::floor(t) > 0.5f ? rounded : value;
  }
}

// Steps 2 to 5 of FormatFixed, formed through the number text as the
// routine is written.
std::string FixedFromNumberText(float value, int width, int decimals) {
  const size_t w = static_cast<size_t>(width);

  // 2. The number text without its leading blank.  An exponent form is taken
  // with all seven mantissa digits, so that step 3 finds the six after the
  // point it expects even when the mantissa has trailing zeros (1E-08).
  std::string s;
  if (std::isfinite(value) && value != 0.0f && NumText(value).find('E') != std::string::npos) {
    Scientific sci = ToScientific(std::fabs(value));
    s = (value < 0 ? "-" : "") + ExponentForm(sci.digits, sci.exponent);
  } else {
    s = NumText(value);
    if (!s.empty() && s[0] == ' ') s.erase(0, 1);
  }
  const size_t len = s.size();

  // 3. The exponent form written out in fixed-point digits.
  if (len > 9 && s[len - 4] == 'E') {
    const std::string sign = s[0] == '-' ? "-" : "";
    const int e = (s[len - 2] - '0') * 10 + (s[len - 1] - '0');
    const char d1 = s[sign.size()];
    const std::string m6 = s.substr(sign.size() + 2, 6);
    if (s[len - 3] != '-') {
      if (e <= 6) {
        s = sign + d1 + m6.substr(0, static_cast<size_t>(e)) + "." +
            m6.substr(static_cast<size_t>(e));
      } else {
        // Magnitudes of 1E7 and more (the routine as written has no result for
        // them).  The seven significant digits followed by zeros, the
        // number's whole part; when that is wider than the field, the exponent
        // form with as many mantissa digits as fit (rounded), and when not even
        // "dE+XX" fits, the field is filled with "*".  Never wider than width.
        std::string whole = sign + d1 + m6 + std::string(static_cast<size_t>(e - 6), '0');
        if (whole.size() > w) {
          const float magnitude = std::fabs(value);
          std::string fitted;
          for (int digits = kSignificant; digits >= 1; --digits) {
            char buf[64];
            auto res = std::to_chars(buf, buf + sizeof buf, magnitude,
                                     std::chars_format::scientific, digits - 1);
            std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
            size_t epos = text.find('e');
            std::string mant(text.substr(0, epos));
            int x = 0;
            std::string_view xt = text.substr(epos + 1);
            if (!xt.empty() && xt[0] == '+') xt.remove_prefix(1);
            std::from_chars(xt.data(), xt.data() + xt.size(), x);
            std::string candidate = sign + mant + "E" + ExponentDigits(x);
            if (candidate.size() <= w) {
              fitted = candidate;
              break;
            }
          }
          if (fitted.empty()) return std::string(w, '*');
          return std::string(w - fitted.size(), ' ') + fitted;
        }
        s = whole;
      }
    } else {
      s = sign + "." + std::string(static_cast<size_t>(std::max(e - 1, 0)), '0') + d1 + m6;
    }
    if (s.size() > w) s.resize(w);
  }

  // 4. Exactly `decimals` digits after the point.  As written, p and k are
  // counted against the length of step 2.
  if (decimals > 0) {
    const size_t d = static_cast<size_t>(decimals);
    const size_t search = std::min(len, s.size());
    size_t p = 0;
    for (size_t i = 0; i < search; ++i) {
      if (s[i] == '.') p = i + 1;
    }
    if (p == 0) {
      s += "." + std::string(d, '0');
    } else {
      const size_t k = len - p;
      if (k < d) {
        s += std::string(d - k, '0');
      } else if (k > d) {
        s.resize(std::min(s.size(), p + d));
      }
    }
  }

  // 5. Cut to the width, or right-aligned in it.
  if (s.size() > w) s.resize(w);
  return std::string(w - s.size(), ' ') + s;
}

// The largest decimals and width the short way of FormatFixed takes; the
// field is formed at most this wide in a local buffer.
constexpr int kFastFixedDecimals = 24;
constexpr int kFastFixedWidth = 64;

// Steps 2 to 5 for a finite value whose number text is in the fixed form,
// formed from the float's seven significant digits in integer arithmetic:
// the magnitude m times 10^(6 - x) is exact in double precision for
// 10^-6 <= m < 10^7 (a 24-bit mantissa times 5^12 at most fits 53 bits), so
// rounding it to an integer, halves to even, gives exactly the digits the
// seven-digit rounding of the number text gives.  False (nothing written)
// for values it does not take: the exponent form, magnitudes below 10^-6,
// non-finite values, wide fields.
bool FastFixed(char* dst, float value, int width, int decimals) {
  if (width > kFastFixedWidth || decimals > kFastFixedDecimals) return false;
  static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,
                                      1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13};
  // The number text: sign, digits[0..x] before the point (none for x < 0),
  // then the digits after it (for x < 0, -x - 1 zeros first), up to the
  // last non-zero digit n - 1.
  char digits[8];
  int x = 0, n = 1;
  bool negative = false;
  if (value == 0.0f) {
    digits[0] = '0';
  } else {
    const double m = std::fabs(static_cast<double>(value));
    if (!(m >= 1e-6 && m < 1e7)) return false;  // NaN and infinities too
    // The decimal exponent from the binary one: floor(e2 log10 2) is x or
    // one less (x >= -6 here, so 6 - x <= 13).
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int e2 = static_cast<int>((bits >> 23) & 0xffu) - 127;
    x = (e2 * 1233) >> 12;
    double t = m * kPow10[6 - x];
    if (t >= 1e7) {
      ++x;
      t = m * kPow10[6 - x];  // exact (6 - x <= 12)
    }
    if (t < 1e6) return false;
    // To the nearest integer, halves to even (t < 2^52).
    constexpr double kTwo52 = 4503599627370496.0;
    uint32_t r = static_cast<uint32_t>((t + kTwo52) - kTwo52);
    if (r >= 10000000u) {
      r = 1000000u;
      ++x;
    }
    if (x >= 7) return false;  // 1E+07: the exponent form
    const uint32_t hi = r / 10000u, lo = r % 10000u;
    digits[0] = static_cast<char>('0' + hi / 100u);
    std::memcpy(digits + 1, kDigitPairs + 2 * (hi % 100u), 2);
    std::memcpy(digits + 3, kDigitPairs + 2 * (lo / 100u), 2);
    std::memcpy(digits + 5, kDigitPairs + 2 * (lo % 100u), 2);
    n = 7;
    while (n > 1 && digits[n - 1] == '0') --n;
    if (x < 0 && (-x - 1) + n > kSignificant) return false;  // the exponent form
    negative = value < 0.0f;
  }
  const int int_len = x >= 0 ? x + 1 : 0;
  const int lead = x >= 0 ? 0 : -x - 1;                 // zeros after the point
  const int text_frac = x >= 0 ? std::max(0, n - x - 1) : lead + n;
  // 4. Exactly `decimals` digits after the point: the text's own, cut or
  // followed by zeros; without decimals the text as it stands.
  const int frac = decimals > 0 ? decimals : text_frac;
  const bool point = decimals > 0 || text_frac > 0;
  const int len = (negative ? 1 : 0) + int_len + (point ? 1 : 0) + frac;
  auto frac_char = [&](int i) -> char {
    if (i >= text_frac || i < lead) return '0';
    return digits[int_len + i - lead];
  };
  auto text_char = [&](int i) -> char {
    if (negative && i-- == 0) return '-';
    if (i < int_len) return digits[i];
    if (i == int_len) return '.';
    return frac_char(i - int_len - 1);
  };
  // 5. Right-aligned in the width, or cut to it.
  if (len > width) {
    for (int i = 0; i < width; ++i) dst[i] = text_char(i);
    return true;
  }
  char* p = dst + width;
  for (int i = frac - 1; i >= 0; --i) *--p = frac_char(i);
  if (point) *--p = '.';
  for (int i = int_len - 1; i >= 0; --i) *--p = digits[i];
  if (negative) *--p = '-';
  while (p > dst) *--p = ' ';
  return true;
}

// The seven significant digits of a magnitude m (10^-6 <= m < 10^7, from a
// float) as FastFixed forms them, as characters in the bytes of an integer
// (the first digit in the lowest byte), and their decimal exponent x; false
// when the number text takes the exponent form because m rounds up to 10^7.
bool SevenDigits(float value, double m, uint64_t& digits, int& x) {
  // 10^k for k = -7..7 (index k + 7): exact for k >= 0; for k < 0 no float
  // lies between 10^k and its nearest double, so comparisons with a float
  // decide as with the exact power.
  static constexpr double kPowers[] = {1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,
                                       1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7};
  static constexpr double kScale[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,
                                      1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13};
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int e2 = static_cast<int>((bits >> 23) & 0xffu) - 127;
  // floor(e2 log10 2) is x or one less.
  const int estimate = (e2 * 1233) >> 12;
  x = estimate + (m >= kPowers[estimate + 8] ? 1 : 0);
  const double t = m * kScale[6 - x];  // exact: 6 - x <= 12
  constexpr double kTwo52 = 4503599627370496.0;
  uint32_t r = static_cast<uint32_t>((t + kTwo52) - kTwo52);  // halves to even
  if (r >= 10000000u) {
    r = 1000000u;
    ++x;
  }
  if (x >= 7) return false;  // 1E+07: the exponent form
  const uint32_t hi = r / 10000u, lo = r % 10000u;
  auto pair = [](uint32_t v) {
    uint16_t p;
    std::memcpy(&p, kDigitPairs + 2 * v, 2);
    return static_cast<uint64_t>(p);
  };
  digits = static_cast<uint64_t>('0' + hi / 100u) | pair(hi % 100u) << 8 | pair(lo / 100u) << 24 |
           pair(lo % 100u) << 40;
  return true;
}

// FastFixed for one width (up to 16) and number of decimals (1 to 6) known
// when compiled: the field is put together in the bytes of a 128-bit
// integer and stored in one go.  Takes what FastFixed takes.
template <int W, int D>
bool FastFixedField(char* dst, float value) {
  static_assert(D >= 1 && D <= 6 && W >= 1 && W <= 16);
  using Bytes = unsigned __int128;
  constexpr uint64_t kZeros = 0x3030303030303030ull;   // "00000000"
  constexpr uint64_t kBlanks = 0x2020202020202020ull;  // 8 blanks
  auto low = [](int bytes) { return (Bytes{1} << (8 * bytes)) - 1; };  // bytes < 16
  // The seven digits, then zeros (what follows the seventh digit).
  uint64_t seven = 0x30303030303030ull;
  int x = 0;
  const double m = std::fabs(static_cast<double>(value));
  if (value != 0.0f) {
    if (!(m >= 1e-6 && m < 1e7)) return false;  // NaN and infinities too
    if (!SevenDigits(value, m, seven, x)) return false;
  }
  const Bytes digits = Bytes{seven} | Bytes{kZeros} << 56;
  // The text: sign, whole part (x + 1 digits), the point, D digits after it;
  // below 1 no whole part, and -x - 1 zeros after the point before the
  // digits (with more than seven digits up to the last non-zero one the
  // number text has the exponent form).
  Bytes text;
  int len;
  if (x >= 0) {
    const int k = x + 1;
    text = (digits & low(k)) | Bytes{'.'} << (8 * k) | (digits & ~low(k)) << 8;
    len = k + 1 + D;
  } else {
    const uint64_t nonzero = seven ^ 0x30303030303030ull;  // bytes not 0 for digits not "0"
    const int n = 8 - __builtin_clzll(nonzero) / 8;        // value not 0 here
    const int lead = -x - 1;
    if (lead + n > kSignificant) return false;
    text = Bytes{'.'} | ((digits << (8 * lead)) | (Bytes{kZeros} & low(lead))) << 8;
    len = 1 + D;
  }
  text &= low(len);
  if (value < 0.0f) {
    text = Bytes{'-'} | text << 8;
    ++len;
  }
  // Right-aligned in the width, or cut to it.
  Bytes field;
  if (len <= W) {
    field = text << (8 * (W - len)) | ((Bytes{kBlanks} << 64 | kBlanks) & low(W - len));
  } else {
    field = text;
  }
  std::memcpy(dst, &field, W);
  return true;
}

}  // namespace

char* WriteFixed(char* dst, float& value, int width, int decimals, Variant variant) {
  if (width < 0) width = 0;
  RoundForVariant(value, decimals, variant);
  // The data files' field first.
  if (width == 10 && decimals == 3 && FastFixedField<10, 3>(dst, value)) return dst + width;
  if (!FastFixed(dst, value, width, decimals)) {
    const std::string text = FixedFromNumberText(value, width, decimals);
    std::memcpy(dst, text.data(), text.size());
  }
  return dst + width;
}

std::string FormatFixed(float& value, int width, int decimals, Variant variant) {
  if (width < 0) width = 0;
  if (width > kFastFixedWidth) return FormatFixedExact(value, width, decimals, variant);
  char buf[kFastFixedWidth];
  char* end = WriteFixed(buf, value, width, decimals, variant);
  return std::string(buf, end);
}

std::string FormatFixedExact(float& value, int width, int decimals, Variant variant) {
  if (width < 0) width = 0;
  RoundForVariant(value, decimals, variant);
  return FixedFromNumberText(value, width, decimals);
}

}  // namespace ui
