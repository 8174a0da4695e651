#pragma once
// Smoothing an edited curve between its tagged points: the tags sorted by
// station, the Akima spline through them (single precision, with three
// extension tags on the line through the last two), and the name offered
// for a new line made from an edited one.
#include <string>
#include <vector>

#include "store/survey_store.h"

namespace plot {

constexpr int kMaxTags = 200;

// A tagged point of the edited curve.
struct Tag {
  float station = 0;
  float value = 0;
};

// Shell sort by station, ascending (gap n/2, halved each pass); station and
// value move together.
void SortTags(std::vector<Tag>& tags);

// The Akima spline through n > 2 tags sorted by station.  The table holds
// the tags and three extension tags at 0.1, 0.2 and 0.3 of the last tag
// interval past the last tag, the segment slopes and the tag slopes.
class AkimaSpline {
 public:
  explicit AkimaSpline(const std::vector<Tag>& sorted_tags);
  // y(x) for a station from the first to the last tag.
  float operator()(float x) const;

 private:
  // 1-based as the formulas are written: st_[1..N], m_[1..N+3], t_[1..N].
  std::vector<float> st_, v_, m_, t_;
  int n_ = 0;  // N = tags + 3
};

// The default name of a line made from the line `name`: a last "-X" is
// dropped, then "-" and the first letter A..Z for which no line of that name
// exists.  The base is cut so that the name keeps to 8 characters; with every
// letter taken the name ends in "Z".
std::string DefaultNewName(const store::SurveyStore& s, const std::string& name);

}  // namespace plot
