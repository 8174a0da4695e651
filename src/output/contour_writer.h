#pragma once
// The text of the contour package files (generic ASCII XYZ, SURFER and
// GEOSOFT) made from the store's profile lines and one of five survey
// geometries.  Nothing here draws or opens files: the Contour File Menu asks
// the per-line questions through LineQuestions and hands the text to its file.
//
// Data lines: X, Y and the reading (for both components X, Y, conductivity
// and inphase), each an 11-character "#######.###" field, ended by CR LF.
// GEOSOFT puts "LINE " + the line number's text before each written line's
// points.
#include <functional>
#include <string>
#include <string_view>

#include "store/survey_store.h"

namespace output {

enum class ContourFormat : char { kGeneric = 'A', kSurfer = 'S', kGeosoft = 'G' };

// Where the cross coordinate of a line comes from.
enum Geometry : int {
  kAlongXInterval = 1,  // lines along X; Y from a constant interval or the line's name
  kAlongXTyped = 2,     // lines along X; Y typed for each line
  kAlongYInterval = 3,  // lines along Y; X from a constant interval or the line's name
  kAlongYTyped = 4,     // lines along Y; X typed for each line
  kArbitrary = 5,       // two points typed for each line
};

struct ContourSettings {
  ContourFormat format = ContourFormat::kGeosoft;
  char mode = 'V';       // dipole mode of the lines written
  char orient = '1';     // orientation of the lines written
  char component = 'B';  // 'Q' conductivity, 'I' inphase, 'B' both
  int geometry = kArbitrary;
  float interval = 0;    // geometries 1 and 3; 0: the line names give the coordinate
  bool all_lines = false;  // false: each line is confirmed first
};

// The answers the menu asks for, line by line.
class LineQuestions {
 public:
  virtual ~LineQuestions() = default;
  // A line whose mode and orientation match, before anything is asked.
  virtual void Begin(const store::SurveyStore& s, int line) { (void)s, (void)line; }
  // Asked only when not every line is written: false leaves the line out.
  virtual bool WriteLine(int line) = 0;
  // Geometry 5: the line's initial point and a further point.
  virtual void Points(int line, float& x0, float& y0, float& x1, float& y1) = 0;
  // Geometry 5 in the GEOSOFT format: the line number (x0 when not given).
  virtual float LineNumber(int line, float x0) = 0;
  // Geometries 2 and 4: the line's cross coordinate; false leaves it out.
  virtual bool CrossCoordinate(int line, float& coordinate) = 0;
};

// One data line with its CR LF.
std::string ContourDataLine(float x, float y, float reading);
std::string ContourDataLine(float x, float y, float cond, float inph);
// GEOSOFT's header line before a line's points, with its CR LF.
std::string GeosoftLineHeader(float line_number);

// The coordinate of the next line written with geometry 1 or 3: with no
// interval the running coordinate is first set to the number the line's
// name starts with (0 when it starts with none); then the interval is added.
float NextLineCoordinate(float& running, float interval, std::string_view line_name);

// Where a line lies: its cross coordinate (geometries 1-4) or its initial
// point and direction (geometry 5), and the number GEOSOFT heads it with.
struct LinePlacement {
  float coordinate = 0;
  float x0 = 0, y0 = 0, cosine = 0, sine = 0;
  float number = 0;
};

// Asks where the line lies (geometries 2, 4 and 5) or moves the running
// coordinate on (1 and 3).  False leaves the line out: no coordinate typed,
// or geometry 5 with two equal points.
bool PlaceLine(const store::SurveyStore& s, const ContourSettings& settings, int line,
               float& running, LineQuestions& ask, LinePlacement& place);

// X and Y of point `p` of the placed line `line`.
void PointPosition(const store::SurveyStore& s, int geometry, int line, const LinePlacement& place,
                   int p, float& x, float& y);

// Writes the file's text through `write` (a call per profile line's header and
// one for its points) and returns the
// number of points written.  `running` is the running line coordinate of
// geometries 1 and 3 (it moves on for each line written).
// `placed`, when given, hears of every point written: the profile line, X, Y
// and the store's point.
using PlacedPoint = std::function<void(int line, float x, float y, const store::SurveyPoint& point)>;
int WriteContourLines(const store::SurveyStore& s, const ContourSettings& settings,
                      float& running, LineQuestions& ask,
                      const std::function<void(std::string_view)>& write,
                      const PlacedPoint& placed = {});

}  // namespace output
