// Select and merge on the panel table.  Entries of -1 mark the lines taking
// part while the table is rebuilt; 1 is a drawn line, 2 a highlighted one.
#include "lineops/panel_selection.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "lineops/line_operation.h"

namespace lineops {
namespace {

// Rewrites the panel table and its counts once the user has picked lines. SelectPanels and
// MergePanels work in two steps: they first turn the entries taking part into -1, then the branch
// for the ending key turns marked entries into their new values. Showing all panels again leaves
// the marks in place and sets the code that asks for a rebuild. The helpers therefore depend on
// the marking step having run just before them.
constexpr int kLastSlot = store::kLineSlots - 1;
using PanelTable = std::array<std::array<int16_t, store::kLineSlots>, store::kLineSlots>;

int Clamped(int n) { return std::clamp(n, 0, kLastSlot); }

bool IsPicked(const std::vector<int>& picked, int line) {
  return std::find(picked.begin(), picked.end(), line) != picked.end();
}

void SelectEnd(store::SurveyStore& s, const std::vector<int>& picked) {
  const int lines = Clamped(s.LineCount);
  int16_t panels = 0;
  for (int p = 1; p <= Clamped(s.PanelTotal); ++p) {
    bool received = false;
    for (int line = 1; line <= lines; ++line) {
      int16_t& entry = s.PanelMember[p][line];
      // Marked lines that were not picked stay at -1, so they are hidden but not forgotten: the
      // next select marks them again.
      if (entry == -1 && IsPicked(picked, line)) {
        entry = 2;
        received = true;
      }
    }
    // Counts panels, not lines: two picked lines in one panel add one.
    if (received) ++panels;
  }
  s.PanelCount = panels;
}

void SelectInvert(store::SurveyStore& s) {
  const int lines = Clamped(s.LineCount);
  const int count = Clamped(s.PanelCount);
  PanelTable inverted{};
  for (int p = 1; p <= count; ++p) {
    for (int line = 1; line <= lines; ++line) {
      // With four panels, 1 goes to 4 and 2 to 3. A separate table is needed because writing in
      // place would overwrite panels not yet read.
      if (s.PanelMember[p][line] == -1) inverted[count + 1 - p][line] = 1;
    }
  }
  for (int p = 1; p <= count; ++p) {
    for (int line = 1; line <= lines; ++line) s.PanelMember[p][line] = inverted[p][line];
  }
}

void MergeAll(store::SurveyStore& s) {
  const int lines = Clamped(s.LineCount);
  const int count = Clamped(s.PanelCount);
  for (int line = 1; line <= lines; ++line) {
    for (int p = 1; p <= count; ++p) {
      // One mark in any panel is enough to bring the line into panel 1. This has to finish before
      // the other panels are cleared below.
      if (s.PanelMember[p][line] == -1) {
        s.PanelMember[1][line] = 1;
        break;
      }
    }
  }
  for (int p = 2; p <= count; ++p) {
    for (int line = 1; line <= lines; ++line) s.PanelMember[p][line] = 0;
  }
  // PanelTotal keeps its value, so an undo can still bring the count back up to it.
  s.PanelCount = 1;
}

void MergeEnd(store::SurveyStore& s, const std::vector<int>& picked) {
  // The search for the target reads picked.front(), which is undefined on an empty list.
  if (picked.empty()) return;
  const int lines = Clamped(s.LineCount);
  const int count = Clamped(s.PanelCount);

  // The target: the lowest panel holding the first picked line.
  int target = 1;
  for (int p = 1; p <= count; ++p) {
    if (s.PanelMember[p][picked.front()] != 0) {
      target = p;
      break;
    }
  }

  PanelTable merged{};
  int highest = 0;
  auto place = [&](int panel, int line) {
    panel = std::clamp(panel, 1, kLastSlot);
    merged[panel][line] = 1;
    highest = std::max(highest, panel);
  };
  int r = 0;
  for (int p = 1; p <= count; ++p) {
    ++r;
    if (r == target) ++r;
    bool gave = false;
    for (int line = 1; line <= lines; ++line) {
      if (s.PanelMember[p][line] != -1) continue;
      if (IsPicked(picked, line)) {
        // The picked line takes the rest of its panel with it.
        for (int later = line; later <= lines; ++later) {
          if (s.PanelMember[p][later] == -1) {
            place(target, later);
            // Clearing the mark keeps the outer loop from placing the same line a second time.
            s.PanelMember[p][later] = 1;
          }
        }
      } else {
        place(r, line);
        gave = true;
      }
    }
    // A panel that gave nothing to r hands its number back, stepping over the target again if
    // needed, so no gap is left.
    if (!gave) {
      --r;
      if (r == target) --r;
    }
  }

  // Several picked lines of one panel join fewer panels than lines were
  // picked: the count never drops below the panels that hold lines, so that
  // every panel keeps its place on the screen.
  const int rows = std::max(count, highest);
  int filled = 0;
  for (int p = 1; p <= rows; ++p) {
    bool any = false;
    for (int line = 1; line <= lines; ++line) {
      s.PanelMember[p][line] = merged[p][line];
      any = any || merged[p][line] != 0;
    }
    if (any) ++filled;
  }
  const int reduced = count - (static_cast<int>(picked.size()) - 1);
  // If three lines picked from panel 1 of three are merged, reduced is 1 but three panels still
  // hold lines, so the count stays 3.
  s.PanelCount = static_cast<int16_t>(std::max(reduced, filled));
  if (highest > s.PanelTotal) s.PanelTotal = static_cast<int16_t>(highest);
}

}  // namespace

void SelectPanels(store::SurveyStore& s, char key, const std::vector<int>& picked,
                  int16_t& code) {
  const int lines = Clamped(s.LineCount);
  for (int p = 1; p <= Clamped(s.PanelTotal); ++p) {
    for (int line = 1; line <= lines; ++line) {
      int16_t& entry = s.PanelMember[p][line];
      // Takes in hidden lines (-1) and highlighted ones (2) alike, over all panels and not just
      // the shown ones, so each select starts from the full set.
      if (std::abs(entry) >= 1) entry = -1;
    }
  }
  switch (key) {
    case 'A':
      s.PanelCount = s.PanelTotal;
      code = kRebuildPanels;
      break;
    case 'I':
      SelectInvert(s);
      break;
    case 'E':
      SelectEnd(s, picked);
      break;
    default:
      break;
  }
}

bool MergeNeedsAllPanels(const store::SurveyStore& s, char key) {
  // Joining panels lowers PanelCount but not PanelTotal, so after such a merge a further one has
  // to wait until all panels are shown again.
  return s.PanelCount != s.PanelTotal && key != 'U';
}

void MergePanels(store::SurveyStore& s, char key, const std::vector<int>& picked,
                 int16_t& code) {
  const int lines = Clamped(s.LineCount);
  for (int p = 1; p <= Clamped(s.PanelCount); ++p) {
    for (int line = 1; line <= lines; ++line) {
      int16_t& entry = s.PanelMember[p][line];
      // Only drawn entries are marked; zeros stay empty.
      if (entry > 0) entry = -1;
    }
  }
  switch (key) {
    case 'U':
      s.PanelCount = s.PanelTotal;
      code = kRebuildPanels;
      break;
    case 'A':
      MergeAll(s);
      break;
    case 'E':
      MergeEnd(s, picked);
      break;
    default:
      break;
  }
}

}  // namespace lineops
