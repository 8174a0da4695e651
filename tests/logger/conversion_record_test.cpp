// The conversion's short way of writing reading records: every field and
// every station carried on exactly as the number text's way forms them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "common/float_values.h"
#include "logger/conversion_record.h"
#include "store/data_file.h"
#include "ui/numtext.h"

namespace {

using ui::Variant;

// Values around every place the field changes its shape: halves of the
// third decimal and their neighbours, the powers of ten (the field's and
// the number text's), random magnitudes over the float range, and readings
// as the conversion forms them.
std::vector<float> Values() {
  std::vector<float> values;
  auto around = [&](float v) {
    values.push_back(v);
    values.push_back(std::nextafter(v, 1e30f));
    values.push_back(std::nextafter(v, -1e30f));
    values.push_back(-v);
  };
  for (int n = -20000; n <= 20000; ++n) around((static_cast<float>(n) + 0.5f) / 1000.0f);
  for (int k = -9; k <= 8; ++k) {
    const float p = std::pow(10.0f, static_cast<float>(k));
    for (float f : {1.0f, 0.9999999f, 0.99999994f, 1.0000001f, 1.2345678f, 5.0f, 9.9999995f}) around(p * f);
  }
  uint32_t bits = 99;
  for (int i = 0; i < 150000; ++i) {
    bits = bits * 1664525u + 1013904223u;
    const float mantissa = static_cast<float>(bits % 10000000u) / 1e6f;
    const int exponent = static_cast<int>((bits >> 24) % 16) - 10;
    const float v = mantissa * std::pow(10.0f, static_cast<float>(exponent));
    values.push_back((bits & 1u) ? -v : v);
  }
  for (int i = 0; i < 40000; ++i) {
    const float x = -4.0f + static_cast<float>(i) * 0.0002f;
    for (float factor : {4000.0f, 400.0f, 115.2f, 11.52f}) values.push_back(x * factor);
  }
  for (float v : {0.0f, -0.0f, 8000.0f, -8000.0f, 9999.999f, 9999.9995f, 10000.0f, 1e-6f,
                  9.99999e-7f, 0.0005f, 0.00012345f, 0.0123456f, 0.012345f, 1e-45f,
                  std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::quiet_NaN()}) {
    values.push_back(v);
  }
  return values;
}

std::string Bits(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  std::ostringstream out;
  out << std::setprecision(10) << v << " (0x" << std::hex << b << ")";
  return out.str();
}

TEST(ShortReadingField, SameFieldAndValueAsTheNumberTextWay) {
  const std::vector<float> values = Values();
  int mismatches = 0, taken = 0;
  for (Variant variant : {Variant::kKorvel, Variant::kPikolan}) {
    for (float v : values) {
      float short_value = v, exact_value = v;
      char field[12];
      if (!logger::WriteShortField(field, short_value, variant)) {
        if (std::memcmp(&short_value, &v, sizeof v) != 0 && ++mismatches <= 10) {
          ADD_FAILURE() << Bits(v) << ": changed though not taken";
        }
        continue;
      }
      ++taken;
      const std::string exact = ui::FormatFixedExact(exact_value, 10, 3, variant);
      if ((std::string(field, 10) != exact ||
           std::memcmp(&short_value, &exact_value, sizeof(float)) != 0) &&
          ++mismatches <= 10) {
        ADD_FAILURE() << Bits(v) << (variant == Variant::kKorvel ? " KORVEL" : " PIKOLAN") << ": \""
                      << std::string(field, 10) << "\" " << Bits(short_value) << " against \"" << exact
                      << "\" " << Bits(exact_value);
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  // The short way must take the readings' magnitudes, or it is no short way.
  EXPECT_GT(taken, static_cast<int>(values.size()));
}

// Whole records, the short way where it can and the store's where it
// cannot, against the store's record writer, with the station carried on
// from record to record as a conversion carries it.
TEST(ShortReadingField, RecordsAsTheStoreWritesThem) {
  const std::vector<float> values = Values();
  for (Variant variant : {Variant::kKorvel, Variant::kPikolan}) {
    float station_short = -12.5f, station_store = -12.5f;
    int mismatches = 0;
    for (size_t i = 0; i + 2 < values.size(); i += 3) {
      const float increment = (i % 7 == 0) ? values[i] : 0.1f;
      station_short += increment;
      station_store += increment;
      char a[store::kReadingRecordLength + 2], b[store::kReadingRecordLength];
      float cond = values[i + 1], inph = values[i + 2];
      const char letter = "SRN"[i % 3], mode = (i & 1) ? 'H' : 'V';
      const bool marker = i % 5 == 0;
      char* end_a = logger::WriteConvertedReading(a, letter, mode, '1', marker, station_short,
                                                  values[i + 1], values[i + 2], variant);
      char* end_b = store::WriteReadingRecord(b, letter, mode, '1', marker, station_store, cond,
                                              inph, variant);
      const std::string ra(a, end_a), rb(b, end_b);
      if ((ra != rb || std::memcmp(&station_short, &station_store, sizeof(float)) != 0) &&
          ++mismatches <= 10) {
        ADD_FAILURE() << "record " << i / 3 << ": \"" << ra << "\" " << Bits(station_short)
                      << " against \"" << rb << "\" " << Bits(station_store);
      }
      // Past a value the field cannot hold the two would drift apart alike.
      if (!std::isfinite(station_store) || std::fabs(station_store) > 1e6f) {
        station_short = station_store = 0.0f;
      }
    }
    EXPECT_EQ(mismatches, 0);
  }
}

// The value a field leaves behind, told without forming the field, for
// the values above, the stations a conversion reaches in steps of
// readings, and raw bit patterns.
TEST(ShortReadingField, FieldValueIsWhatTheRecordLeavesInItsStation) {
  std::vector<float> values = Values();
  for (float start : {0.0f, -10.0f, 0.1f}) {
    for (float step : {10.0f, 0.3337f, 2.5f, 12.5f}) {
      float s = start;
      for (int i = 0; i < 200000; ++i) values.push_back(s += step);
    }
  }
  for (float v : {0.125f, 0.12499999f, 1e7f, 9999999.0f, 9999999.5f, 1e6f, 999999.94f}) {
    values.push_back(v);
    values.push_back(-v);
  }
  testcommon::AppendAnyFloats(values, 5, 300000);
  int mismatches = 0;
  for (Variant variant : {Variant::kKorvel, Variant::kPikolan}) {
    for (float v : values) {
      float station = v;
      char record[store::kReadingRecordLength + 2];
      logger::WriteConvertedReading(record, 'S', 'V', '1', false, station, 0.0f, 0.0f, variant);
      const float left = logger::FieldValue(v, variant);
      if (std::memcmp(&left, &station, sizeof left) != 0 && ++mismatches <= 10) {
        ADD_FAILURE() << Bits(v) << ": " << Bits(left) << " against " << Bits(station);
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace

namespace {

// Logger values' texts of every shape, and others that only look like them.
TEST(ReadingValueText, SameValueAsVal) {
  std::vector<std::string> texts = {"", "-", "+", ".", "-.", "0", "-0", "+0", "-0.0000", "5.", "-.5",
                                    "1.2.3", "1e3", "1E-3", "2.5D1", " 1.5", "1.5 ", "1,5", "--1",
                                    "+-1", "999999999999999", "9999999999999999",
                                    "0000000000000001.5", "123456789012345.", ".123456789012345",
                                    "1.5x", "x1.5", "0x10", "\t3",
                                    // 16 digits: the whole number is not exact in a double
                                    "95142426273599.37", "-95142426273599.37"};
  uint32_t bits = 7;
  auto next = [&] { return bits = bits * 1664525u + 1013904223u; };
  for (int i = 0; i < 200000; ++i) {
    std::string t;
    const uint32_t shape = next();
    if (shape & 1u) t += (shape & 2u) ? '-' : '+';
    const int before = static_cast<int>(next() % 10), after = static_cast<int>(next() % 10);
    for (int k = 0; k < before; ++k) t += static_cast<char>('0' + next() % 10);
    if (shape & 4u) t += '.';
    for (int k = 0; k < after; ++k) t += static_cast<char>('0' + next() % 10);
    if ((shape & 0x70u) == 0) t.insert(next() % (t.size() + 1), 1, "eE. -+x"[next() % 7]);
    texts.push_back(t);
  }
  int mismatches = 0;
  for (const std::string& t : texts) {
    const double a = logger::ReadingValue(t), b = ui::Val(t);
    if (std::memcmp(&a, &b, sizeof a) != 0 && ++mismatches <= 10) {
      ADD_FAILURE() << "\"" << t << "\": " << std::setprecision(17) << a << " against " << b;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
