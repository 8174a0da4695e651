#pragma once
// The in-memory store of profile lines, their readings and comments.
//
// Tables have fixed capacities and are numbered from 1 (slot 0 is never a
// line, point or comment): line and comment numbers show on screens and
// comment numbers are kept inside the comment-marker points.  Slots beyond
// the counts keep whatever they held; nothing may read them as valid.
#include <array>
#include <cstdint>
#include <string>

namespace store {

constexpr int kMaxLoadedLines = 60;
constexpr int kMaxCreatedLines = 50;
constexpr int kLineSlots = 62;  // 0..61
constexpr int kMaxPoints = 6000;
constexpr int kMaxComments = 200;
constexpr int kMaxLineName = 8;
constexpr int kMaxCommentText = 16;

// A reading above this is a skipped reading.
constexpr float kSkippedAbove = 7000.0f;
// Loading and the plot editor store skipped readings as this value.
constexpr float kSkipped = 8000.0f;
// The component arithmetic stores skipped readings as this value.
constexpr float kSkippedArithmetic = 7001.0f;
// A comment marker's value is this plus the comment's number.
constexpr float kCommentBase = 10000.0f;
constexpr int16_t kCommentMarkerFlag = -1;
constexpr int16_t kFlagMarker = 1;   // fiducial marker
constexpr int16_t kFlagSegment = 2;  // starts a new segment

struct ProfileLine {
  std::string LineName;    // at most 8 characters, trailing blanks removed
  char LineComponent = 'Q';  // 'Q' conductivity, 'I' inphase, 'B' both
  char LineMode = 'V';       // 'V' or 'H'
  char LineOrient = '1';     // '1' or '2'
  int16_t LineDirection = 0;  // 0 N, 1 S, 2 W, 3 E
  std::array<int16_t, 3> LineTime{};  // [1] hour, [2] minute
  std::array<int16_t, 4> LineDate{};  // [1..3] as they stand in the file
  std::array<int16_t, 3> LinePointRange{};  // [1] first, [2] last point
  int16_t LineHasMarkers = 0;
  std::array<int16_t, 3> LineColour{};  // [1] conductivity, [2] inphase
  std::array<float, 3> LineStyle{};     // [1], [2]; -1 = solid
};

struct SurveyPoint {
  float Station = 0;
  float Cond = 0;
  float Inph = 0;
  int16_t PointFlag = 0;
};

struct SurveyStore {
  int16_t LineCount = 0;
  int16_t PointCount = 0;
  int16_t CommentCount = 0;

  std::array<ProfileLine, kLineSlots> Line{};
  std::array<SurveyPoint, kMaxPoints + 1> Point{};
  std::array<std::string, kMaxComments + 1> Comment{};

  // PanelMember[panel][line]: 0 not in the panel, 1 drawn, 2 highlighted,
  // -1 marked during a line selection, -4 shown elsewhere while edited.
  std::array<std::array<int16_t, kLineSlots>, kLineSlots> PanelMember{};
  int16_t PanelCount = 0;
  int16_t PanelTotal = 0;

  // Ranges of the loaded data; they only widen while lines are loaded.
  float CondMin = 9000, CondMax = -9000;
  float InphMin = 9000, InphMax = -9000;
  float StationMin = 1e20f, StationMax = -1e20f;

  // Plot settings kept with the store.
  float PlotStationFrom = 0, PlotStationTo = 0;
  float PlotCondFrom = 0, PlotCondTo = 0;
  float PlotInphFrom = 0, PlotInphTo = 0;
  float CondTicMinor = 0.1f, CondTicMajor = 1;
  float StationTicMinor = 0.1f, StationTicMajor = 1;
  float InphTicMinor = 0.1f, InphTicMajor = 1;
  char PlotComponentSel = 'B';  // 'Q', 'I' or 'B'
  char PlotModeSel = 'B';       // 'V', 'H' or 'B'
  char PlotOrientSel = 'B';     // '1', '2' or 'B'
  char GridLines = 'N';         // 'H', 'V', 'B' or 'N'
  int16_t PlotGaps = 2;         // 0 not, 1 yes, 2 auto

  // Number of data points shown to the user (comment markers are points too).
  int DataPointCount() const { return PointCount - CommentCount; }
};

// Start-of-program state of the ranges, counts, tics and grid setting.
void ResetStore(SurveyStore& s);

// Clean Program Memory: names and panel table cleared, counts zeroed,
// resume_flag reset, then ResetStore.  Point, comment and other per-line
// slots keep their old contents.
void CleanStore(SurveyStore& s, int16_t& resume_flag);

// Appends a loaded reading at PointCount + 1 to line `line` and widens the
// ranges.  False (nothing changed) when the point table is full.
bool AppendLoadedPoint(SurveyStore& s, int line, float station, float cond, float inph,
                       int16_t flag);

// Appends a skipped reading (8000, 8000) at PointCount + 1; only the station
// range widens.  False when the point table is full.
bool AppendSkippedPoint(SurveyStore& s, int line, float station, int16_t flag);

// Widens the ranges by one loaded point of the line.
void WidenRanges(SurveyStore& s, int line, const SurveyPoint& p);

// Appends a comment marker for comment number `comment` (already stored) at
// PointCount + 1: the station of the point before it, flag -1, and 10000 +
// comment in the fields the line's component covers (the other field keeps
// the slot's old value).  False when the point table is full.
bool AppendCommentMarker(SurveyStore& s, int line, int comment);

// Makes room for a new line directly after `line`: the lines after it move
// up by one slot with everything they hold (their records and their
// memberships in every panel), LineCount grows by one, and the new line
// starts as a copy of `line` (record and memberships).  Returns the new
// line's number, or 0 (nothing changed) when the line table is full.
int InsertLineAfter(SurveyStore& s, int line);

// 1 when a point of the line carries a fiducial marker, else 0.
int16_t HasMarkers(const SurveyStore& s, int line);

// Number of the comment a marker point of the line refers to.
int MarkerComment(const SurveyStore& s, int line, int point);

}  // namespace store
