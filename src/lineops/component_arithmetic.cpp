// Component arithmetic: subtracting two lines, the amplitude of one line's
// components, or both in one step.
#include "lineops/component_arithmetic.h"

#include <cmath>
#include <string>
#include <vector>

#include "lineops/line_operation.h"
#include "lineops/line_window.h"

namespace lineops {
namespace {

using store::SurveyPoint;
using store::SurveyStore;

constexpr std::string_view kKindQuestion =
    "(S)ubtract, (A)dd components, (B)oth - 1 step, <Esc>exit (default is S):";
constexpr std::string_view kProceedHint = "  <Esc>exit or any other key to proceed";

// The points of a line that are readings (comment markers left out).
std::vector<int> Readings(const SurveyStore& s, int line) {
  std::vector<int> readings;
  const store::ProfileLine& l = s.Line[static_cast<size_t>(line)];
  // Both ends of the range are inclusive and point numbers start at 1. A range whose end lies
  // before its start gives an empty list, which CheckLinePair then reports as a geometry fault.
  for (int p = l.LinePointRange[1]; p <= l.LinePointRange[2]; ++p) {
    if (p < 1 || p > s.PointCount) continue;
    if (s.Point[static_cast<size_t>(p)].PointFlag != store::kCommentMarkerFlag) readings.push_back(p);
  }
  return readings;
}

// One component at the limit is enough to drop the whole reading: Cond 12 with Inph 7000 counts as
// skipped, although the 12 alone would be usable.
bool Skipped(const SurveyPoint& p) {
  return p.Cond >= kArithmeticSkipFrom || p.Inph >= kArithmeticSkipFrom;
}

// The amplitude of a reading's two components, held as its inphase.
void ToAmplitude(SurveyPoint& p) {
  if (Skipped(p)) {
    p.Inph = store::kSkippedArithmetic;
    return;
  }
  // The conductivity is scaled before squaring. With Cond 100 and Inph 10, t is 25.9 and the
  // result is sqrt(670.81 + 100), about 27.8. Cond is then zeroed because the amplitude lives in
  // Inph alone.
  const float t = p.Cond * kCondToInphase;
  p.Inph = std::sqrt(t * t + p.Inph * p.Inph);
  p.Cond = 0.0f;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A message on the prompt line in colour 12 with the low tone; waits for a key.
void Message(korvel::Korvel& k, const std::string& text, double ticks) {
  k.ui.ClearRow(1, 1);
  k.pc.screen().SetForeground(kMessageColour);
  k.pc.screen().Print(text);
  k.pc.Tone(100, ticks);
  k.ui.WaitAnyKey();
}

// The kind of arithmetic; false for Esc.
bool AskKind(korvel::Korvel& k, ArithmeticKind& kind) {
  // Asks again after a low tone until one of the listed keys arrives, so `kind` is set whenever
  // the result is true and left as it was on Esc.
  for (;;) {
    k.ui.ClearRow(1, 1);
    k.pc.screen().SetForeground(kTextColour);
    k.pc.screen().Print(kKindQuestion);
    switch (ReadAnswerKey(k)) {
      case platform::kEsc:
        return false;
      case 'S':
      case platform::kEnter:
        kind = ArithmeticKind::kSubtract;
        return true;
      case 'B':
        kind = ArithmeticKind::kBoth;
        return true;
      case 'A':
        kind = ArithmeticKind::kAdd;
        return true;
      default:
        k.pc.Tone(100, 1);
        break;
    }
  }
}

std::string_view PickTitle(ArithmeticKind kind) {
  switch (kind) {
    case ArithmeticKind::kSubtract: return kSubtractTitle;
    case ArithmeticKind::kBoth: return kSubtractAddTitle;
    case ArithmeticKind::kAdd: return kAddTitle;
  }
  return kSubtractTitle;
}

std::string ConfirmTitle(ArithmeticKind kind, const std::string& name1, const std::string& name2) {
  switch (kind) {
    case ArithmeticKind::kSubtract: return "Subtract Lines " + name1 + " & " + name2;
    case ArithmeticKind::kBoth: return "Subt. " + name1 + "&" + name2 + " and SQRT(Q*Q+I*I)";
    case ArithmeticKind::kAdd: return "SQRT(Q*Q+I*I) of Line " + name1;
  }
  return {};
}

void RunArithmetic(korvel::Korvel& k, LineWindow& window) {
  platform::Screen& scr = k.pc.screen();
  store::SurveyStore& s = *k.store;

  // The store's tables are fixed: a line that could not be added is refused
  // before anything is asked.
  if (s.LineCount >= kMaxArithmeticLines) {
    Message(k,
            "Not possible. " + std::to_string(kMaxArithmeticLines) +
                " lines already exist, any key to proceed...",
            1);
    return;
  }
  if (s.PointCount >= store::kMaxPoints) {
    Message(k,
            "Not possible. " + std::to_string(store::kMaxPoints) +
                " data points already exist, any key to proceed...",
            1);
    return;
  }

  ArithmeticKind kind = ArithmeticKind::kSubtract;
  if (!AskKind(k, kind)) return;

  const bool two = kind != ArithmeticKind::kAdd;
  ShowPickPrompt(k, PickTitle(kind), two ? kPickTwoHint : kPickOneHint);
  const size_t wanted = two ? 2 : 1;
  const Picked picked = PickLines(k, window, kArithmetic, static_cast<int>(wanted));
  // The size test must come before the indexing below, which reads lines[0] and, for a pair,
  // lines[1].
  if (picked.key == platform::kEsc || picked.lines.size() < wanted) return;
  const int line1 = picked.lines[0];
  const int line2 = two ? picked.lines[1] : 0;
  const std::string name1 = s.Line[static_cast<size_t>(line1)].LineName;
  const std::string name2 = two ? s.Line[static_cast<size_t>(line2)].LineName : std::string();
  const char component = s.Line[static_cast<size_t>(line1)].LineComponent;

  if (two) {
    // AppendArithmeticLine does not check the pair itself, so this has to happen before it is
    // called.
    switch (CheckLinePair(s, line1, line2)) {
      case PairFault::kGeometry:
        Message(k, "Selected lines are not of the same geometry, any key to proceed...", 1);
        return;
      case PairFault::kComponents:
        Message(k, "Selected lines must contain same components, any key to proceed...", 1);
        return;
      case PairFault::kNone:
        break;
    }
    if (kind == ArithmeticKind::kBoth && component != 'B') {
      Message(k, "Selected lines contain only one component, any key to perform subtraction", 1);
      kind = ArithmeticKind::kSubtract;
    }
  } else if (component != 'B') {
    Message(k, "Selected line " + name1 + " contains only one component, any key to proceed", 2);
    return;
  }

  k.ui.ClearRow(1, 1);
  scr.SetForeground(kTitleColour);
  scr.Print(ConfirmTitle(kind, name1, name2));
  scr.SetForeground(kTextColour);
  scr.Print(kProceedHint);
  if (ReadAnswerKey(k) == platform::kEsc) return;

  const std::string fallback = DefaultNewLineName(name1);
  k.ui.ClearRow(1, 1);
  scr.SetForeground(kTextColour);
  const std::string typed =
      k.pc.InputLine("Enter name for line to be created (default is " + fallback + "):");
  AppendArithmeticLine(s, kind, line1, line2, NewLineName(typed, fallback));
}

}  // namespace

PairFault CheckLinePair(const SurveyStore& s, int line1, int line2) {
  const std::vector<int> r1 = Readings(s, line1);
  const std::vector<int> r2 = Readings(s, line2);
  auto station = [&](int p) { return s.Point[static_cast<size_t>(p)].Station; };
  // The order of the conditions matters: a non-empty r1 that is no longer than r2 makes r2
  // non-empty too, so front(), back() and the r2[i] in the loop are all valid. Stations must be
  // exactly equal. Readings at 0, 10, 20 match 0, 10, 20, 20 but not 0, 10, 20, 30, because the
  // last stations differ.
  bool same = !r1.empty() && r1.size() <= r2.size() && station(r1.front()) == station(r2.front()) &&
              station(r1.back()) == station(r2.back());
  for (size_t i = 0; same && i < r1.size(); ++i) same = station(r1[i]) == station(r2[i]);
  if (!same) return PairFault::kGeometry;
  if (s.Line[static_cast<size_t>(line1)].LineComponent !=
      s.Line[static_cast<size_t>(line2)].LineComponent) {
    return PairFault::kComponents;
  }
  return PairFault::kNone;
}

std::string DefaultNewLineName(std::string_view name1) {
  std::string name(name1);
  // A name already at full length is offered unchanged, so accepting the default then gives two
  // lines of the same name; nothing here requires names to be unique.
  if (name.size() < static_cast<size_t>(store::kMaxLineName)) name += 'X';
  return name;
}

std::string NewLineName(std::string_view typed, std::string_view fallback) {
  // Cutting comes before trimming, so a blank left at the cut is removed as well: "ABCDEFG HIJ"
  // becomes "ABCDEFG " and then "ABCDEFG". Leading blanks are kept.
  const std::string name =
      TrimRight(std::string(typed.substr(0, static_cast<size_t>(store::kMaxLineName))));
  return name.empty() ? std::string(fallback) : name;
}

int AppendArithmeticLine(SurveyStore& s, ArithmeticKind kind, int line1, int line2,
                         const std::string& name) {
  // The last condition keeps the new panel's number, PanelTotal + 1, below kLineSlots. Testing
  // everything before the first write is what lets a refusal leave the store untouched.
  if (s.LineCount >= kMaxArithmeticLines || s.PointCount >= store::kMaxPoints ||
      s.PanelTotal + 1 >= store::kLineSlots) {
    return 0;
  }
  const store::ProfileLine& source = s.Line[static_cast<size_t>(line1)];
  const char component = source.LineComponent;
  const bool pair = kind != ArithmeticKind::kAdd;
  // Line 2's readings, taken one for each reading of line 1.
  const std::vector<int> partners = pair ? Readings(s, line2) : std::vector<int>{};
  size_t next_partner = 0;

  // Start of the new line's points, and also the mark to roll back to if no reading is produced.
  const int first = s.PointCount + 1;
  bool any_reading = false;
  for (int p = source.LinePointRange[1]; p <= source.LinePointRange[2]; ++p) {
    if (p < 1 || p > s.PointCount) continue;
    // PointCount grows inside this loop, so room is tested before each append; a full table ends
    // the line early with the points it has.
    if (s.PointCount >= store::kMaxPoints) break;
    const SurveyPoint from = s.Point[static_cast<size_t>(p)];
    if (from.PointFlag == store::kCommentMarkerFlag) {
      s.Point[static_cast<size_t>(++s.PointCount)] = from;
      continue;
    }
    SurveyPoint other;
    if (pair) {
      if (next_partner >= partners.size()) break;
      other = s.Point[static_cast<size_t>(partners[next_partner++])];
    }
    SurveyPoint out;  // a field the component leaves out stays 0
    out.Station = from.Station;
    out.PointFlag = from.PointFlag;
    // A skipped reading on either side skips the result. Subtracting regardless would turn 7000
    // and 6990 into 10, which looks like a real value.
    if (Skipped(from) || (pair && Skipped(other))) {
      if (component != 'I') out.Cond = store::kSkippedArithmetic;
      if (component != 'Q') out.Inph = store::kSkippedArithmetic;
    } else if (!pair) {
      // Both components are carried over unchanged for now; the amplitude pass further down
      // combines them.
      out.Cond = from.Cond;
      out.Inph = from.Inph;
    } else {
      if (component != 'I') out.Cond = from.Cond - other.Cond;
      if (component != 'Q') out.Inph = from.Inph - other.Inph;
    }
    s.Point[static_cast<size_t>(++s.PointCount)] = out;
    any_reading = true;
  }
  // Markers alone do not make a line. Lowering the count drops any that were already copied.
  if (!any_reading) {
    s.PointCount = static_cast<int16_t>(first - 1);
    return 0;
  }

  const int n = ++s.LineCount;
  store::ProfileLine& line = s.Line[static_cast<size_t>(n)];
  // Clears whatever the slot held before, so fields not set below have their defaults.
  line = store::ProfileLine{};
  line.LineName = name;
  line.LineComponent = component;
  line.LineMode = source.LineMode;
  line.LineOrient = source.LineOrient;
  line.LineDirection = source.LineDirection;
  line.LineTime = source.LineTime;
  line.LineDate = source.LineDate;
  line.LineColour = source.LineColour;
  line.LineStyle = source.LineStyle;
  line.LinePointRange[1] = static_cast<int16_t>(first);
  line.LinePointRange[2] = s.PointCount;
  for (int p = first; p <= s.PointCount; ++p) {
    const int16_t flag = s.Point[static_cast<size_t>(p)].PointFlag;
    if (flag == store::kFlagMarker || flag == store::kFlagMarker + store::kFlagSegment) {
      line.LineHasMarkers = 1;
    }
  }

  // The amplitude is taken from the finished points, so for kBoth it is the amplitude of the
  // differences, not the difference of two amplitudes. Differences of 100 in Cond and 10 in Inph
  // give about 27.8.
  if (kind != ArithmeticKind::kSubtract) {
    for (int p = first; p <= s.PointCount; ++p) {
      SurveyPoint& point = s.Point[static_cast<size_t>(p)];
      if (point.PointFlag >= 0) ToAmplitude(point);
    }
    // The result sits in Inph with Cond zeroed, so the line must no longer carry the source's
    // two-component code.
    line.LineComponent = 'I';
  }

  // A panel of its own, after every panel there is, so that it neither joins
  // a panel a selection has hidden nor takes the place of one.
  const int panel = s.PanelTotal + 1;
  // Takes the new line's number out of every panel row, then empties the new panel's row, before
  // the single membership is set; in another order the clearing would wipe that entry.
  for (auto& row : s.PanelMember) row[static_cast<size_t>(n)] = 0;
  s.PanelMember[static_cast<size_t>(panel)].fill(0);
  s.PanelMember[static_cast<size_t>(panel)][static_cast<size_t>(n)] = 1;
  s.PanelTotal = static_cast<int16_t>(panel);
  ++s.PanelCount;
  return n;
}

void ComponentArithmetic(korvel::Korvel& k) {
  // The window is opened and closed here, around RunArithmetic, so that each of its early returns
  // still reaches Close.
  LineWindow window(k);
  RunArithmetic(k, window);
  window.Close();
}

}  // namespace lineops
