// The quick shortest text of a float against std::to_chars, the text it
// must equal byte for byte.
#include "batch/float_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/float_values.h"

namespace {

std::string Quick(float v) {
  char buf[40];
  return std::string(buf, batch::ShortestFloatText(buf, v));
}

std::string Exact(float v) {
  char buf[40];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

float FromBits(uint32_t bits) {
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

TEST(ShortestFloatText, EqualsToChars) {
  std::vector<float> values = {0.0f, -0.0f, 0.01f, 0.0099999f, 0.1f, 1.0f, 9.5f, 10000.0f, 99999.99f,
                               100000.0f, 1e6f, 1e-5f, 8000.0f, 1200.4f, -0.345f, 16777216.0f};
  // Every float of a binade near each end of the quick range and one in it,
  // with the floats at powers of two (a nearer neighbour below) among them.
  for (const float start : {0.0078125f, 1.0f, 65536.0f}) {
    uint32_t bits;
    std::memcpy(&bits, &start, sizeof bits);
    for (uint32_t i = 0; i < (1u << 23); i += (start == 1.0f ? 1 : 3)) values.push_back(FromBits(bits + i));
  }
  // Powers of two and the floats beside them.
  for (int e = -8; e <= 17; ++e) {
    const float two = std::ldexp(1.0f, e);
    for (const float v : {std::nextafter(two, 0.0f), two, std::nextafter(two, 1e9f)}) values.push_back(v);
  }
  // The decimals of readings, stations and coordinates.
  for (int k = -2000000; k <= 2000000; k += 7) {
    values.push_back(static_cast<float>(k) / 1000.0f);
    values.push_back(static_cast<float>(k) / 10000.0f);
  }
  // Any float at all, the odd ones (NaN, infinities, subnormals) too.
  testcommon::AppendAnyFloats(values, 20261224, 2000000);
  size_t wrong = 0;
  for (const float v : values) {
    if (Quick(v) != Exact(v) && ++wrong <= 10) ADD_FAILURE() << Quick(v) << " for " << Exact(v);
  }
  EXPECT_EQ(wrong, 0u) << "of " << values.size();
}

}  // namespace
