/*
 * Turns a line style held as a real into its 16-bit dash pattern and decides whether the pen lifts
 * where a new segment starts.
 */
#include "drawing/drawing_rules.h"

#include <cmath>

namespace drawing {

uint16_t StylePattern(float style) {
  const float r = std::nearbyint(style);
  // Negated so that NaN, which fails any comparison, returns here before the integer conversion.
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
