#include "output/contour_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "ui/numtext.h"

namespace output {
namespace {

const ui::Pattern kField("#######.###");

// The fields of a data line with its line end, written at dst (room for
// kDataLineRoom characters); returns the end.
constexpr size_t kDataLineRoom = 4 * ui::kPatternRoom + 2;

char* WriteDataLine(char* p, float x, float y, float reading) {
  p = ui::WritePattern(p, kField, x);
  p = ui::WritePattern(p, kField, y);
  p = ui::WritePattern(p, kField, reading);
  *p++ = '\r';
  *p++ = '\n';
  return p;
}

char* WriteDataLine(char* p, float x, float y, float cond, float inph) {
  p = ui::WritePattern(p, kField, x);
  p = ui::WritePattern(p, kField, y);
  p = ui::WritePattern(p, kField, cond);
  p = ui::WritePattern(p, kField, inph);
  *p++ = '\r';
  *p++ = '\n';
  return p;
}

}  // namespace

std::string ContourDataLine(float x, float y, float reading) {
  char line[kDataLineRoom];
  return std::string(line, WriteDataLine(line, x, y, reading));
}

std::string ContourDataLine(float x, float y, float cond, float inph) {
  char line[kDataLineRoom];
  return std::string(line, WriteDataLine(line, x, y, cond, inph));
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
  std::unique_ptr<char[]> text;  // the points' text of a line, its room kept
  size_t text_room = 0;
  for (int line = 1; line <= s.LineCount; ++line) {
    const store::ProfileLine& l = s.Line[line];
    if (l.LineMode != settings.mode || l.LineOrient != settings.orient) continue;
    ask.Begin(s, line);
    if (!settings.all_lines && !ask.WriteLine(line)) continue;

    LinePlacement place;
    if (!PlaceLine(s, settings, line, running, ask, place)) continue;

    if (settings.format == ContourFormat::kGeosoft) write(GeosoftLineHeader(place.number));

    // The line's points are written as one text (one call of `write`),
    // formed in a buffer with room for every point's widest line.
    const size_t room = static_cast<size_t>(std::max(0, l.LinePointRange[2] - l.LinePointRange[1] + 1)) *
                        kDataLineRoom;
    if (room > text_room) {
      text = std::make_unique<char[]>(room);
      text_room = room;
    }
    char* const text_begin = text.get();
    char* text_end = text_begin;

    // Lines along X or Y: the cross coordinate's field is the same for every
    // point, formed once for the line and copied.
    const bool along_x = g == kAlongXInterval || g == kAlongXTyped;
    const bool along_y = g == kAlongYInterval || g == kAlongYTyped;
    char cross[ui::kPatternRoom] = {};
    size_t cross_size = 0;
    if (along_x || along_y) {
      cross_size = static_cast<size_t>(ui::WritePattern(cross, kField, place.coordinate) - cross);
    }
    // Copies the cross field to q (whose line has room for another field
    // after it, so a short one goes as 16 bytes).
    auto put_cross = [&](char* q) {
      if (cross_size <= 16) {
        std::memcpy(q, cross, 16);
      } else {
        std::memcpy(q, cross, cross_size);
      }
      return q + cross_size;
    };
    const int first = l.LinePointRange[1];
    for (int p = first; p <= l.LinePointRange[2]; ++p) {
      const store::SurveyPoint& pt = s.Point[p];
      if (pt.PointFlag == store::kCommentMarkerFlag) continue;
      const float reading = settings.component == 'I' ? pt.Inph : pt.Cond;
      if (reading > store::kSkippedAbove) continue;
      float x = 0, y = 0;
      char* q = text_end;
      if (along_x) {
        x = pt.Station;
        y = place.coordinate;
        q = put_cross(ui::WritePattern(q, kField, x));
      } else if (along_y) {
        x = place.coordinate;
        y = pt.Station;
        q = ui::WritePattern(put_cross(q), kField, y);
      } else {
        PointPosition(s, g, line, place, p, x, y);
        q = ui::WritePattern(ui::WritePattern(q, kField, x), kField, y);
      }
      if (settings.component == 'B') {
        q = ui::WritePattern(ui::WritePattern(q, kField, pt.Cond), kField, pt.Inph);
      } else {
        q = ui::WritePattern(q, kField, reading);
      }
      *q++ = '\r';
      *q++ = '\n';
      text_end = q;
      if (placed) placed(line, x, y, pt);
      ++written;
    }
    if (text_end != text_begin) write(std::string_view(text_begin, static_cast<size_t>(text_end - text_begin)));
  }
  return written;
}

}  // namespace output
