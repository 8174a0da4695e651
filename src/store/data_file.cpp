#include "store/data_file.h"

#include <cmath>
#include <limits>

#include "ui/numtext.h"

namespace store {
namespace {

constexpr std::string_view kHeaderTag = "RX170";
constexpr std::string_view kDefaultExtension = ".R17";
constexpr int kHeaderNameWidth = 12;
constexpr float kLargestWritable = 1e7f;  // FormatFixed forms magnitudes below this

// Columns from..to (1-based, inclusive) of a record; what the record lacks
// is left out.
std::string_view Columns(std::string_view record, size_t from, size_t to) {
  if (from > record.size()) return {};
  return record.substr(from - 1, to - from + 1);
}

// Column c, or a blank when the record is shorter.
char Column(std::string_view record, size_t c) { return c <= record.size() ? record[c - 1] : ' '; }

std::string TrimRight(std::string_view text) {
  size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return std::string(text.substr(0, n));
}

// Left-aligned in `width` characters, padded with blanks or cut.
std::string Fitted(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// A number field's value in single precision.  Text beyond the float range
// reads as the largest value of its sign, so the store never holds an
// infinity.
float ToFloat(double v) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (std::isnan(v)) return 0.0f;
  if (v > kMax) return std::numeric_limits<float>::max();
  if (v < -kMax) return -std::numeric_limits<float>::max();
  return static_cast<float>(v);
}


// The number value of a one-character field.
int DigitValue(std::string_view record, size_t c) {
  const char ch = Column(record, c);
  return ch >= '0' && ch <= '9' ? ch - '0' : 0;
}

// A two-character number of the "T" record, rounded as BASIC does (halves
// to the even neighbour).
int16_t TwoCharValue(std::string_view record, size_t from) {
  return static_cast<int16_t>(std::nearbyint(ui::Val(Columns(record, from, from + 1))));
}

char DirectionLetter(int16_t direction) {
  switch (direction) {
    case 0: return 'N';
    case 1: return 'S';
    case 2: return 'W';
    default: return 'E';
  }
}

int16_t DirectionCode(char letter) {
  switch (letter) {
    case 'N': return 0;
    case 'S': return 1;
    case 'W': return 2;
    default: return 3;
  }
}

// The store's counts and ranges before a line, so that a stop or a file
// error can put them back.
struct Snapshot {
  int16_t lines, points, comments;
  float cond_min, cond_max, inph_min, inph_max, station_min, station_max;

  explicit Snapshot(const SurveyStore& s)
      : lines(s.LineCount), points(s.PointCount), comments(s.CommentCount),
        cond_min(s.CondMin), cond_max(s.CondMax), inph_min(s.InphMin), inph_max(s.InphMax),
        station_min(s.StationMin), station_max(s.StationMax) {}

  void Restore(SurveyStore& s) const {
    if (s.LineCount > lines) s.Line[s.LineCount].LineName.clear();
    s.LineCount = lines;
    s.PointCount = points;
    s.CommentCount = comments;
    s.CondMin = cond_min;
    s.CondMax = cond_max;
    s.InphMin = inph_min;
    s.InphMax = inph_max;
    s.StationMin = station_min;
    s.StationMax = station_max;
  }
};

// Reads the next record; false at the end of the file.  A record longer
// than the bound is no record of a data file.
bool NextRecord(platform::Files& files, int channel, std::string& record) {
  if (files.Eof(channel)) return false;
  if (!files.ReadLine(channel, record)) throw RecordTooLong();
  return true;
}

// The scan's next "L" record: the records between are passed over in bulk,
// without being copied.
bool NextScanRecord(platform::Files& files, int channel, std::string& record) {
  bool too_long = false;
  if (!files.SkipToLineStartingWith(channel, 'L', too_long)) return false;
  if (too_long || !files.ReadLine(channel, record)) throw RecordTooLong();
  return true;
}

}  // namespace

// ---------------------------------------------------------------- names

std::string ApplyDataFileExtension(std::string_view name) {
  const size_t slash = name.find_last_of("\\/");
  const size_t own = slash == std::string_view::npos ? 0 : slash + 1;
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot < own) {
    return std::string(name) + std::string(kDefaultExtension);
  }
  if (dot + 1 == name.size()) return std::string(name.substr(0, dot));
  return std::string(name);
}

std::string HeaderFileName(std::string_view file_name) {
  const size_t colon = file_name.find(':');
  if (colon != std::string_view::npos) file_name.remove_prefix(colon + 1);
  const size_t slash = file_name.find_last_of("\\/");
  if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
  return std::string(file_name);
}

// ---------------------------------------------------------------- records

std::string_view HeaderProgramText(ui::Variant variant) {
  return variant == ui::Variant::kPikolan ? "RX170 V1.00 " : "RX170 V1.0 ";
}

std::string HeaderRecord(std::string_view name_field, std::string_view tail, ui::Variant variant) {
  std::string r(HeaderProgramText(variant));
  r += Fitted(name_field, kHeaderNameWidth);
  r += ' ';
  r += tail;
  return r;
}

std::string HeaderRecord(std::string_view file_name) {
  return HeaderRecord(HeaderFileName(file_name), "PC", ui::Variant::kKorvel);
}

std::string LineRecord(std::string_view name, char component, char mode, char orient,
                       char direction, std::string_view tail) {
  std::string r = "L   " + Fitted(name, kMaxLineName) + " ";
  r += component;
  r += mode;
  r += orient;
  r += "  ";
  r += direction;
  r += tail;
  return r;
}

std::string LineRecord(const ProfileLine& line) {
  return LineRecord(line.LineName, line.LineComponent, line.LineMode, line.LineOrient,
                    DirectionLetter(line.LineDirection), "  N 0.0");
}

std::string TwoCharNumber(int value) {
  const std::string text = ui::NumText(int32_t{value});  // " 9", "-5", " 123"
  return text.substr(text.size() - 2);
}

std::string TimeRecord(const ProfileLine& line) {
  return "T   " + TwoCharNumber(line.LineTime[1]) + ":" + TwoCharNumber(line.LineTime[2]) + " " +
         TwoCharNumber(line.LineDate[1]) + "-" + TwoCharNumber(line.LineDate[2]) + "-" +
         TwoCharNumber(line.LineDate[3]);
}

namespace {

constexpr int kFieldWidth = 10;

// NumberField written at dst (kFieldWidth characters).
char* WriteNumberField(char* dst, float& value, ui::Variant variant) {
  if (std::isnan(value)) value = kSkipped;
  if (std::isinf(value)) {
    value = value > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
  }
  char* end = ui::WriteFixed(dst, value, kFieldWidth, 3, variant);
  // FormatFixed writes these with fewer digits than the value has; the store
  // then holds what the file holds, as it does after the rounding of smaller
  // values.
  if (std::fabs(value) >= kLargestWritable) {
    value = ToFloat(ui::Val(std::string_view(dst, static_cast<size_t>(end - dst))));
  }
  return end;
}

}  // namespace

float FieldValue(std::string_view record, size_t from, size_t to) {
  const std::string_view f = Columns(record, from, to);
  // Ten characters with the point and three decimals in place: blanks, an
  // optional minus and the whole digits before them.  The value is Val's:
  // the digits as one whole number over 1000 in one correctly rounded
  // division, within the float range.
  if (f.size() == static_cast<size_t>(kFieldWidth) && f[6] == '.') {
    const unsigned d7 = static_cast<unsigned>(f[7] - '0'), d8 = static_cast<unsigned>(f[8] - '0'),
                   d9 = static_cast<unsigned>(f[9] - '0');
    if (d7 < 10 && d8 < 10 && d9 < 10) {
      size_t i = 0;
      while (i < 6 && f[i] == ' ') ++i;
      const bool negative = i < 6 && f[i] == '-';
      if (negative) ++i;
      uint32_t whole = 0;
      for (; i < 6; ++i) {
        const unsigned d = static_cast<unsigned>(f[i] - '0');
        if (d >= 10) return ToFloat(ui::Val(f));
        whole = whole * 10 + d;
      }
      const double v = static_cast<double>(whole * 1000 + d7 * 100 + d8 * 10 + d9) / 1000.0;
      return static_cast<float>(negative ? -v : v);
    }
  }
  return ToFloat(ui::Val(f));
}

std::string NumberField(float& value, ui::Variant variant) {
  char field[kFieldWidth];
  char* end = WriteNumberField(field, value, variant);
  return std::string(field, end);
}

std::string BodyRecord(SurveyStore& s, int line, int point) {
  const ProfileLine& l = s.Line[line];
  SurveyPoint& p = s.Point[point];
  if (p.PointFlag == kCommentMarkerFlag) {
    const int k = MarkerComment(s, line, point);
    // A marker that names no comment (nothing the program makes) writes an
    // empty comment rather than reading outside the table.
    return "C   " + (k >= 1 && k <= s.CommentCount ? s.Comment[k] : std::string());
  }
  return ReadingRecord((p.PointFlag == 2 || p.PointFlag == 3) ? 'N' : 'S', l.LineMode,
                       l.LineOrient, p.PointFlag == 1 || p.PointFlag == 3, p.Station, p.Cond,
                       p.Inph);
}

std::string ReadingRecord(char letter, char mode, char orient, bool marker, float& station,
                          float& cond, float& inph, ui::Variant variant) {
  char record[kReadingRecordLength];
  char* end = WriteReadingRecord(record, letter, mode, orient, marker, station, cond, inph, variant);
  return std::string(record, end);
}

char* WriteReadingRecord(char* dst, char letter, char mode, char orient, bool marker,
                         float& station, float& cond, float& inph, ui::Variant variant) {
  *dst++ = letter;
  *dst++ = mode;
  *dst++ = orient;
  *dst++ = marker ? '1' : '0';
  dst = WriteNumberField(dst, station, variant);
  dst = WriteNumberField(dst, cond, variant);
  return WriteNumberField(dst, inph, variant);
}

// ---------------------------------------------------------------- writer

void WriteDataFileHeader(platform::Files& files, int channel, std::string_view file_name) {
  files.PrintLine(channel, HeaderRecord(file_name));
}

void WriteLineGroup(SurveyStore& s, int line, platform::Files& files, int channel) {
  const ProfileLine& l = s.Line[line];
  files.PrintLine(channel, LineRecord(l));
  files.PrintLine(channel, TimeRecord(l));
  for (int p = l.LinePointRange[1]; p <= l.LinePointRange[2]; ++p) {
    if (p < 1 || p > s.PointCount) continue;
    files.PrintLine(channel, BodyRecord(s, line, p));
  }
}

// ---------------------------------------------------------------- reader

bool IsDataFileHeader(std::string_view record) { return record.substr(0, 5) == kHeaderTag; }

std::string RecordLineName(std::string_view record) {
  return TrimRight(Columns(record, 5, 4 + kMaxLineName));
}

GroupResult ReadLineGroup(SurveyStore& s, LoaderState& state, platform::Files& files,
                          int channel, std::string_view line_record, const LineChoice& choice,
                          const ReadingLineHook& on_reading) {
  GroupResult result;
  result.name = RecordLineName(line_record);

  // 1. A 61st line stops the load before anything changes.
  if (s.LineCount + 1 > kMaxLoadedLines) {
    result.status = GroupStatus::kLineLimit;
    return result;
  }
  const Snapshot before(s);
  try {
    const int L = ++s.LineCount;
    ProfileLine& line = s.Line[L];

    // 2. The line's own fields from the "L" record.
    line.LineName = result.name;
    line.LineMode = choice.mode;
    line.LineOrient = choice.orient;
    line.LineComponent = Column(line_record, 14);
    line.LineHasMarkers = 0;
    line.LineDirection = DirectionCode(Column(line_record, 19));

    int n = 0;  // readings stored
    // 3. The "T" record, whatever its type letter.
    std::string record;
    bool ended = !NextRecord(files, channel, record);
    if (!ended) {
      line.LineTime[1] = TwoCharValue(record, 5);
      line.LineTime[2] = TwoCharValue(record, 8);
      line.LineDate[1] = TwoCharValue(record, 11);
      line.LineDate[2] = TwoCharValue(record, 14);
      line.LineDate[3] = TwoCharValue(record, 17);

      // 4. Per-line counters.
      const bool both_modes = Column(line_record, 15) == 'B';
      const int m = both_modes ? 2 : 1;                      // modes per station
      const int o = Column(line_record, 16) == 'B' ? 2 : 1;  // orientations per station
      const int wanted_orient = choice.orient - '0';
      int w = 0;  // comments waiting
      line.LinePointRange[1] = static_cast<int16_t>(s.PointCount + 1);
      if (on_reading) on_reading(result.name);

      // 5. The body, station by station: o x m records, orientation by
      // orientation, and within one orientation the vertical reading first.
      int i = 1, j = 1;  // orientation and mode slot
      bool taken = false;
      auto new_station = [&] {
        i = 1;
        j = 1;
        taken = false;
      };
      auto point_limit = [&] {
        before.Restore(s);
        result.status = GroupStatus::kPointLimit;
        return result;
      };

      while (NextRecord(files, channel, record)) {
        const char type = record.empty() ? '\0' : record[0];
        if (type == 'L') {
          result.next_record = record;
          break;
        }
        bool counts = true;  // the record takes a slot
        switch (type) {
          case 'S':
          case 'R':
          case 'N': {
            if (type == 'S') state.segment = false;
            if (type == 'N') {
              state.segment = true;
              taken = false;
            }
            bool skip = DigitValue(record, 3) != wanted_orient || taken;
            if (!skip) {
              if (choice.mercury_switch) {
                skip = Column(record, 2) != choice.mode;
              } else {
                // Without the mercury switch the first reading of a mode
                // pair is the vertical one.
                skip = both_modes && choice.mode == 'H' && j == 1;
              }
            }
            if (skip) break;
            if (s.PointCount + 1 > kMaxPoints) return point_limit();
            int16_t flag = state.segment ? kFlagSegment : 0;
            if (Column(record, 4) == '1') {
              flag = static_cast<int16_t>(flag + kFlagMarker);
              line.LineHasMarkers = 1;
            }
            AppendLoadedPoint(s, L, FieldValue(record, 5, 14), FieldValue(record, 15, 24),
                              FieldValue(record, 25, 34), flag);
            ++n;
            taken = true;
            break;
          }
          case 'C':
            if (s.CommentCount < kMaxComments) {
              ++w;
              // Only the first held comment is ever referenced; texts that
              // would land beyond the table are dropped, not stored.
              if (s.CommentCount + w <= kMaxComments) {
                s.Comment[s.CommentCount + w] =
                    TrimRight(Columns(record, 5, 4 + kMaxCommentText));
              }
            }
            break;
          case 'X':
            // Matched against the orientation slot, not the wanted
            // orientation.  The skipped reading gets the flag a reading at
            // this place would get from the segment flag.
            if (DigitValue(record, 3) == i) {
              if (s.PointCount + 1 > kMaxPoints) return point_limit();
              AppendSkippedPoint(s, L, FieldValue(record, 5, 14),
                                 state.segment ? kFlagSegment : int16_t{0});
              ++n;
              taken = true;
            }
            break;
          default:
            counts = false;  // ignored; the slots stay where they are
            break;
        }
        if (n > 0 && w > 0) {
          if (s.PointCount + 1 > kMaxPoints) return point_limit();
          ++s.CommentCount;
          AppendCommentMarker(s, L, s.CommentCount);
          w = 0;
          new_station();
        } else if (counts) {
          if (j < m) {
            ++j;
          } else if (i < o) {
            ++i;
            j = 1;
          } else {
            new_station();
          }
        }
      }
      ended = result.next_record.empty();
    }
    result.at_end = ended;

    // 6. The group's end.
    if (n == 0) {
      line.LineName.clear();
      --s.LineCount;
      s.PointCount = before.points;
      result.status = GroupStatus::kNoReading;
    } else {
      result.status = GroupStatus::kAdded;
    }
    s.Line[s.LineCount].LinePointRange[2] = s.PointCount;
    return result;
  } catch (...) {
    // A file error in the middle of a line leaves no half line behind.
    before.Restore(s);
    throw;
  }
}

ScanResult ScanDataFile(SurveyStore& s, LoaderState& state, platform::Files& files, int channel,
                        const ScanRequest& request, const ReadingLineHook& on_reading) {
  ScanResult result;
  const int lines_before = s.LineCount;
  std::string record;
  bool have_record = false;  // the record that ended a group, not yet examined
  try {
    for (;;) {
      if (!have_record && !NextScanRecord(files, channel, record)) break;
      have_record = false;
      if (record.empty() || record[0] != 'L') continue;
      if (!request.all) {
        if (RecordLineName(record) != request.wanted) continue;
        result.name_found = true;
      }
      const char mode = Column(record, 15), orient = Column(record, 16);
      if (!((mode == 'B' || mode == request.choice.mode) &&
            (orient == 'B' || orient == request.choice.orient))) {
        continue;
      }
      GroupResult group = ReadLineGroup(s, state, files, channel, record, request.choice, on_reading);
      if (group.status == GroupStatus::kLineLimit || group.status == GroupStatus::kPointLimit) {
        result.stop = group.status == GroupStatus::kLineLimit ? ScanStop::kLineLimit
                                                              : ScanStop::kPointLimit;
        result.stop_line = group.name;
        break;
      }
      if (!request.all || group.at_end) break;
      record = std::move(group.next_record);
      have_record = true;
    }
  } catch (const RecordTooLong&) {
    // The line being read was dropped; those before it stay.
    result.stop = ScanStop::kFormat;
  }
  result.lines_added = s.LineCount - lines_before;
  return result;
}

// ---------------------------------------------------------------- checks

std::string CheckLoadedStore(const SurveyStore& s, bool check_ranges) {
  auto fault = [](const std::string& what, int index) {
    return what + " (" + std::to_string(index) + ")";
  };
  if (s.LineCount < 0 || s.LineCount > kMaxLoadedLines) return fault("LineCount", s.LineCount);
  if (s.PointCount < 0 || s.PointCount > kMaxPoints) return fault("PointCount", s.PointCount);
  if (s.CommentCount < 0 || s.CommentCount > kMaxComments) {
    return fault("CommentCount", s.CommentCount);
  }
  int last = 0;
  for (int L = 1; L <= s.LineCount; ++L) {
    const ProfileLine& line = s.Line[L];
    if (line.LineName.size() > static_cast<size_t>(kMaxLineName)) return fault("LineName", L);
    if (line.LinePointRange[1] != last + 1) return fault("run does not follow the line before", L);
    if (line.LinePointRange[2] < line.LinePointRange[1]) return fault("empty run", L);
    last = line.LinePointRange[2];
    if (last > s.PointCount) return fault("run beyond PointCount", L);
    bool markers = false;
    for (int p = line.LinePointRange[1]; p <= last; ++p) {
      const SurveyPoint& pt = s.Point[p];
      if (pt.PointFlag == kCommentMarkerFlag) {
        const int k = MarkerComment(s, L, p);
        if (k < 1 || k > s.CommentCount) return fault("marker names no comment", p);
        continue;
      }
      if (pt.PointFlag < 0 || pt.PointFlag > 3) return fault("PointFlag", p);
      if ((pt.PointFlag & kFlagMarker) != 0) markers = true;
      if (check_ranges && !(pt.Station >= s.StationMin && pt.Station <= s.StationMax)) {
        return fault("station outside the station range", p);
      }
    }
    if (markers != (line.LineHasMarkers == 1)) return fault("LineHasMarkers", L);
  }
  if (last != s.PointCount) return fault("points after the last line", s.PointCount);
  for (int k = 1; k <= s.CommentCount; ++k) {
    if (s.Comment[k].size() > static_cast<size_t>(kMaxCommentText)) return fault("Comment", k);
  }
  return {};
}

}  // namespace store
