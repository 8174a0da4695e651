#pragma once
// Rules every picture of the survey follows, whatever draws it (the screen
// plot, the pen plotter, the dot-matrix printer): the rounding of the
// drawing formulas, the line pattern held as a real, which line of the store
// goes into which panel, and when a new segment is joined to the curve.
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "store/survey_store.h"

namespace drawing {

// Nearest integer, halves to the even one, of a single-precision value,
// kept within the 16-bit range the drawing coordinates have (a value that
// is not a number gives the lowest).
// The same for a double, for formulas worked in double precision.
inline int Nearest(double value) {
  if (!(value >= -32768.0)) return -32768;  // not a number too
  if (value > 32767.0) return 32767;
  // Rounded in the current rounding mode (halves to even), as nearbyint()
  // rounds, without a library call: the curves round two coordinates a
  // point.
#if defined(__SSE2__)
  return _mm_cvtsd_si32(_mm_set_sd(value));
#else
  // Adding and taking away 2^52 rounds the same way.
  const double r = value >= 0 ? (value + 0x1p52) - 0x1p52 : (value - 0x1p52) + 0x1p52;
  return static_cast<int>(r);
#endif
}
// Every float is a double exactly, and its nearest integer the same.
inline int Nearest(float value) { return Nearest(static_cast<double>(value)); }

// The 16-bit line pattern of a line style held as a real: its nearest
// integer's low 16 bits, so that -1 and 65535 are both solid and -21846 and
// 43690 both AAAA hex; a value beyond 16 bits (or not a number) is solid.
uint16_t StylePattern(float style);

// One line of a panel as the panel walk hands it over.
struct PanelLine {
  int panel = 0;      // the panel p (1..PanelTotal)
  int slot = 0;       // its number among the panels that have a line (1 = top)
  int line = 0;       // the line in the store
  bool first = false; // the first member line of the panel
  // The line passes the plot's mode and orientation selections, so its
  // curves are drawn; a line that does not is still a member of the panel
  // (it gets its slot and, on paper, its name).
  bool shown = false;
};

// The walk over the panels: for each panel p from 1 to PanelTotal (at most
// the store's panel slots), for each line in store order with PanelMember
// (p, line) of 1 or more, calls visit(PanelLine).  A panel without such a
// line has no slot.  Returns the number of slots given out.
template <typename Visit>
int ForEachPanelLine(const store::SurveyStore& s, Visit visit) {
  int slots = 0;
  const int panels = s.PanelTotal < store::kLineSlots - 1 ? s.PanelTotal : store::kLineSlots - 1;
  for (int p = 1; p <= panels; ++p) {
    bool first = true;
    for (int line = 1; line <= s.LineCount; ++line) {
      if (s.PanelMember[static_cast<size_t>(p)][static_cast<size_t>(line)] < 1) continue;
      if (first) ++slots;
      const store::ProfileLine& l = s.Line[line];
      const bool shown = (s.PlotModeSel == 'B' || l.LineMode == s.PlotModeSel) &&
                         (s.PlotOrientSel == 'B' || l.LineOrient == s.PlotOrientSel);
      visit(PanelLine{p, slots, line, first, shown});
      first = false;
    }
  }
  return slots;
}

// The gap rule at a point that starts a new segment (flag 2 or 3): true
// when the pen goes up there.  gaps is PlotGaps: 0 (Not) always up; 1 (Yes)
// down unless the run is new; 2 (Auto) down only when the run is not new,
// the point's store index is above 3 and the station step to it is at most
// twice the step between the two points before it.
bool PenUpAtSegmentStart(const store::SurveyStore& s, int point, bool run_is_new, int gaps);

}  // namespace drawing
