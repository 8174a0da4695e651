// The reading fields of body records read in one pass, against Val's
// reading of the same text: the fields the writer forms from generated
// values (both variants, every magnitude it writes, raw bit patterns among
// them) and texts of ten characters put together from the characters a
// number's text has, in every place.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "store/data_file.h"
#include "ui/numtext.h"

namespace {

// Val's value as the store keeps it: in single precision, the largest value
// of its sign beyond the float range, 0 for not a number.
float ExactValue(std::string_view text) {
  const double v = ui::Val(text);
  constexpr double kMax = std::numeric_limits<float>::max();
  if (std::isnan(v)) return 0.0f;
  if (v > kMax) return std::numeric_limits<float>::max();
  if (v < -kMax) return -std::numeric_limits<float>::max();
  return static_cast<float>(v);
}

uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

void Check(const std::string& field, int& checked) {
  // Columns 5-14 of the record (what a short record has of them).
  const std::string record = "R   " + field + (field.size() == 10 ? field + field : "");
  const std::string columns = record.substr(4, 10);
  ASSERT_EQ(Bits(store::FieldValue(record, 5, 14)), Bits(ExactValue(columns))) << "\"" << field << "\"";
  ++checked;
}

TEST(FieldValue, EqualsValOnWrittenFieldsAndAnyText) {
  std::mt19937 rng(1224);
  int checked = 0;
  for (int k = 0; k < 200000; ++k) {
    float v;
    switch (k % 4) {
      case 0: v = static_cast<float>(static_cast<int>(rng() % 2000001) - 1000000) / 1000.0f; break;
      case 1: v = std::uniform_real_distribution<float>(-1e7f, 1e7f)(rng); break;
      case 2: {
        const uint32_t b = static_cast<uint32_t>(rng());
        std::memcpy(&v, &b, sizeof v);
        break;
      }
      default: v = std::uniform_real_distribution<float>(-2.0f, 2.0f)(rng); break;
    }
    for (ui::Variant variant : {ui::Variant::kKorvel, ui::Variant::kPikolan}) {
      float value = v;
      ASSERT_NO_FATAL_FAILURE(Check(store::NumberField(value, variant), checked));
    }
  }
  const char alphabet[] = " -+.0123456789eEdD\tx";
  for (int k = 0; k < 200000; ++k) {
    std::string field(10, ' ');
    for (char& c : field) c = alphabet[rng() % (sizeof alphabet - 1)];
    if (k % 2 == 0) field[6] = '.';  // the point in its place, the rest anything
    if (k % 4 == 0) field[7] = static_cast<char>('0' + rng() % 10), field[8] = '5', field[9] = '0';
    ASSERT_NO_FATAL_FAILURE(Check(field, checked));
  }
  // Shorter and longer fields (records cut short) and the widest values.
  for (const char* t : {"", "1", "  12.3", "   -1.2345", "999999.999", "-99999.999", "      .123",
                        "     -.000", "     -0.000", "123456.7890", "  1e5.000"}) {
    ASSERT_NO_FATAL_FAILURE(Check(t, checked));
  }
  EXPECT_GT(checked, 600000);
}

}  // namespace
