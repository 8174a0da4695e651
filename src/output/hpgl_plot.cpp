/*
 * Turns a survey and its plotter settings into HPGL text and hands it to a host. WriteHpglPlot
 * builds a Plot, whose Run walks the panel lines: a panel's curves come first, with the comments
 * and markers met along them, then its frame, axes and names, and after the last panel the title.
 * All of this goes through one HpglWriter, which counts output columns for the padding and must be
 * flushed at the end, since short output stays in its buffer. Esc raises Stopped, which unwinds to
 * WriteHpglPlot. WriteHpglEnd has a writer of its own and so belongs after that flush.
 */
#include "output/hpgl_plot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "drawing/drawing_rules.h"
#include "ui/numtext.h"

namespace output {

// ---- print lists

constexpr size_t kHandOver = 16 * 1024;

namespace {

// The stream writes some hundred thousand numbers a plot, so their text is
// formed here straight into the output, by the same rules as ui::NumPrint
// (tests compare the two over many values): a leading blank or "-", at
// most seven significant digits, the trailing blank.
constexpr int kDigits = 7;
// Room for the longest text: sign, ".000000" and seven digits, or
// "d.ddddddE+XX", and the blank.
constexpr size_t kNumberRoom = 24;

// Any other positive finite magnitude, rounded to seven significant digits
// from its exact value; returns the end of what it wrote at dst.
char* RoundedMagnitude(float m, char* dst) {
  char sci[32];
  // A precision of six digits after the point gives seven in all, rounded by to_chars, so no
  // arithmetic on the value can add an error of its own.
  const auto res =
      std::to_chars(sci, sci + sizeof sci, m, std::chars_format::scientific, kDigits - 1);
  // "d.dddddde+XX": the digits, trailing zeros dropped, and the exponent.
  char digits[kDigits];
  int n = 0;
  const char* p = sci;
  digits[n++] = *p++;
  if (*p == '.') {
    ++p;
    while (*p != 'e' && n < kDigits) digits[n++] = *p++;
  }
  while (*p != 'e') ++p;
  ++p;
  const bool negative_exponent = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  int x = 0;
  for (; p < res.ptr; ++p) x = x * 10 + (*p - '0');
  if (negative_exponent) x = -x;
  while (n > 1 && digits[n - 1] == '0') --n;

  char* out = dst;
  // Exponents 0 to 6 need no E. 1234.5 arrives as digits 12345 with x = 3, so four go before the
  // point and "5" after it; 1200 arrives as 12 with x = 3 and gets two zeros filled in.
  if (x >= 0 && x < kDigits) {
    // x + 1 digits before the point.
    if (n <= x + 1) {
      out = std::copy(digits, digits + n, out);
      out = std::fill_n(out, x + 1 - n, '0');
    } else {
      out = std::copy(digits, digits + x + 1, out);
      *out++ = '.';
      out = std::copy(digits + x + 1, digits + n, out);
    }
    return out;
  }
  // A small value keeps the point form while its leading zeros and digits together fit in seven
  // places: 0.05 has one of each and becomes ".05", but 0.01234568 has one zero and seven digits
  // and becomes "1.234568E-02".
  if (x < 0 && (-x - 1) + n <= kDigits) {
    *out++ = '.';
    out = std::fill_n(out, -x - 1, '0');
    return std::copy(digits, digits + n, out);
  }
  *out++ = digits[0];
  if (n > 1) {
    *out++ = '.';
    out = std::copy(digits + 1, digits + n, out);
  }
  *out++ = 'E';
  *out++ = x < 0 ? '-' : '+';
  const int a = x < 0 ? -x : x;
  // to_chars writes no leading zero, so an exponent below ten gets one here and keeps two digits,
  // as in "1E+07".
  if (a < 10) *out++ = '0';
  return std::to_chars(out, out + 4, a).ptr;
}

// Appends the number text of value with its trailing blank.
void AppendNumber(std::string& out, float value) {
  // Infinities and NaN have no digits to round, so their text is left to ui::NumPrint.
  if (!std::isfinite(value)) {
    out += ui::NumPrint(value);
    return;
  }
  // The text is built from the back: the trailing blank first, the digits in front of it, the sign
  // last. Its length need not be known beforehand.
  char buf[kNumberRoom];
  char* end = buf + sizeof buf;
  *--end = ' ';
  // The comparison also holds for -0.0, which is therefore written without a minus sign. Zero must
  // not get further, as RoundedMagnitude expects a positive value.
  if (value == 0.0f) {
    out.append(" 0 ");
    return;
  }
  const float m = std::fabs(value);
  char* begin = end;
  // When the short form is refused, RoundedMagnitude writes forwards into a buffer of its own, and
  // the result is copied so that it ends just before the blank.
  if (!ui::ShortMagnitudeText(m, begin, end)) {
    char text[kNumberRoom];
    const char* text_end = RoundedMagnitude(m, text);
    begin = end - (text_end - text);
    std::copy(static_cast<const char*>(text), text_end, begin);
  }
  *--begin = value < 0.0f ? '-' : ' ';
  out.append(begin, static_cast<size_t>(buf + sizeof buf - begin));
}

// to_chars writes the "-" itself, so a blank is put in front just from zero up: 5 gives " 5 " and
// -5 gives "-5 ". The longest text, -2147483648 and its blank, takes 12 of the 16 characters.
void AppendNumber(std::string& out, int32_t value) {
  char buf[16];
  char* p = buf;
  if (value >= 0) *p++ = ' ';
  p = std::to_chars(p, buf + sizeof buf - 1, value).ptr;
  *p++ = ' ';
  out.append(buf, static_cast<size_t>(p - buf));
}

}  // namespace

// Blanks to the start of the next 14-column zone, as ui::ZonePadding gives
// them.
void HpglWriter::Pad() {
  constexpr int kZone = 14;
  // After "PA" at the start of a line the column is 3, so next is 15 and 12 blanks follow. An item
  // that ends exactly at column 15 gets a whole zone of 14 blanks, so at least one blank is always
  // added.
  const int next = ((column_ - 1) / kZone + 1) * kZone + 1;
  out_.append(static_cast<size_t>(next - column_), ' ');
  column_ = next;
}

HpglWriter& HpglWriter::Z(std::string_view text) {
  S(text);
  Pad();
  return *this;
}
HpglWriter& HpglWriter::Z(float value) {
  S(value);
  Pad();
  return *this;
}
HpglWriter& HpglWriter::Z(int value) {
  S(value);
  Pad();
  return *this;
}

HpglWriter& HpglWriter::S(std::string_view text) {
  out_.append(text);
  column_ += static_cast<int>(text.size());
  return *this;
}
// The number goes straight into out_, and the column advances by the growth of the buffer; nothing
// may flush between the two size readings.
HpglWriter& HpglWriter::S(float value) {
  const size_t before = out_.size();
  AppendNumber(out_, value);
  column_ += static_cast<int>(out_.size() - before);
  return *this;
}
HpglWriter& HpglWriter::S(int value) {
  const size_t before = out_.size();
  AppendNumber(out_, static_cast<int32_t>(value));
  column_ += static_cast<int>(out_.size() - before);
  return *this;
}

void HpglWriter::End() {
  out_ += "\r\n";
  column_ = 1;
  // The size is tested at line ends, so a hand-over from here never splits an output line.
  if (out_.size() >= kHandOver) Flush();
}

// column_ stays as it is, because a line left open by NoEnd goes on after the hand-over and its
// zones still count from the line's start. The buffer is cleared after Write, so it keeps its
// bytes if Write throws.
void HpglWriter::Flush() {
  if (out_.empty()) return;
  host_.Write(out_);
  out_.clear();
}

void HpglWriter::Wait() {
  // The order matters: the plotter can answer only for commands it has received, so the buffered
  // ones go out before the query. A query line ends the output line, hence the column goes back to
  // 1.
  if (host_.AsksForBuffer()) Flush();
  if (host_.WaitForBuffer()) column_ = 1;
}

std::string HpglNumber(float value) {
  std::string text;
  AppendNumber(text, value);
  return text;
}

void WriteHpglEnd(HpglHost& host, bool wait) {
  HpglWriter w(host);
  if (wait) w.Wait();
  w.S("PA 0,0; SP0;").End();
  // A single short line never reaches the hand-over size, so without this flush it would be lost
  // with the writer.
  w.Flush();
}

namespace {

// Thrown by Poll and caught in WriteHpglPlot; it carries nothing, as the catch needs to know just
// that Esc was pressed.
struct Stopped {};

// Limits for one curve. Comments and markers beyond them are passed over while the curve itself
// goes on.
constexpr int kMaxNotedComments = 200;
constexpr int kMaxNotedMarkers = 399;

// The frame of the plot in plotter units (1016 a inch).
struct Frame {
  float x0, ytop, xR, yB, PH, G, xscale, condscale, inphscale, cw, ch, window;
};

Frame MakeFrame(const store::SurveyStore& s, const PlotterSettings& ps) {
  Frame f{};
  f.x0 = ps.LeftMarginIn * 1016.0f;
  // Plotter y grows upwards, so the top margin is taken off the upper limit and the plot height
  // off ytop.
  f.ytop = 7650.0f - ps.TopMarginIn * 1016.0f;
  f.xR = f.x0 + ps.PlotWidthIn * 1016.0f;
  f.yB = f.ytop - ps.PlotHeightIn * 1016.0f;
  f.PH = ps.PanelHeightIn * 1016.0f;
  f.G = ps.GapHeightIn * 1016.0f;
  // Units per station unit: a plot 10 inches wide for stations 0 to 100 gives 101.6. The station
  // and value ranges must not be empty, since their spans are divisors here and below.
  f.xscale = ps.PlotWidthIn / (s.PlotStationTo - s.PlotStationFrom) * 1016.0f;
  f.condscale = f.PH / (s.PlotCondTo - s.PlotCondFrom);
  f.inphscale = f.PH / (s.PlotInphTo - s.PlotInphFrom);
  f.cw = ps.LabelWidth * 400.0f * 1.333f;
  f.ch = ps.LabelHeight * 400.0f;
  // "F" means no clipping and is kept as -1. Other texts are a percentage of the panel height,
  // made non-negative so that they cannot be taken for that mark: "50" with a 2 inch panel gives
  // 1016 units above and below it.
  f.window = ps.CurveWindow == "F"
                 ? -1.0f
                 : f.PH * std::fabs(static_cast<float>(ui::Val(ps.CurveWindow))) / 100.0f;
  return f;
}

// The component a value axis or curve is drawn for.
struct Scale {
  float from, to, scale, minor, major;
  const char* unit;
};

Scale CondScale(const store::SurveyStore& s, const Frame& f) {
  return {s.PlotCondFrom, s.PlotCondTo, f.condscale, s.CondTicMinor, s.CondTicMajor, "mS/m"};
}
Scale InphScale(const store::SurveyStore& s, const Frame& f) {
  return {s.PlotInphFrom, s.PlotInphTo, f.inphscale, s.InphTicMinor, s.InphTicMajor, "ppt"};
}

// True for a text of exactly that one character, so an empty or longer setting matches no option.
bool Is(const std::string& text, char c) { return text.size() == 1 && text[0] == c; }

// Writes one plot. The survey, the settings and the host are held by reference and must outlive
// the object; the members at the end describe the curve in progress and are set anew by PlotCurve
// and Walk.
class Plot {
 public:
  Plot(const store::SurveyStore& s, const PlotterSettings& ps, int16_t gaps, HpglHost& host)
      : s_(s), ps_(ps), gaps_(gaps), host_(host), w_(host), f_(MakeFrame(s, ps)) {}

  void Run() {
    w_.Z("IN;SI").Z(ps_.LabelWidth).Z(",").Z(ps_.LabelHeight).S(";").End();
    int slot = 0;
    float bottom = 0, top = 0;
    std::string names;
    drawing::ForEachPanelLine(s_, [&](const drawing::PanelLine& pl) {
      if (pl.first) {
        // The frame waits until the next panel begins, because its names are complete only after
        // the last line of the panel. The call after the loop does the same for the final panel.
        if (slot > 0) PanelFrameAndAxes(bottom, top, names);
        slot = pl.slot;
        const float k = static_cast<float>(slot);
        // Slots count from 1 downwards: slot 1 has its bottom one panel height below ytop, slot 2
        // two heights and one gap. Slot 0 means that no panel has been started.
        bottom = f_.ytop - k * f_.PH - (k - 1.0f) * f_.G;
        top = bottom + f_.PH;
        names.clear();
      }
      const store::ProfileLine& l = s_.Line[pl.line];
      if (pl.shown) {
        const float axis_y = AxisY(bottom);
        // Component 1 is left out when the plot or the line is set to 'I', component 2 when either
        // is set to 'Q'. With other settings both curves are drawn.
        if (s_.PlotComponentSel != 'I' && l.LineComponent != 'I') {
          Poll();
          PlotCurve(pl.line, 1, bottom, top, axis_y);
          Poll();
        }
        if (s_.PlotComponentSel != 'Q' && l.LineComponent != 'Q') {
          Poll();
          PlotCurve(pl.line, 2, bottom, top, axis_y);
          Poll();
        }
      }
      // Lines that are not shown add their names too. Lines named A, B and A give "A & B", as a
      // name already found in the text is not added again.
      if (names.empty()) {
        names = l.LineName;
      } else if (names.find(l.LineName) == std::string::npos) {
        names += " & " + l.LineName;
      }
      Poll();
    });
    if (slot > 0) PanelFrameAndAxes(bottom, top, names);
    if (!Is(ps_.TitlePos, 'N') && !ps_.Title.empty()) Title();
    w_.Flush();
  }

  // After a stop: what was written goes out before the closing line.
  void Flush() { w_.Flush(); }

 private:
  // Called just between finished output lines, so a stop leaves no command half written.
  void Poll() {
    if (host_.EscPressed()) throw Stopped{};
  }

  // The axis level is read on the in-phase scale only when that component is plotted alone; with
  // both, the conductivity scale places it. A level of 0 on a scale from -20 at 10 units each lies
  // 200 above the bottom.
  float AxisY(float bottom) const {
    const Scale sc = s_.PlotComponentSel == 'I' ? InphScale(s_, f_) : CondScale(s_, f_);
    return (ps_.AxisLevel - sc.from) * sc.scale + bottom;
  }

  float X(float station) const { return (station - s_.PlotStationFrom) * f_.xscale + f_.x0; }

  void PenUp() {
    w_.Wait();
    w_.S("PU;").End();
  }

  // ---- one curve

  float Value(int point) const {
    const store::SurveyPoint& p = s_.Point[static_cast<size_t>(point)];
    return comp_ == 1 ? p.Cond : p.Inph;
  }
  // Comment records stand among the readings in the same point array, so a search for neighbours
  // has to step over them.
  bool Real(int point) const {
    return s_.Point[static_cast<size_t>(point)].PointFlag != store::kCommentMarkerFlag;
  }
  // The real point before / after one of the line (0 when there is none).
  int RealBefore(int point) const {
    for (int k = point - 1; k >= first_; --k) {
      if (Real(k)) return k;
    }
    return 0;
  }
  int RealAfter(int point) const {
    // 0 stands for "no point". Without this test the search would start at point 1 and could
    // return a reading that is no neighbour at all.
    if (point == 0) return 0;
    for (int k = point + 1; k <= last_; ++k) {
      if (Real(k)) return k;
    }
    return 0;
  }
  // Whether a neighbour is a skipped reading.  For the four points of the
  // cubic one beyond the line's ends counts as skipped (no cubic can be
  // laid through it); for Z and E it does not, so that the intervals before
  // and after are drawn only by the station rules.
  bool SkippedOrMissing(int point) const {
    return point == 0 || Value(point) > store::kSkippedAbove;
  }
  bool SkippedPresent(int point) const {
    return point != 0 && Value(point) > store::kSkippedAbove;
  }

  void PlotCurve(int line, int comp, float bottom, float top, float axis_y) {
    comp_ = comp;
    const store::ProfileLine& l = s_.Line[line];
    first_ = l.LinePointRange[1];
    last_ = l.LinePointRange[2];
    const Scale sc = comp == 1 ? CondScale(s_, f_) : InphScale(s_, f_);
    from_ = sc.from;
    scale_ = sc.scale;
    bottom_ = bottom;

    size_t index = static_cast<size_t>(line);
    if (!Is(ps_.LineTypes, 'P')) {
      // Without pens per line, the entry comes from orientation and mode: 1 and 2 for other
      // orientations, 3 and 4 for '2', the higher of each pair for mode 'H'.
      index = static_cast<size_t>((l.LineOrient == '2' ? 2 : 0) + (l.LineMode == 'H' ? 2 : 1));
    }
    const int pen = ps_.PlotterPen[index][static_cast<size_t>(comp)];
    const int type = ps_.PlotterLineType[index][static_cast<size_t>(comp)];
    w_.Wait();
    w_.S("SP").S(pen).S(";").End();
    // The line type as one parameter ("LT 4.0;"): with a blank before
    // ".0" a plotter reads a second parameter, a pattern length of 0, and
    // refuses the command, so that every curve came out solid.
    if (type < kSolidLineType) {
      w_.S("LT").S(ui::NumText(static_cast<int32_t>(type))).S(".0;").End();
    }
    if (f_.window >= 0) {
      w_.Z("IW").Z(f_.x0).Z(",").Z(bottom - f_.window).Z(",").Z(f_.xR).Z(",").Z(top + f_.window)
          .S(";").End();
    }

    std::vector<std::pair<int, int>> comments;  // comment number, x
    std::vector<int> markers;
    // A line without points, or with a range outside the point array, writes its pen commands but
    // no curve.
    if (first_ >= 1 && last_ <= store::kMaxPoints && first_ <= last_) {
      Walk(comments, markers);
    }
    w_.Wait();
    // Line type and window last until they are changed, so both are reset here; otherwise
    // comments, markers and axes would come out dashed and clipped.
    w_.S("PU;LT;IW;").End();
    if (!comments.empty() && !Is(ps_.Comments, 'N')) Comments(comments, axis_y);
    if (ps_.Markers != 0 && !markers.empty()) Markers(markers, axis_y);
  }

  void Walk(std::vector<std::pair<int, int>>& comments, std::vector<int>& markers) {
    const float s_first = s_.Point[static_cast<size_t>(first_)].Station;
    const float s_last = s_.Point[static_cast<size_t>(last_)].Station;
    // The end stations are sorted first, since a line may run towards falling stations. The limits
    // are the part common to the line and the plot range.
    s_min_ = std::max(s_.PlotStationFrom, std::min(s_first, s_last));
    s_max_ = std::min(s_.PlotStationTo, std::max(s_first, s_last));
    auto inside = [&](float st) { return st >= s_min_ && st <= s_max_; };
    auto run_start = [&](int from) {
      for (int k = from; k <= last_; ++k) {
        if (Real(k) && inside(s_.Point[static_cast<size_t>(k)].Station)) return k;
      }
      return last_ + 1;
    };

    int k = run_start(first_);
    if (k > last_) return;
    s0_ = s_.Point[static_cast<size_t>(k)].Station;
    bool pen_down = false;
    bool run_new = true;
    // A comment met before any reading was plotted has no x of its own and takes the left edge;
    // Comments compares with that edge before it writes the text.
    float prev_x = f_.x0;
    float prev_station = s0_;
    int prev_point = k;
    while (k <= last_) {
      const store::SurveyPoint& pt = s_.Point[static_cast<size_t>(k)];
      // Outside the limits the pen goes up and the walk jumps to the next reading inside, which
      // starts a new run with its own s0_. Comment records are tested by their station as well.
      if (!inside(pt.Station)) {
        PenUp();
        pen_down = false;
        k = run_start(k + 1);
        if (k > last_) break;
        s0_ = s_.Point[static_cast<size_t>(k)].Station;
        run_new = true;
        continue;
      }
      if (pt.PointFlag == store::kCommentMarkerFlag) {
        if (static_cast<int>(comments.size()) < kMaxNotedComments) {
          // For a comment record the value field holds the base plus the comment's number. The pen
          // state and the previous point stay as they are, so the curve runs on across it.
          comments.emplace_back(drawing::Nearest(Value(k) - store::kCommentBase),
                                drawing::Nearest(prev_x));
        }
        ++k;
        continue;
      }
      const float v = Value(k);
      if (v > store::kSkippedAbove) {
        PenUp();
        pen_down = false;
        ++k;
        continue;
      }
      const float x = X(pt.Station);
      const float y = (v - from_) * scale_ + bottom_;
      // Flag 2 marks a segment start, 1 a marker, and 3 both. A skipped reading has already left
      // the loop above, so it gets no marker.
      if ((pt.PointFlag == 2 || pt.PointFlag == 3) &&
          drawing::PenUpAtSegmentStart(s_, k, run_new, gaps_)) {
        PenUp();
        pen_down = false;
      }
      if ((pt.PointFlag == 1 || pt.PointFlag == 3) &&
          static_cast<int>(markers.size()) < kMaxNotedMarkers) {
        markers.push_back(drawing::Nearest(x));
      }
      if (!pen_down) {
        w_.Wait();
        // The first point is reached with the pen up and the line ends in "PD,". The smoothed
        // points can then follow as bare coordinate pairs, as PD takes a list of them.
        w_.Z("PA").Z(x).Z(",").Z(y).S(",PD,").End();
        pen_down = true;
        run_new = false;
      } else if (ps_.Smoothing <= 0) {
        w_.Z("PA").Z(x).Z(",").Z(y).S(",").End();
      } else if (!Smoothed(prev_point, prev_station, prev_x, k, pt.Station, x)) {
        pen_down = false;
      }
      prev_station = pt.Station;
      prev_x = x;
      prev_point = k;
      ++k;
    }
  }

  // The smoothed segment from P (the previous plotted point) to C; false
  // when the pen went up.
  bool Smoothed(int p, float sp, float xp, int c, float s, float xc) {
    const float d = s - sp;
    const int n = ps_.Smoothing;
    // With stations 0, 10, 20, 30 and 40, C = 10 writes nothing, C = 20 draws 0 to 20, C = 30
    // draws 20 to 40, and C = 40 lifts the pen.
    if (s0_ + d == s) return true;  // P starts the run: drawn with the next one
    if (Value(p) > store::kSkippedAbove) return true;
    if (s >= s_max_ || s <= s_min_) {
      PenUp();
      return false;
    }
    // The neighbours in order are Z, A, P, C, D and E. The cubic takes A to D as evenly spaced by
    // d; Z and E just decide whether the outer intervals are drawn as well.
    const int a = RealBefore(p);
    const int dd = RealAfter(c);
    const int z = a == 0 ? 0 : RealBefore(a);
    const int e = RealAfter(dd);
    if (SkippedOrMissing(a) || SkippedOrMissing(p) || SkippedOrMissing(c) ||
        SkippedOrMissing(dd)) {
      return true;
    }
    const float va = Value(a), vp = Value(p), vc = Value(c), vd = Value(dd);
    // The cubic through (-d, vA), (0, vP), (d, vC), (2d, vD).
    auto f = [&](float u) {
      // In steps of d the four points lie at t = -1, 0, 1 and 2. Each term is 1 at its own point
      // and 0 at the other three, so the curve passes through all four readings.
      const float t = u / d;
      return va * (t * (t - 1.0f) * (t - 2.0f)) / -6.0f +
             vp * ((t + 1.0f) * (t - 1.0f) * (t - 2.0f)) / 2.0f +
             vc * ((t + 1.0f) * t * (t - 2.0f)) / -2.0f + vd * ((t + 1.0f) * t * (t - 1.0f)) / 6.0f;
    };
    auto interval = [&](float u0, float x) {
      // i starts at 1 because the pen already stands at the interval's start. With d = 10 and n =
      // 5 the points lie 2, 4, 6, 8 and 10 further on; a negative d steps x to the left.
      for (int i = 1; i <= n; ++i) {
        const float u = u0 + static_cast<float>(i) * d / static_cast<float>(n);
        x = x + f_.xscale * d / static_cast<float>(n);
        w_.Z(x).Z(",").Z((f(u) - from_) * scale_ + bottom_).S(",").End();
      }
    };
    // A to P had no cubic of its own when A starts the run or follows a skipped reading, so it is
    // drawn here with this one, ahead of P to C to keep the pen moving forwards.
    if (s0_ + 2.0f * d == s || SkippedPresent(z)) {
      interval(-d, xp - f_.xscale * d);
    }
    interval(0.0f, xp);
    // C to D is added when D is the line's last station or a skipped reading follows it, since no
    // later call would have the four points for it. The two signs of d cover both directions.
    const float s_end = s_.Point[static_cast<size_t>(last_)].Station - d;
    if ((d > 0 && !(s_end > s)) || (d < 0 && !(s_end < s)) ||
        SkippedPresent(e)) {
      interval(d, xc);
    }
    return true;
  }

  void Comments(const std::vector<std::pair<int, int>>& comments, float axis_y) {
    w_.Wait();
    w_.S("SP1;").End();
    // Capital letters put the strokes above the axis; "P" and "p" add the comment's text to the
    // stroke.
    const bool above = ps_.Comments == "P" || ps_.Comments == "M";
    const bool print = ps_.Comments == "P" || ps_.Comments == "p";
    const float y0 = above ? axis_y + 120.0f : axis_y - 40.0f;
    const float stroke = above ? 100.0f : -100.0f;
    const float text_start = above ? 260.0f : 200.0f;
    bool any = false;
    int prev_x = 0, prev_text_x = 0;
    for (const auto& [number, x] : comments) {
      w_.Wait();
      w_.Z("PA").Z(x).Z(",").Z(y0 + stroke).Z(",PD,").Z(x).Z(",").Z(y0).S("PU;").NoEnd();
      if (print) {
        w_.Wait();
        w_.Z("DI0,1;SI").Z(.08f).Z(",").Z(.12f).S(";").End();
        if (static_cast<float>(x) != f_.x0) {
          // Comments at the same x stand side by side: the first text begins at x + 24, the second
          // 65 further, at x + 89.
          const int text_x = (any && x == prev_x) ? prev_text_x + 65 : x + 24;
          const std::string text =
              number >= 1 && number <= s_.CommentCount ? s_.Comment[static_cast<size_t>(number)]
                                                        : std::string();
          // Each letter gets its own position, 48 units above the one before, so the spacing does
          // not depend on the plotter's.
          for (size_t i = 0; i < text.size(); ++i) {
            const float y = axis_y + text_start + static_cast<float>(i) * 48.0f;
            w_.Z("PA").Z(text_x).Z(",").Z(y).S(";LB").S(std::string_view(&text[i], 1))
                .S(std::string_view(&kEtx, 1)).End();
          }
          prev_text_x = text_x;
        }
      }
      any = true;
      prev_x = x;
    }
    w_.Wait();
    w_.Z("DI1,0;SI").Z(ps_.LabelWidth).Z(",").Z(ps_.LabelHeight).S(";").End();
  }

  void Markers(const std::vector<int>& markers, float axis_y) {
    w_.Wait();
    w_.S("SP1;").End();
    const bool above = ps_.Markers == 1;
    const float y0 = above ? axis_y + 120.0f : axis_y - 40.0f;
    const float shaft = above ? 100.0f : -100.0f;
    const float head = above ? 40.0f : -40.0f;
    // For an axis at 1000 with markers above, the shaft runs from 1220 down to 1120, and the head
    // goes from (x - 30, 1160) through the tip to (x + 30, 1160).
    for (int x : markers) {
      w_.Wait();
      w_.Z("PA").Z(x).Z(",").Z(y0 + shaft).Z(",PD,").Z(x).Z(",").Z(y0).S("PU;").NoEnd();
      w_.Wait();
      w_.Z("PA").Z(x - 30).Z(",").Z(y0 + head).Z(",").S(",PD,").NoEnd();
      w_.Wait();
      w_.Z("PA").Z(x).Z(",").Z(y0).Z(",").Z(x + 30).Z(",").Z(y0 + head).S(",PU;").End();
    }
  }

  // ---- panel frame, axes and names

  void Label(float x, float y, std::string_view text) {
    // ETX must close the text, or the plotter would print the commands after it as part of the
    // label.
    w_.Z("PA").Z(x).Z(",").Z(y).S(";LB").S(text).S(std::string_view(&kEtx, 1)).End();
  }

  void PanelFrameAndAxes(float bottom, float top, const std::string& names) {
    const float axis_y = AxisY(bottom);
    const float x0 = f_.x0, xR = f_.xR, cw = f_.cw, ch = f_.ch;
    w_.Wait();
    w_.S("SP1;").End();
    // The box needs just its top and bottom here, because the two value axes drawn below form its
    // sides.
    if (Is(ps_.PanelBox, 'Y')) {
      w_.Z("PA").Z(x0).Z(",").Z(top).Z(",PD,").Z(xR).Z(",").Z(top).Z(",PU;PA").Z(xR).Z(",")
          .Z(bottom).Z(",PD,").Z(x0).Z(",").Z(bottom).S("PU;").End();
    } else {
      w_.Z("PA").Z(xR).Z(",").Z(axis_y).Z(",PD,").Z(x0).Z(",").Z(axis_y).S("PU;").End();
    }

    // Length axis tics, from 0 up and (for a range below 0) from 0 down.
    const float from = s_.PlotStationFrom, to = s_.PlotStationTo;
    const float m = s_.StationTicMinor;
    const bool outside = Is(ps_.LabelsPos, 'O') || Is(ps_.LabelsPos, 'H');
    auto station_tic = [&](float t, float major) {
      Poll();
      const float X = (t - from) * f_.xscale + x0;
      // q is the nearest whole multiple of the major step. The tolerance absorbs the error of
      // repeated addition, and the label shows q * major instead of t, so that error never reaches
      // the text.
      const float q = static_cast<float>(drawing::Nearest(t / major));
      if (std::fabs(q - t / major) > 0.001f) {
        w_.Z("PA").Z(X).Z(",").Z(axis_y).Z(",PD,").Z(X).Z(",").Z(axis_y + 40.0f).S(",PU;").End();
        return;
      }
      const float y_end = (s_.GridLines == 'V' || s_.GridLines == 'B') ? top : axis_y + 80.0f;
      w_.Z("PA").Z(X).Z(",").Z(axis_y).Z(",PD,").Z(X).Z(",").Z(y_end).S(",PU;").End();
      const std::string text = ui::NumText(q * major);
      const float len = static_cast<float>(text.size() + 1);
      const float lx = outside ? X - len * cw / 2.0f : X;
      const float ly = outside ? axis_y - ch - 40.0f : axis_y + 40.0f;
      // A label that would reach beyond either end of the axis is left out; its tic remains.
      if (lx >= x0 && lx <= xR - len * cw) Label(lx, ly, text);
    };
    // A step of 0 would never end the loops, so it gives no tics. Counting from 0 keeps the tics
    // on multiples of the step wherever the range begins.
    if (m > 0) {
      for (float t = 0; t <= to; t += m) {
        if (t < from) continue;
        station_tic(t, s_.StationTicMajor);
      }
      if (from < 0) {
        for (float t = 0; t >= from; t -= m) {
          if (t > to) continue;
          // The major step is negated with the direction: t = -20 and -10 give q = 2 and the label
          // -20.
          station_tic(t, -s_.StationTicMajor);
        }
      }
    }

    if (ps_.LengthUnit != "None") {
      const size_t n = ps_.LengthUnit.size();
      for (size_t i = 1; i <= n; ++i) {
        const float x = xR - static_cast<float>(n - i + 2) * cw;
        Label(x, axis_y + 80.0f, std::string_view(&ps_.LengthUnit[i - 1], 1));
      }
    }

    // Value axes: left, then right.
    const bool both = s_.PlotComponentSel == 'B';
    const Scale left = s_.PlotComponentSel == 'I' ? InphScale(s_, f_) : CondScale(s_, f_);
    // With one component the right axis repeats the left one's tics but has no numbers or unit.
    const Scale right = both ? InphScale(s_, f_) : left;
    const bool values_outside = Is(ps_.LabelsPos, 'O') || Is(ps_.LabelsPos, 'V');
    for (int pass = 1; pass <= 2; ++pass) {
      const Scale& sc = pass == 1 ? left : right;
      const bool numbers = pass == 1 || both;
      const float xa = pass == 1 ? x0 : xR;
      w_.Z("PA").Z(xa).Z(",").Z(top).Z(",PD,").Z(xa).Z(",").Z(bottom).S(",PU;").End();
      const float small_end = pass == 1 ? x0 + 40.0f : xR - 40.0f;
      const float large_end = pass == 1
                                  ? ((s_.GridLines == 'H' || s_.GridLines == 'B') ? xR : x0 + 80.0f)
                                  : xR - 80.0f;
      auto value_tic = [&](float t, float major) {
        Poll();
        const float y = (t - sc.from) * sc.scale + bottom;
        const float q = static_cast<float>(drawing::Nearest(t / major));
        if (std::fabs(q - t / major) > 0.01f) {
          w_.Z("PA").Z(xa).Z(",").Z(y).Z(",PD,").Z(small_end).Z(",").Z(y).S(",PU;").End();
          return;
        }
        w_.Z("PA").Z(xa).Z(",").Z(y).Z(",PD,").Z(large_end).Z(",").Z(y).S(",PU;").End();
        if (!numbers) return;
        const std::string text = ui::NumText(q * major);
        const float len = static_cast<float>(text.size() + 1);
        float lx, ly;
        if (values_outside) {
          ly = y - ch / 2.0f;
          lx = pass == 1 ? x0 - len * cw : xR + 40.0f;
        } else {
          ly = pass == 1 ? y + 40.0f : y + 30.0f;
          lx = pass == 1 ? x0 + 40.0f : xR - len * cw;
        }
        // Numbers near the top are dropped to keep clear of the unit, which is written there.
        if (ly < top - 2.0f * ch - 40.0f) Label(lx, ly, text);
      };
      const float mm = sc.minor;
      if (mm > 0) {
        // A range reaching above 0 gets its tics from 0 up and, if needed, from 0 down; one wholly
        // at or below 0 needs just the downward loop.
        if (sc.to > 0) {
          for (float t = 0; t <= sc.to; t += mm) {
            if (t < sc.from) continue;
            value_tic(t, sc.major);
          }
          if (sc.from < 0) {
            for (float t = 0; t >= sc.from; t -= mm) value_tic(t, -sc.major);
          }
        } else {
          for (float t = 0; t >= sc.from; t -= mm) {
            if (t > sc.to) continue;
            value_tic(t, -sc.major);
          }
        }
      }
      if (numbers) {
        const float ux = pass == 1 ? x0 + 100.0f : xR - 4.0f * cw;
        Label(ux, top - ch - 40.0f, sc.unit);
      }
    }

    const float len = static_cast<float>(names.size());
    if (Is(ps_.ProfileNames, 'I')) {
      Label((xR - x0 - len * cw) / 2.0f + x0, top - 4.0f * ch, names);
    } else if (Is(ps_.ProfileNames, 'O')) {
      const float y = (top - bottom - len * cw) / 2.0f + bottom;
      // Left of the left axis' numbers, as wide as the number text of the
      // right axis' upper limit.
      const float x = (Is(ps_.LabelsPos, 'I') || Is(ps_.LabelsPos, 'H'))
                          ? x0 - 40.0f
                          : x0 - static_cast<float>(ui::NumText(right.to).size()) * cw;
      // The name runs upwards, centred on the panel height; the bare DI afterwards brings back
      // level writing for the labels that follow.
      w_.Z("DI 0,1;PA").Z(x).Z(",").Z(y).S(";LB").S(names).S(std::string_view(&kEtx, 1))
          .S(";DI;").End();
    }
  }

  // ---- title

  void Title() {
    const std::string& t = ps_.Title;
    const float n = static_cast<float>(t.size());
    // The centimetres available for each letter, capped at 0.27: 10 inches for 100 letters give
    // 0.254, while 50 letters would give 0.508 and get the cap. Run calls this with a title that
    // is not empty, so n is not 0.
    float h = ps_.PlotWidthIn * 2.54f / n;
    w_.Wait();
    if (h <= 0.27f) {
      w_.Z("SI").Z(h * 0.67f).Z(",").Z(h).S(";").End();
    } else {
      h = 0.27f;
      w_.S("SI;").End();
    }
    float y;
    if (Is(ps_.TitlePos, 'T')) {
      y = f_.ytop + h * 200.0f;
    } else {
      y = f_.yB - h * 2.0f;
      if (!(Is(ps_.LabelsPos, 'I') || Is(ps_.LabelsPos, 'H'))) y -= 40.0f + f_.ch;
    }
    if (y < 0 || y > 7650.0f - h * 400.0f) {
      // The host's message waits for a key, so everything drawn so far is sent first.
      w_.Flush();
      host_.NoRoomForTitle();
    } else {
      float x = (f_.xR - f_.x0 - n * h * 400.0f) / 2.0f + f_.x0;
      for (char c : t) {
        x = x + h * 400.0f;
        Label(x, y, std::string_view(&c, 1));
      }
    }
    w_.Wait();
    w_.Z("SI").Z(ps_.LabelWidth).Z(",").Z(ps_.LabelHeight).S(";").End();
  }

  const store::SurveyStore& s_;
  const PlotterSettings& ps_;
  int16_t gaps_;
  HpglHost& host_;
  HpglWriter w_;
  Frame f_;

  // The curve being drawn.
  int comp_ = 1;
  // Both ends belong to the line; these starting values make an empty range.
  int first_ = 0, last_ = -1;
  float from_ = 0, scale_ = 0, bottom_ = 0;
  float s_min_ = 0, s_max_ = 0, s0_ = 0;
};

}  // namespace

PlotEnd WriteHpglPlot(const store::SurveyStore& s, const PlotterSettings& ps, int16_t gaps,
                      HpglHost& host) {
  Plot plot(s, ps, gaps, host);
  try {
    plot.Run();
  } catch (const Stopped&) {
    // Nothing was lost by the unwinding, as the writer lives in plot, outside the try block.
    // Errors thrown by the host are not caught here.
    plot.Flush();
    return PlotEnd::kStopped;
  }
  return PlotEnd::kDone;
}

}  // namespace output
