// Number text, Val, pattern fields, print zones and FormatFixed: the ground
// every screen and every file writer stands on.
#include "ui/numtext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <vector>
#include <cstdint>
#include <limits>
#include <string>

#include "common/float_values.h"

namespace {

using ui::Variant;

struct FloatText {
  float value;
  const char* text;
};

TEST(NumText, RealsFollowTheSevenDigitRule) {
  const FloatText cases[] = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {-5.0f, "-5"},
      {100.0f, " 100"},
      {0.5f, " .5"},
      {-0.25f, "-.25"},
      {1.1f, " 1.1"},  // the float 1.10000002 shows as its 7 digits
      {123.4572f, " 123.4572"},
      {1234567.0f, " 1234567"},
      {1234567.5f, " 1234568"},        // rounded to 7 digits
      {1.0f / 3.0f, " .3333333"},
      {2.0f / 3.0f, " .6666667"},
      {0.01f, " .01"},                 // the float .00999999977 carries up
      {-9.9999999f, "-10"},
      {0.001f, " .001"},
      {0.0000001f, " .0000001"},       // 7 digits after the point: still fixed
      {0.00000012f, " 1.2E-07"},       // 8 would be needed
      {0.00123456f, " 1.23456E-03"},
      {-0.00123456f, "-1.23456E-03"},
      {12345678.0f, " 1.234568E+07"},
      {10000000.0f, " 1E+07"},         // mantissa trimmed to its one digit
      {-25000000.0f, "-2.5E+07"},
      {3e38f, " 3E+38"},
      {1e-40f, " 9.999946E-41"},       // a denormal float, exactly as stored
  };
  for (const FloatText& c : cases) {
    EXPECT_EQ(ui::NumText(c.value), c.text) << "value " << c.value;
  }
}

TEST(NumText, WholeNumbersArePlainDigits) {
  EXPECT_EQ(ui::NumText(int32_t{0}), " 0");
  EXPECT_EQ(ui::NumText(int32_t{12345678}), " 12345678");
  EXPECT_EQ(ui::NumText(int32_t{-7}), "-7");
  EXPECT_EQ(ui::NumText(std::numeric_limits<int32_t>::min()), "-2147483648");
}

TEST(NumText, PrintedFormHasTrailingBlank) {
  EXPECT_EQ(ui::NumPrint(0.5f), " .5 ");
  EXPECT_EQ(ui::NumPrint(-2.0f), "-2 ");
  EXPECT_EQ(ui::NumPrint(int32_t{60}), " 60 ");
  EXPECT_EQ(ui::NumPrint(int32_t{-1}), "-1 ");
}

TEST(NumText, ReadsBackThroughVal) {
  for (float v : {0.5f, -0.25f, 123.4572f, 12345678.0f, 0.00123456f, -1.5e-10f, 8000.0f}) {
    const std::string text = ui::NumText(v);
    // The text keeps the value to 7 significant digits.
    EXPECT_NEAR(ui::Val(text), v, std::fabs(v) * 1e-6) << text;
  }
}

TEST(Val, ReadsTheLongestNumericPrefix) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"", 0},          {"   ", 0},        {"abc", 0},        {".", 0},
      {"-", 0},         {"- 3", 0},        {"  12.5", 12.5},  {"-3", -3},
      {"+4", 4},        {".5", 0.5},       {"-.25", -0.25},   {"12abc", 12},
      {"1,5", 1},       {" 2.5.6", 2.5},   {"1E3", 1000},     {"1e3", 1000},
      {"1D3", 1000},    {"1.5E-2", 0.015}, {"1E", 1},         {"1E+", 1},
      {"2E+x", 2},      {" 1.234568E+07 ", 12345680},         {"\t7", 7},
      {"1e-999", 0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(ui::Val(c.text), c.value) << '"' << c.text << '"';
  }
  EXPECT_EQ(ui::Val("1E999"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ui::Val("-1E999"), -std::numeric_limits<double>::infinity());
}

// Val gives the correctly rounded value of the number a text starts with:
// generated texts of every shape the files hold (signs, leading blanks,
// leading zeros, short and long digit runs, points, exponents with "E" and
// "D", text after the number) read as the C library reads the same number.
TEST(Val, ReadsGeneratedNumbersCorrectlyRounded) {
  uint32_t bits = 777;
  auto next = [&bits](uint32_t n) {
    bits = bits * 1664525u + 1013904223u;
    return (bits >> 8) % n;
  };
  int mismatches = 0;
  for (int i = 0; i < 300000; ++i) {
    std::string text(next(3), ' ');
    const uint32_t sign = next(3);
    if (sign == 1) text += '-';
    if (sign == 2) text += '+';
    const uint32_t whole = next(12), frac = next(2) ? next(12) : 0;
    for (uint32_t k = 0; k < whole; ++k) text += static_cast<char>('0' + next(10));
    if (frac > 0 || next(4) == 0) text += '.';
    for (uint32_t k = 0; k < frac; ++k) text += static_cast<char>('0' + next(10));
    if (next(5) == 0) {
      text += "EeDd"[next(4)];
      if (next(2)) text += "+-"[next(2)];
      const uint32_t e = next(3);
      for (uint32_t k = 0; k < e; ++k) text += static_cast<char>('0' + next(10));
    }
    if (next(3) == 0) text += ",7";
    // The C library's reading of the same number: "D" is its "e".
    std::string c = text;
    for (char& ch : c) {
      if (ch == 'D' || ch == 'd') ch = 'e';
    }
    const double expected = std::strtod(c.c_str(), nullptr);
    const double got = ui::Val(text);
    if (std::memcmp(&got, &expected, sizeof got) != 0 && ++mismatches <= 10) {
      ADD_FAILURE() << '"' << text << "\": " << std::setprecision(17) << got << " against "
                    << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(FormatPattern, RoundsAndAlignsInThePatternWidth) {
  const struct {
    const char* pattern;
    double value;
    const char* text;
  } cases[] = {
      {"###.#", 12.34, " 12.3"},
      {"###.#", 0, "  0.0"},
      {"###", 0.4, "  0"},
      {"###", -12, "-12"},
      {"#.##", 0.5, "0.50"},
      {"##.##", -0.5, "-0.50"},
      {".##", 0.5, ".50"},       // no room for the "0": left out
      {"#.#", -0.5, "-.5"},      // the same with the sign
      {"#.#", 0.25, "0.3"},      // an exact half rounds away from zero
      {"##.#", -0.25, "-0.3"},
      {"#.#", 0.96, "1.0"},
      {"##", 9.5, "10"},
      {"##.#", -0.04, " 0.0"},   // rounds to zero: no sign
      {"#######.###", 1234.5678, "   1234.568"},
      {"#######.###", -8000, "  -8000.000"},
      // Too wide: the whole number after "%".
      {"##.#", 123.45, "%123.5"},
      {"###", 1234, "%1234"},
      {"###", -123, "%-123"},
      {"#", 9.5, "%10"},
      {".#", -0.5, "%-0.5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui::FormatPattern(c.pattern, c.value), c.text)
        << c.pattern << " with " << c.value;
  }
}

TEST(ZonePadding, MovesToTheNextFourteenColumnZone) {
  const struct {
    int column;
    size_t blanks;
  } cases[] = {
      {1, 14}, {2, 13}, {14, 1}, {15, 14}, {16, 13}, {29, 14}, {70, 1},
      {71, 14},  // no wrap: the zones go on at 85, 99, ...
      {72, 13}, {0, 14},
  };
  for (const auto& c : cases) {
    const std::string pad = ui::ZonePadding(c.column);
    EXPECT_EQ(pad, std::string(c.blanks, ' ')) << "column " << c.column;
  }
}

struct FixedCase {
  float value;
  int width;
  int decimals;
  const char* text;
  const char* written_back;  // number text of the caller's value afterwards
};

void ExpectFixed(const FixedCase& c, Variant variant) {
  float v = c.value;
  EXPECT_EQ(ui::FormatFixed(v, c.width, c.decimals, variant), c.text)
      << "value " << c.value << " width " << c.width << " decimals " << c.decimals;
  EXPECT_EQ(ui::NumText(v), c.written_back) << "value " << c.value;
}

TEST(FormatFixed, KorvelRoundsAndWritesTheValueBack) {
  const FixedCase cases[] = {
      {12.5f, 10, 3, "    12.500", " 12.5"},
      {0.5f, 10, 3, "      .500", " .5"},
      {-0.25f, 10, 3, "     -.250", "-.25"},
      {100.0f, 10, 3, "   100.000", " 100"},
      {8000.0f, 10, 3, "  8000.000", " 8000"},
      {123.4567f, 10, 3, "   123.457", " 123.4572"},
      {2.0006f, 10, 3, "     2.001", " 2.0011"},
      {2.0004f, 10, 3, "     2.000", " 2.0004"},
      // Deliberate: t - floor(t) for t = -1234.4 is .6, so t goes up to
      // -1233.9 and the cut gives -1.233, not -1.234.
      {-1.2344f, 10, 3, "    -1.233", "-1.2339"},
      {-123.44f, 10, 1, "    -123.3", "-123.39"},
      // The number text of 0 is "0", so zero keeps its digit.
      {0.0f, 10, 3, "     0.000", " 0"},
      // No decimals: no rounding step and no point.
      {12.7f, 6, 0, "  12.7", " 12.7"},
      // Too long: cut to the width.
      {9999999.0f, 10, 3, "9999999.00", " 9999999"},
      {12345.678f, 6, 3, "12345.", " 12345.68"},
      // Small magnitudes: the exponent form is written out in digits.
      {1.5e-8f, 10, 3, "      .000", " 1.5E-08"},
      // Deliberate: for -1 < t < -.5 the step moves the value up past zero.
      {-1.5e-8f, 10, 3, "      .000", " 4.99985E-04"},
      // Deliberate: the digits after the point are counted against the length
      // of the exponent form, so 12 decimals show as 13 here.
      {1.490116e-8f, 16, 12, ".000000014901160", " 1.490116E-08"},
      {0.00123456f, 10, 3, "      .001", " 1.23456E-03"},
      {0.00123456f, 12, 8, "   .00123456", " 1.23456E-03"},
  };
  for (const FixedCase& c : cases) ExpectFixed(c, Variant::kKorvel);
}

TEST(FormatFixed, PikolanCutsWithoutRounding) {
  const FixedCase cases[] = {
      {123.4567f, 10, 3, "   123.456", " 123.4567"},
      {2.0006f, 10, 3, "     2.000", " 2.0006"},
      {-1.2344f, 10, 3, "    -1.234", "-1.2344"},
      {12.5f, 10, 3, "    12.500", " 12.5"},
      {-0.25f, 10, 3, "     -.250", "-.25"},
      {-1.5e-8f, 10, 3, "     -.000", "-1.5E-08"},
  };
  for (const FixedCase& c : cases) ExpectFixed(c, Variant::kPikolan);
}

// Magnitudes of 1E7 and more: the whole part's seven significant digits and
// zeros; when those do not fit, the most precise exponent form that does;
// when not even that fits, stars.  Never wider than the field.
TEST(FormatFixed, LargeMagnitudesStayInsideTheField) {
  const FixedCase cases[] = {
      {12345678.0f, 10, 3, "12345680.0", " 1.234568E+07"},
      {10000000.0f, 12, 3, "10000000.000", " 1E+07"},
      {-12345678.0f, 12, 2, "-12345680.00", "-1.234568E+07"},
      {1.5e10f, 10, 3, "1.5000E+10", " 1.5E+10"},
      {-1.5e10f, 10, 3, "-1.500E+10", "-1.5E+10"},
      {3e38f, 5, 3, "3E+38", " 3E+38"},
      {3e38f, 4, 3, "****", " 3E+38"},
      {-3e38f, 5, 3, "*****", "-3E+38"},
  };
  for (const FixedCase& c : cases) ExpectFixed(c, Variant::kKorvel);
}

TEST(FormatFixed, OddInputsGiveAFieldOfTheWidth) {
  const float odd[] = {std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::max(),
                       -std::numeric_limits<float>::max(),
                       std::numeric_limits<float>::denorm_min()};
  for (float value : odd) {
    for (int width : {0, 1, 3, 10, 20}) {
      for (Variant variant : {Variant::kKorvel, Variant::kPikolan}) {
        float v = value;
        EXPECT_EQ(ui::FormatFixed(v, width, 3, variant).size(), static_cast<size_t>(width))
            << "value " << value << " width " << width;
      }
    }
  }
  float v = 5.0f;
  EXPECT_EQ(ui::FormatFixed(v, -4, 3), "");
}

}  // namespace

// FormatPattern's short way for single-precision values against the field
// formed from the exact decimal expansion: the same text for every value,
// halves, negatives, tiny and huge magnitudes, every pattern the programs
// use and a few more.
TEST(FormatPatternFastWay, SameTextAsTheExactFormation) {
  const char* patterns[] = {"#######.###", "###.#", "##.#", "####", "##", "###", "#####",
                            "######", "#.##", ".##", "#########.########", "##.####"};
  std::vector<float> values;
  // Halves and near-halves at 1 to 3 decimals, both signs.
  for (int n = -20000; n <= 20000; ++n) {
    for (float scale : {10.0f, 100.0f, 1000.0f}) {
      const float half = (static_cast<float>(n) + 0.5f) / scale;
      values.push_back(half);
      values.push_back(std::nextafter(half, 1e30f));
      values.push_back(std::nextafter(half, -1e30f));
    }
  }
  // A spread of magnitudes from tiny to beyond every field.
  uint32_t bits = 12345;
  for (int i = 0; i < 200000; ++i) {
    bits = bits * 1664525u + 1013904223u;
    const float mantissa = static_cast<float>(bits % 10000000u) / 1e6f;
    const int exponent = static_cast<int>((bits >> 24) % 40) - 20;
    float v = mantissa * std::pow(10.0f, static_cast<float>(exponent));
    if (bits & 1u) v = -v;
    values.push_back(v);
  }
  for (float v : {0.0f, -0.0f, 1e7f, 9999999.5f, 3.4e38f, -3.4e38f, 1e-45f, 0.0005f, -0.0005f,
                  std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
    values.push_back(v);

  int mismatches = 0;
  for (const char* pattern : patterns) {
    for (float v : values) {
      const std::string fast = ui::FormatPattern(pattern, v);
      const std::string exact = ui::FormatPatternExact(pattern, v);
      if (fast != exact && ++mismatches <= 10) {
        ADD_FAILURE() << pattern << " " << std::setprecision(10) << v << ": \"" << fast
                      << "\" against \"" << exact << "\"";
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// The per-point writer of single-precision fields against the exact
// formation: the same bytes and the same end for "#######.###" (written in
// one word) and for other patterns, over halves at the third decimal, the
// edges of the field (seven digits, a sign with six or seven), rounding to
// zero, and raw bit patterns from every part of the float range.
TEST(WritePatternFloat, SameFieldAsTheExactFormation) {
  std::vector<float> values;
  for (int n = -200000; n <= 200000; ++n) {
    const float half = (static_cast<float>(n) + 0.5f) / 1000.0f;
    for (float v : {half, std::nextafter(half, 1e30f), std::nextafter(half, -1e30f),
                    static_cast<float>(n) * 49.999f, static_cast<float>(n) * 0.7f})
      values.push_back(v);
  }
  for (float edge : {9999999.0f, 999999.94f, 999999.9995f, 99999.9995f, 0.0005f, 0.00049999f,
                     1e7f, 1e6f, 0.0f}) {
    float v = edge;
    for (int i = 0; i < 40; ++i, v = std::nextafter(v, 1e30f)) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  testcommon::AppendAnyFloats(values, 4711, 300000);
  const ui::Pattern field("#######.###"), other("###.#");
  int mismatches = 0;
  for (const ui::Pattern* pattern : {&field, &other}) {
    for (float v : values) {
      char buf[ui::kPatternRoom + 8];
      const std::string fast(buf, ui::WritePattern(buf, *pattern, v));
      const std::string exact = ui::FormatPatternExact(pattern->text(), v);
      if (fast != exact && ++mismatches <= 10) {
        ADD_FAILURE() << pattern->text() << " " << std::setprecision(10) << v << ": \"" << fast
                      << "\" against \"" << exact << "\"";
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// NumText's short way for values with few digits against the general
// seven-digit formation: the same text for whole numbers, halves, quarters,
// negatives, the limits of the fixed form and values that need all digits.
TEST(NumTextShortWay, SameTextAsTheSevenDigitFormation) {
  std::vector<float> values;
  for (int n = -100000; n <= 100000; ++n) {
    values.push_back(static_cast<float>(n));
    values.push_back(static_cast<float>(n) / 2.0f);
    values.push_back(static_cast<float>(n) / 8.0f);
    values.push_back(static_cast<float>(n) / 1024.0f);
    values.push_back(static_cast<float>(n) * 97.0f);
  }
  uint32_t bits = 99;
  for (int i = 0; i < 200000; ++i) {
    bits = bits * 1664525u + 1013904223u;
    const float mantissa = static_cast<float>(bits % 10000000u) / 1e6f;
    float v = mantissa * std::pow(10.0f, static_cast<float>(static_cast<int>((bits >> 24) % 30) - 15));
    values.push_back((bits & 1u) ? -v : v);
  }
  for (float v : {9999999.0f, 10000000.0f, 16777216.0f, 0.0000001f, 0.00000005f, 1e-7f, 0.5f, 1.5f,
                  3.4e38f, 1e-45f, -0.0f})
    values.push_back(v);
  int mismatches = 0;
  for (float v : values) {
    const std::string fast = ui::NumText(v), exact = ui::NumTextExact(v);
    if (fast != exact && ++mismatches <= 10)
      ADD_FAILURE() << std::setprecision(10) << v << ": \"" << fast << "\" against \"" << exact << "\"";
  }
  EXPECT_EQ(mismatches, 0);
}

// FormatFixed's short way (seven digits in integer arithmetic) against the
// routine formed through the number text: the same field and the same value
// written back, in both variants, for halves and near-halves at the
// decimals, negatives, whole numbers, tiny and huge magnitudes and the
// limits of the fixed number text, at the widths and decimals the programs
// use and a few more.
TEST(FormatFixedFastWay, SameFieldAndValueAsTheNumberTextWay) {
  std::vector<float> values;
  for (int n = -30000; n <= 30000; ++n) {
    for (float scale : {1.0f, 10.0f, 1000.0f}) {
      const float half = (static_cast<float>(n) + 0.5f) / scale;
      values.push_back(half);
      values.push_back(std::nextafter(half, 1e30f));
      values.push_back(std::nextafter(half, -1e30f));
    }
    values.push_back(static_cast<float>(n) * 0.37f);
  }
  uint32_t bits = 4242;
  for (int i = 0; i < 150000; ++i) {
    bits = bits * 1664525u + 1013904223u;
    const float mantissa = static_cast<float>(bits % 10000000u) / 1e6f;
    const int exponent = static_cast<int>((bits >> 24) % 24) - 12;
    float v = mantissa * std::pow(10.0f, static_cast<float>(exponent));
    values.push_back((bits & 1u) ? -v : v);
  }
  // Readings as the conversion forms them: a logger value times its factor.
  for (int i = 0; i < 20000; ++i) {
    const float x = -4.0f + static_cast<float>(i) * 0.0004f;
    for (float factor : {4000.0f, 400.0f, 115.2f, 11.52f}) values.push_back(x * factor);
  }
  for (float v : {0.0f, -0.0f, 1e-6f, -1e-6f, 9.99999e-7f, 1e-7f, 1.2e-7f, 9999999.0f, 9999999.5f,
                  10000000.0f, 12345678.0f, 3.4e38f, -3.4e38f, 1e-45f, 0.0005f, -0.0005f,
                  0.9999999f, 0.99999994f, 999999.94f, 8000.0f, -8000.0f,
                  std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::quiet_NaN()})
    values.push_back(v);

  const struct {
    int width, decimals;
  } fields[] = {{10, 3}, {6, 0}, {12, 8}, {16, 12}, {8, 1}, {5, 2}, {3, 3}, {0, 3}, {20, 6}};
  int mismatches = 0;
  for (const auto& f : fields) {
    for (Variant variant : {Variant::kKorvel, Variant::kPikolan}) {
      for (float v : values) {
        float fast_value = v, exact_value = v;
        const std::string fast = ui::FormatFixed(fast_value, f.width, f.decimals, variant);
        const std::string exact = ui::FormatFixedExact(exact_value, f.width, f.decimals, variant);
        char field[32];
        float write_value = v;
        char* end = ui::WriteFixed(field, write_value, f.width, f.decimals, variant);
        const bool same_value =
            std::memcmp(&fast_value, &exact_value, sizeof(float)) == 0 &&
            std::memcmp(&write_value, &exact_value, sizeof(float)) == 0;
        if ((fast != exact || std::string(field, static_cast<size_t>(end - field)) != exact || !same_value) &&
            ++mismatches <= 10) {
          ADD_FAILURE() << std::setprecision(10) << v << " width " << f.width << " decimals "
                        << f.decimals << (variant == Variant::kKorvel ? " KORVEL" : " PIKOLAN")
                        << ": \"" << fast << "\" / \"" << std::string(field, static_cast<size_t>(end - field))
                        << "\" against \"" << exact << "\"";
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}
