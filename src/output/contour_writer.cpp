#include "output/contour_writer.h"

#include <cmath>

#include "ui/numtext.h"

namespace output {
namespace {

const ui::Pattern kField("#######.###");
constexpr size_t kFieldWidth = 11;

// The fields of a data line go into one buffer and from there, with the
// line end, onto the text in one piece.
void AppendDataLine(std::string& line, float x, float y, float reading) {
  char buf[3 * ui::kPatternRoom + 2];
  char* p = ui::WritePattern(buf, kField, x);
  p = ui::WritePattern(p, kField, y);
  p = ui::WritePattern(p, kField, reading);
  *p++ = '\r';
  *p++ = '\n';
  line.append(buf, static_cast<size_t>(p - buf));
}

void AppendDataLine(std::string& line, float x, float y, float cond, float inph) {
  char buf[4 * ui::kPatternRoom + 2];
  char* p = ui::WritePattern(buf, kField, x);
  p = ui::WritePattern(p, kField, y);
  p = ui::WritePattern(p, kField, cond);
  p = ui::WritePattern(p, kField, inph);
  *p++ = '\r';
  *p++ = '\n';
  line.append(buf, static_cast<size_t>(p - buf));
}

}  // namespace

std::string ContourDataLine(float x, float y, float reading) {
  std::string line;
  line.reserve(3 * kFieldWidth + 2);
  AppendDataLine(line, x, y, reading);
  return line;
}

std::string ContourDataLine(float x, float y, float cond, float inph) {
  std::string line;
  line.reserve(4 * kFieldWidth + 2);
  AppendDataLine(line, x, y, cond, inph);
  return line;
}

std::string GeosoftLineHeader(float line_number) { return "LINE " + ui::NumPrint(line_number) + "\r\n"; }

float NextLineCoordinate(float& running, float interval, std::string_view line_name) {
  if (interval == 0.0f) running = static_cast<float>(ui::Val(line_name));
  running += interval;
  return running;
}

bool PlaceLine(const store::SurveyStore& s, const ContourSettings& settings, int line,
               float& running, LineQuestions& ask, LinePlacement& place) {
  const int g = settings.geometry;
  if (g == kArbitrary) {
    float x1 = 0, y1 = 0;
    ask.Points(line, place.x0, place.y0, x1, y1);
    place.number = settings.format == ContourFormat::kGeosoft ? ask.LineNumber(line, place.x0)
                                                              : place.x0;
    const float dx = x1 - place.x0, dy = y1 - place.y0;
    if (dx == 0.0f && dy == 0.0f) return false;  // no direction: left out without a word
    const float length = std::sqrt(dx * dx + dy * dy);
    place.cosine = dx / length;
    place.sine = dy / length;
  } else if (g == kAlongXInterval || g == kAlongYInterval) {
    place.coordinate = NextLineCoordinate(running, settings.interval, s.Line[line].LineName);
    place.number = place.coordinate;
  } else {
    if (!ask.CrossCoordinate(line, place.coordinate)) return false;
    place.number = place.coordinate;
  }
  return true;
}

void PointPosition(const store::SurveyStore& s, int geometry, int line, const LinePlacement& place,
                   int p, float& x, float& y) {
  const store::SurveyPoint& pt = s.Point[p];
  if (geometry == kAlongXInterval || geometry == kAlongXTyped) {
    x = pt.Station;
    y = place.coordinate;
  } else if (geometry == kAlongYInterval || geometry == kAlongYTyped) {
    x = place.coordinate;
    y = pt.Station;
  } else {
    // The distance from the line's first station, so that lines walked
    // with falling stations still run from the initial point on.
    const float d = std::fabs(pt.Station - s.Point[s.Line[line].LinePointRange[1]].Station);
    x = place.x0 + place.cosine * d;
    y = place.y0 + place.sine * d;
  }
}

int WriteContourLines(const store::SurveyStore& s, const ContourSettings& settings,
                      float& running, LineQuestions& ask,
                      const std::function<void(std::string_view)>& write,
                      const PlacedPoint& placed) {
  int written = 0;
  const int g = settings.geometry;
  for (int line = 1; line <= s.LineCount; ++line) {
    const store::ProfileLine& l = s.Line[line];
    if (l.LineMode != settings.mode || l.LineOrient != settings.orient) continue;
    ask.Begin(s, line);
    if (!settings.all_lines && !ask.WriteLine(line)) continue;

    LinePlacement place;
    if (!PlaceLine(s, settings, line, running, ask, place)) continue;

    if (settings.format == ContourFormat::kGeosoft) write(GeosoftLineHeader(place.number));

    // The line's points are written as one text (one call of `write`).
    std::string text;
    text.reserve(static_cast<size_t>(l.LinePointRange[2] - l.LinePointRange[1] + 1) *
                 (4 * kFieldWidth + 2));
    const int first = l.LinePointRange[1];
    for (int p = first; p <= l.LinePointRange[2]; ++p) {
      const store::SurveyPoint& pt = s.Point[p];
      if (pt.PointFlag == store::kCommentMarkerFlag) continue;
      const float reading = settings.component == 'I' ? pt.Inph : pt.Cond;
      if (reading > store::kSkippedAbove) continue;
      float x = 0, y = 0;
      PointPosition(s, g, line, place, p, x, y);
      if (settings.component == 'B') {
        AppendDataLine(text, x, y, pt.Cond, pt.Inph);
      } else {
        AppendDataLine(text, x, y, reading);
      }
      if (placed) placed(line, x, y, pt);
      ++written;
    }
    if (!text.empty()) write(text);
  }
  return written;
}

}  // namespace output
