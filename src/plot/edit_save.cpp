// Leaving the edit mode: the spline question, the save question with
// Replace and Save as, the new line and the inphase follow-up.
#include <algorithm>
#include <string>

#include "lineops/component_arithmetic.h"
#include "plot/curve_editor.h"
#include "plot/spline.h"

namespace plot {

// Asks about the spline first and the saving second, changing just the working copy until the
// second is answered; Esc at either question returns without writing to the store. Three or more
// tags allow the spline. From two tags on, the span between the outermost tags also limits what a
// new line takes over.
void CurveEditor::LeaveQuestions() {
  // The value the cursor shows is the point's working value already: a
  // change made just before Esc is kept.
  RemoveCursor();
  k_.pc.Tone(60, 1);
  k_.ui.ClearRow(1, 1);
  const int n = static_cast<int>(tags_.size());
  bool spline = false;
  if (followup_) {
    spline = spline_applied_ && n > 2;
  } else {
    spline_applied_ = false;
    if (n > 2) {
      RowMessage("Apply Qubic Spline? (Y)es or (N)o, <Esc> quit editing (default is N):", 1, 7);
      const platform::Key key = WaitKey();
      if (key.is(platform::kEsc)) return;
      spline = key.upper() == 'Y';
      spline_applied_ = spline;
    }
  }

  store::SurveyStore& s = S();
  // With fewer than two tags the plot range stands, so a new line gets the points of the plotted
  // stretch, not of the whole edited line.
  float a = s.PlotStationFrom, b = s.PlotStationTo;
  if (spline) {
    RowMessage("Please wait...", 3, 3);
    SortTags(tags_);
    a = tags_.front().station;
    b = tags_.back().station;
    const AkimaSpline curve(tags_);
    const float lo = std::min(a, b), hi = std::max(a, b);
    // The spline replaces values between the outermost tags and nowhere else: with tags at 10, 20
    // and 40, a point at 45 keeps its value.
    for (int i = first_; i <= last_; ++i) {
      const float x = WStation(i);
      if (WFlag(i) == store::kCommentMarkerFlag || x < lo || x > hi) continue;
      if (WVal(i) > store::kSkippedAbove) continue;
      WValRef(i) = curve(x);
    }
  } else if (n >= 2) {
    SortTags(tags_);
    a = tags_.front().station;
    b = tags_.back().station;
  }
  DrawEdited(colour_ + 8, -1.0f, a, b);

  // The follow-up edits the inphase of a line that is already saved, so its values go straight
  // into the store with no question asked.
  if (followup_) {
    for (int i = first_; i <= last_; ++i) s.Point[static_cast<size_t>(i)].Inph = WVal(i);
    return;
  }

  const std::string& name = s.Line[static_cast<size_t>(line_)].LineName;
  // Comes round again when a save could not make a line. Keys other than Esc, R and T save under
  // the default name.
  for (;;) {
    const std::string fallback = DefaultNewName(s, name);
    RowMessage(std::string(n <= 1 ? "(R)eplace, (S)ave as " : "(S)ave as ") + fallback +
                   " or (T)ype name, <Esc>quit (default is S):",
               1, 7);
    const platform::Key key = WaitKey();
    if (key.is(platform::kEsc)) return;
    const char answer = key.upper();
    if (answer == 'R') {
      ReplaceLine();
      return;
    }
    std::string new_name = fallback;
    if (answer == 'T') {
      RowMessage("Enter name for new profile (default is " + fallback + "):", 1, 7);
      const std::string typed = ReadAnswer(k_.ui, store::kMaxLineName);
      // Esc goes back to the question rather than naming a line after it.
      if (typed == std::string(1, platform::kEsc)) continue;
      new_name = lineops::NewLineName(typed, fallback);
    }
    if (SaveAsNewLine(new_name, a, b)) return;
  }
}

// Writes the whole line whatever the tags are. The member pointer selects the edited component;
// the other component and the stations are not touched.
void CurveEditor::ReplaceLine() {
  store::SurveyStore& s = S();
  for (int i = first_; i <= last_; ++i) {
    store::SurveyPoint& p = s.Point[static_cast<size_t>(i)];
    p.PointFlag = WFlag(i);
    p.*values_ = WVal(i);
  }
}

// False means that no line was made: the limits are checked before LineCount is raised, so a
// refusal leaves the store as it was. A line cut short by a full store still returns true.
bool CurveEditor::SaveAsNewLine(const std::string& name, float a, float b) {
  store::SurveyStore& s = S();
  if (s.LineCount >= store::kMaxCreatedLines) {
    k_.pc.Tone(200, 2);
    RowMessage("Not possible. 50 curves already exist, any key to continue...", 3, 7);
    WaitKey();
    return false;
  }
  if (s.LineCount == store::kMaxCreatedLines - 1) {
    k_.pc.Tone(200, 2);
    RowMessage("This will be the last 50th curve created, any key to continue...", 3, 7);
    WaitKey();
  }
  const char* full = "Over 6000 data points, line is not complete, any key to proceed...";
  if (s.PointCount >= store::kMaxPoints) {
    // Not one point fits: no line is made, and the question comes again.
    k_.pc.Tone(100, 1);
    RowMessage(full, 1, 7);
    WaitKey();
    return false;
  }
  const int edited = line_;
  const int line = ++s.LineCount;
  store::ProfileLine& l = s.Line[static_cast<size_t>(line)];
  // Copying the whole header carries colours and styles over; the name, panels, point range and
  // marker flag must then be set anew.
  l = s.Line[static_cast<size_t>(edited)];
  l.LineName = name;
  for (auto& panel : s.PanelMember) panel[static_cast<size_t>(line)] = 0;
  s.PanelMember[static_cast<size_t>(panel_)][static_cast<size_t>(line)] =
      s.PanelMember[static_cast<size_t>(panel_)][static_cast<size_t>(edited)];
  // Points are appended after the last one, so the start is taken before the loop raises
  // PointCount: at 1200, three copied points give the range 1201 to 1203.
  l.LinePointRange[1] = static_cast<int16_t>(s.PointCount + 1);
  const char comp = l.LineComponent;
  const float lo = std::min(a, b), hi = std::max(a, b);
  for (int i = first_; i <= last_; ++i) {
    const store::SurveyPoint& from = s.Point[static_cast<size_t>(i)];
    if (from.Station < lo || from.Station > hi) continue;
    if (s.PointCount >= store::kMaxPoints) {
      k_.pc.Tone(100, 1);
      RowMessage(full, 1, 7);
      WaitKey();
      break;
    }
    store::SurveyPoint& to = s.Point[static_cast<size_t>(++s.PointCount)];
    const float v = WVal(i);
    // In a line of both components, a comment point's value goes into both.
    if (WFlag(i) == store::kCommentMarkerFlag) {
      if (comp != 'I') to.Cond = v;
      if (comp != 'Q') to.Inph = v;
    } else if (comp_ == 'Q') {
      to.Cond = v;
      if (comp == 'B') to.Inph = from.Inph;
    } else {
      to.Inph = v;
      if (comp == 'B' && !followup_) to.Cond = from.Cond;
    }
    to.Station = WStation(i);
    to.PointFlag = WFlag(i);
  }
  l.LinePointRange[2] = s.PointCount;
  // Worked out again because the copied header describes the edited line, and the station limits
  // may have left its markers behind.
  l.LineHasMarkers = store::HasMarkers(s, line);
  k_.ui.ClearRow(1, 1);
  new_line_ = line;
  if (comp_ == 'Q' && s.Line[static_cast<size_t>(edited)].LineComponent == 'B') {
    RowMessage("Edit Inphase component ?  (Y)es or (N)o (default is N):", 1, 7);
    if (WaitKey().upper() == 'Y') followup_line_ = line;
    k_.ui.ClearRow(1, 1);
  }
  return true;
}

}  // namespace plot
