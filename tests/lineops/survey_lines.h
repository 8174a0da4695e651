#pragma once
// Lines with readings and comments for the arithmetic and saving tests, each
// line in a panel of its own, on the line operations' graphics screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/survey_builder.h"
#include "lineops_fixture.h"
#include "store/survey_store.h"

namespace lineopstest {

// One point of a hand-made line.  flag -1 makes a comment marker (after the
// reading before it) with a comment of its own, "note 1", "note 2", ...
using testcommon::Pt;
inline Pt Comment() { return {0, 0, 0, store::kCommentMarkerFlag}; }

class SurveyLinesTest : public LineOpsTest {
 protected:
  // Appends the line with its points and shows it in a new panel.
  int Line(const std::string& name, char component, const std::vector<Pt>& points,
           char mode = 'V', char orient = '1') {
    store::SurveyStore& s = store();
    const int line = AddLine(name, component, mode, orient);
    testcommon::AppendPoints(s, line, points);
    const int panel = ++s.PanelTotal;
    s.PanelMember[panel][line] = 1;
    s.PanelCount = s.PanelTotal;
    return line;
  }

  // The points of a line.
  std::vector<store::SurveyPoint> Points(int line) const {
    const store::SurveyStore& s = *k_.store;
    std::vector<store::SurveyPoint> points;
    for (int p = s.Line[line].LinePointRange[1]; p <= s.Line[line].LinePointRange[2]; ++p)
      points.push_back(s.Point[p]);
    return points;
  }

  // The comment a marker point of a line names.
  std::string CommentOf(int line, int point) const {
    return k_.store->Comment[store::MarkerComment(*k_.store, line, point)];
  }
};

}  // namespace lineopstest
