#pragma once
// Survey lines made by hand: a line with its points (and the comments its
// markers name) appended to a store.
#include <cstdint>
#include <string>
#include <vector>

#include "store/survey_store.h"

namespace testcommon {

// One point of a hand-made line; flag -1 makes a comment marker there, with
// a comment of its own.
struct Pt {
  float station = 0;
  float cond = 0;
  float inph = 0;
  int16_t flag = 0;
};

// How the points and comments of a hand-made line go into the store.
struct LineOptions {
  // true: as loading appends them: a reading through AppendLoadedPoint
  // (which widens the data ranges), a marker through AppendCommentMarker (at
  // the station of the point before it, in each component of the line).
  // false: each point with its fields as given, the data ranges left alone;
  // a marker's value goes in Inph on an 'I' line and in Cond on any other.
  bool as_loaded = true;
  // The text of a marker's comment: "note N" (N the comment's number) when
  // true, "note" when false.
  bool numbered_comments = true;
};

// Appends the point with its fields as given.
inline store::SurveyPoint& AppendAsGiven(store::SurveyStore& s, const Pt& p) {
  store::SurveyPoint& q = s.Point[++s.PointCount];
  q.Station = p.station;
  q.Cond = p.cond;
  q.Inph = p.inph;
  q.PointFlag = p.flag;
  return q;
}

// Appends the points to the store as those of `line` (the line's point range
// becomes theirs).
inline void AppendPoints(store::SurveyStore& s, int line, const std::vector<Pt>& points,
                         const LineOptions& options = {}) {
  store::ProfileLine& l = s.Line[line];
  l.LinePointRange[1] = static_cast<int16_t>(s.PointCount + 1);
  for (const Pt& p : points) {
    if (p.flag != store::kCommentMarkerFlag) {
      if (options.as_loaded) {
        store::AppendLoadedPoint(s, line, p.station, p.cond, p.inph, p.flag);
      } else {
        AppendAsGiven(s, p);
      }
      continue;
    }
    const int comment = ++s.CommentCount;
    s.Comment[comment] = options.numbered_comments ? "note " + std::to_string(comment) : "note";
    if (options.as_loaded) {
      store::AppendCommentMarker(s, line, comment);
    } else {
      store::SurveyPoint& q = AppendAsGiven(s, p);
      (l.LineComponent == 'I' ? q.Inph : q.Cond) =
          store::kCommentBase + static_cast<float>(comment);
    }
  }
  l.LinePointRange[2] = s.PointCount;
}

// Appends a line with its points; the line's number.
inline int AppendLine(store::SurveyStore& s, const std::string& name, char component, char mode,
                      char orient, const std::vector<Pt>& points, const LineOptions& options = {}) {
  const int line = ++s.LineCount;
  store::ProfileLine& l = s.Line[line];
  l.LineName = name;
  l.LineComponent = component;
  l.LineMode = mode;
  l.LineOrient = orient;
  AppendPoints(s, line, points, options);
  return line;
}

}  // namespace testcommon
