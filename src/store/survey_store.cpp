/*
 * Keeps the store's line, point and comment counts, its value ranges and its panel table in step
 * as lines are loaded or inserted. Readings, real or skipped, enter through AppendLoadedPoint,
 * which also widens the ranges; comment markers share the point table but leave the ranges alone.
 * Ranges only ever widen here, so ResetStore has to run before the first point.
 */
#include "store/survey_store.h"

#include <cmath>

namespace store {

// Each range starts inverted, so the first value sets both ends: a Cond of 12.5 is below 9000 and
// above -9000.
void ResetStore(SurveyStore& s) {
  s.CondMin = 9000;
  s.CondMax = -9000;
  s.InphMin = 9000;
  s.InphMax = -9000;
  s.StationMin = 1e20f;
  s.StationMax = -1e20f;
  s.PointCount = 0;
  s.CondTicMajor = 1.0f;
  s.StationTicMajor = 1.0f;
  s.InphTicMajor = 1.0f;
  s.CondTicMinor = 0.1f;
  s.StationTicMinor = 0.1f;
  s.InphTicMinor = 0.1f;
  s.GridLines = 'N';
  s.LineCount = 0;
  s.CommentCount = 0;
}

void CleanStore(SurveyStore& s, int16_t& resume_flag) {
  for (auto& line : s.Line) line.LineName.clear();
  for (auto& panel : s.PanelMember) panel.fill(0);
  s.LineCount = 0;
  resume_flag = 0;
  s.PointCount = 0;
  ResetStore(s);
}

void WidenRanges(SurveyStore& s, int line, const SurveyPoint& p) {
  // Comparisons are strict: an equal value leaves the range as it is.
  const char comp = s.Line[line].LineComponent;
  // A reading skipped in either channel widens neither value range, but its station still counts.
  if (p.Cond < kSkipped && p.Inph < kSkipped) {
    if (comp != 'I') {
      if (p.Cond < s.CondMin) s.CondMin = p.Cond;
      if (p.Cond > s.CondMax) s.CondMax = p.Cond;
    }
    if (comp != 'Q') {
      if (p.Inph < s.InphMin) s.InphMin = p.Inph;
      if (p.Inph > s.InphMax) s.InphMax = p.Inph;
    }
  }
  if (p.Station < s.StationMin) s.StationMin = p.Station;
  if (p.Station > s.StationMax) s.StationMax = p.Station;
}

bool AppendLoadedPoint(SurveyStore& s, int line, float station, float cond, float inph,
                       int16_t flag) {
  if (s.PointCount >= kMaxPoints) return false;
  SurveyPoint& p = s.Point[++s.PointCount];
  p = SurveyPoint{station, cond, inph, flag};
  // Needs the line's LineComponent already set, since it decides which ranges widen.
  WidenRanges(s, line, p);
  return true;
}

bool AppendSkippedPoint(SurveyStore& s, int line, float station, int16_t flag) {
  return AppendLoadedPoint(s, line, station, kSkipped, kSkipped, flag);
}

bool AppendCommentMarker(SurveyStore& s, int line, int comment) {
  if (s.PointCount >= kMaxPoints) return false;
  // Relies on a point before the marker; ReadLineGroup appends one only after a reading is stored.
  const float before = s.Point[s.PointCount].Station;
  SurveyPoint& p = s.Point[++s.PointCount];
  p.Station = before;
  p.PointFlag = kCommentMarkerFlag;
  const char comp = s.Line[line].LineComponent;
  // The comment number travels inside the reading value; MarkerComment subtracts the base and
  // rounds to get it back.
  const float value = kCommentBase + static_cast<float>(comment);
  if (comp != 'I') p.Cond = value;
  if (comp != 'Q') p.Inph = value;
  return true;
}

int InsertLineAfter(SurveyStore& s, int line) {
  if (line < 1 || line > s.LineCount || s.LineCount >= kLineSlots - 1) return 0;
  for (int l = s.LineCount; l > line; --l) {
    s.Line[static_cast<size_t>(l + 1)] = s.Line[static_cast<size_t>(l)];
    for (auto& panel : s.PanelMember) panel[static_cast<size_t>(l + 1)] = panel[static_cast<size_t>(l)];
  }
  // The new line is a full copy, point range included, so both lines refer to the same points.
  s.Line[static_cast<size_t>(line + 1)] = s.Line[static_cast<size_t>(line)];
  for (auto& panel : s.PanelMember)
    panel[static_cast<size_t>(line + 1)] = panel[static_cast<size_t>(line)];
  ++s.LineCount;
  return line + 1;
}

int16_t HasMarkers(const SurveyStore& s, int line) {
  const ProfileLine& l = s.Line[static_cast<size_t>(line)];
  for (int i = l.LinePointRange[1]; i <= l.LinePointRange[2] && i <= kMaxPoints; ++i) {
    const int16_t f = s.Point[static_cast<size_t>(i)].PointFlag;
    // Compared by value because a comment marker's -1 also has the marker bit set.
    if (f == 1 || f == 3) return 1;
  }
  return 0;
}

int MarkerComment(const SurveyStore& s, int line, int point) {
  const SurveyPoint& p = s.Point[point];
  const float v = s.Line[line].LineComponent == 'I' ? p.Inph : p.Cond;
  return static_cast<int>(std::lround(v - kCommentBase));
}

}  // namespace store
