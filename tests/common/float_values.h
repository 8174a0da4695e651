#pragma once
// Float values for tests that compare a quick number routine with an exact
// one over many values.
#include <cstdint>
#include <cstring>
#include <vector>

namespace testcommon {

// Appends `count` floats of any bit pattern (not-a-number, infinities and
// subnormals among them), the same ones for a seed on every run.
inline void AppendAnyFloats(std::vector<float>& values, uint32_t seed, int count) {
  uint32_t bits = seed;
  for (int i = 0; i < count; ++i) {
    bits = bits * 1664525u + 1013904223u;
    float v;
    std::memcpy(&v, &bits, sizeof v);
    values.push_back(v);
  }
}

}  // namespace testcommon
