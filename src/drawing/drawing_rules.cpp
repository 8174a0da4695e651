#include "drawing/drawing_rules.h"

#include <cmath>

namespace drawing {

int Nearest(double value) {
  if (std::isnan(value)) return -32768;
  const double r = std::nearbyint(value);
  if (r < -32768.0) return -32768;
  if (r > 32767.0) return 32767;
  return static_cast<int>(r);
}

// Every float is a double exactly, and its nearest integer the same.
int Nearest(float value) { return Nearest(static_cast<double>(value)); }

uint16_t StylePattern(float style) {
  const float r = std::nearbyint(style);
  if (!(std::fabs(r) <= 65536.0f)) return 0xFFFF;
  return static_cast<uint16_t>(static_cast<int32_t>(r) & 0xFFFF);
}

bool PenUpAtSegmentStart(const store::SurveyStore& s, int point, bool run_is_new, int gaps) {
  switch (gaps) {
    case 0:
      return true;
    case 1:
      return run_is_new;
    default:
      if (run_is_new || point <= 3) return true;
      const float gap = std::fabs(s.Point[point].Station - s.Point[point - 1].Station);
      const float before = std::fabs(s.Point[point - 1].Station - s.Point[point - 2].Station);
      return gap > 2.0f * before;
  }
}

}  // namespace drawing
