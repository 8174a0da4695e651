// PrintPlot: the raster plot of the panels, band by band.
#include "output/printer_plot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "drawing/drawing_rules.h"
#include "output/printer_font.h"
#include "platform/parallel.h"
#include "ui/numtext.h"

namespace output {
namespace {

using drawing::Nearest;

// The loops over the columns of every curve, in lanes of eight floats or
// ints and 32 bytes: one AVX2 register where the processor has them, two
// SSE registers else (each loop is compiled for both and picked when the
// program starts).
#define KORVEL_COLUMN_LOOP __attribute__((target_clones("avx2", "default")))
using F8 = float __attribute__((vector_size(32)));
using I8 = int32_t __attribute__((vector_size(32)));
using U8 = uint32_t __attribute__((vector_size(32)));
using B8 = uint8_t __attribute__((vector_size(8)));
using B32 = uint8_t __attribute__((vector_size(32)));


constexpr char kEsc = 27;
constexpr char kCondensed = 15;
constexpr char kCondensedOff = 18;
// Panels whose curves are worked out ahead of the one printed, at most.
constexpr size_t kPanelsAhead = 8;
// A tic walk with more steps than this would print a solid bar; it is left
// out, as is one with a step of 0 (the screen plot does the same).
constexpr double kMaxTics = 10000;

// Calls visit(v) for v = 0, step, 2 step, ... up to `to` (those from `from`
// on), then, when `from` is negative, for v = 0, -step, ... down to `from`
// (those up to `to`).  0 is met twice when the walk goes both ways.
template <typename Visit>
void WalkFromZero(float step, float from, float to, Visit visit) {
  step = std::fabs(step);
  if (!(step > 0.0f) || !std::isfinite(step)) return;
  auto walk = [&](float sign, float end, float keep_from, float keep_to) {
    const double last = std::floor(std::fabs(static_cast<double>(end)) / step);
    double first = 0;
    const double skip = sign * static_cast<double>(keep_from) / step;  // steps before the range
    if (sign > 0 && skip > 1) first = std::floor(skip) - 1;
    if (sign < 0) {
      const double near = -static_cast<double>(keep_to) / step;
      if (near > 1) first = std::floor(near) - 1;
    }
    if (!std::isfinite(last) || last - first > kMaxTics) return;
    for (double i = first; i <= last + 1; ++i) {
      const float v = sign * static_cast<float>(i) * step;
      if (sign > 0 ? v > end : v < end) break;
      if (v >= keep_from && v <= keep_to) visit(v);
    }
  };
  walk(1.0f, to, from, to);
  if (from < 0.0f) walk(-1.0f, from, from, to);
}

// out = the bytes with each 13 made 15.
KORVEL_COLUMN_LOOP void CopyPatched(const uint8_t* bytes, int n, char* out) {
  const B32 thirteen = B32{} + 13;
  int i = 0;
  for (; i + 31 < n; i += 32) {
    B32 v;
    std::memcpy(&v, bytes + i, sizeof v);
    v ^= reinterpret_cast<B32>(v == thirteen) & 2;  // 13 ^ 2 = 15
    std::memcpy(out + i, &v, sizeof v);
  }
  for (; i < n; ++i) out[i] = static_cast<char>(bytes[i] == 13 ? 15 : bytes[i]);
}

// ESC "L" with the count bytes, the columns 1 to K, CR LF, from p on; gives
// the end.  A column byte of 13 goes out as 15 (a lone 13 would be taken
// for a carriage return by some printer interfaces); the count bytes go out
// as they are, else the printer would wait for columns that are never sent.
char* PutBandBytes(const BandRaster& band, int sent, char* p) {
  const int k = std::clamp(sent, 0, kRasterColumns - 1);
  *p++ = kEsc;
  *p++ = 'L';
  *p++ = static_cast<char>(k % 256);
  *p++ = static_cast<char>(k / 256);
  CopyPatched(band.bytes() + 1, k, p);
  p += k;
  *p++ = '\r';
  *p++ = '\n';
  return p;
}

// The bytes of the printing as they are sent.  They reach the sink some
// tens of kilobytes at a time (a few dozen bands), so that a printer port
// is not called for every band; the held bytes never grow beyond that.
class Printer {
 public:
  Printer(PrinterSink& sink, char family)
      : sink_(sink), ibm_(family == 'I'), held_(new char[kRoom]) {}
  void Send(std::string_view bytes) {
    if (used_ + bytes.size() > kRoom) {
      Flush();
      if (bytes.size() > kRoom) {
        sink_.Send(bytes);
        return;
      }
    }
    std::memcpy(held_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    if (used_ >= kHandOver) Flush();
  }
  void Byte(char c) { Send(std::string_view(&c, 1)); }
  // The bytes of a band go straight into the held ones.
  void Band(const BandRaster& band, int sent) {
    if (used_ + kBandRoom > kRoom) Flush();
    used_ = static_cast<size_t>(PutBandBytes(band, sent, held_.get() + used_) - held_.get());
    if (used_ >= kHandOver) Flush();
  }
  void Flush() {
    if (used_ == 0) return;
    const size_t n = used_;
    used_ = 0;
    sink_.Send(std::string_view(held_.get(), n));
  }
  // ESC "A" n: line spacing n/72 inch; the IBM family makes it effective
  // with ESC "2".
  void LineSpacing(int n) {
    const char seq[5] = {kEsc, 'A', static_cast<char>(n), kEsc, '2'};
    Send(std::string_view(seq, ibm_ ? 5 : 3));
  }
  void Feed(int dots) {
    const int whole = dots / 72;
    const int rest = dots - 72 * whole;
    for (int i = 0; i < whole; ++i) {
      LineSpacing(72);
      Byte('\n');
    }
    if (rest > 1) {
      LineSpacing(rest);
      Byte('\n');
    }
    LineSpacing(8);
  }

 private:
  static constexpr size_t kHandOver = 64 * 1024;
  static constexpr size_t kBandRoom = kRasterColumns + 6;
  static constexpr size_t kRoom = kHandOver + kBandRoom;
  PrinterSink& sink_;
  bool ibm_;
  std::unique_ptr<char[]> held_;
  size_t used_ = 0;
};

void PrintTitle(Printer& out, const PrinterPlotSettings& set) {
  if (set.title.empty()) return;
  const std::string title = set.title.substr(0, 130);
  const int n = static_cast<int>(title.size());
  const int width = n > 70 ? 132 : 80;
  const bool condensed = width == 132 || set.title_size == 'C';
  const float cpi = condensed ? 17.1f : 10.0f;
  out.Byte(condensed ? kCondensed : kCondensedOff);
  int blanks = 0;
  switch (set.title_centring) {
    case 'A':
      blanks = std::max(
          1, Nearest(((set.plot_width - static_cast<float>(n) / cpi) / 2.0f + set.left_margin) * cpi));
      break;
    case 'L':
      blanks = 1;
      break;
    case 'R':
      blanks = width - n - 1;
      break;
    default:
      blanks = Nearest(static_cast<float>(width - n) / 2.0f);
      break;
  }
  if (set.title_position == 'B') out.Byte('\n');
  out.Send(std::string(static_cast<size_t>(std::max(blanks, 0)), ' ') + title + "\r\n");
  if (set.title_position == 'T') out.Byte('\n');
  out.Byte(kCondensedOff);
}

// The names of a panel's curves in condensed print above its first band.
// An empty names text prints nothing; names wider than the room left of the
// plot start at the left edge.
void PrintNames(Printer& out, const PrinterPlotSettings& set, const std::string& names_text) {
  if (names_text.size() <= 2) return;
  const std::string names = names_text.substr(0, names_text.size() - 2);
  const float n = static_cast<float>(names.size());
  const int blanks = Nearest(((set.plot_width - n / 17.1f) / 2.0f + set.left_margin) * 17.1f);
  std::string line(1, kCondensed);
  line.append(static_cast<size_t>(std::max(blanks, 0)), ' ');
  line += names;
  line += '\r';
  line += kCondensedOff;
  out.Send(line);
}

// A printed panel: its curves (at most four), the names line and the
// comment columns.  The curves' dots are worked out once a panel, on the
// worker threads, a few panels ahead of the printing.
struct PanelWork {
  struct Curve {
    int line = 0;
    bool inphase = false;
    CurveDots dots;
  };
  int panel = 0;
  int count = 0;
  std::array<Curve, 4> curves;
  std::string names;
  CommentColumns comments;
};

// Everything one printing computes once.
struct Page {
  Page(const store::SurveyStore& store, const PrinterPlotSettings& settings)
      : s(store), set(settings), g(ComputePrinterGeometry(store, settings)),
        comp(store.PlotComponentSel) {}
  const store::SurveyStore& s;
  const PrinterPlotSettings& set;
  PrinterGeometry g;
  char comp;
  int rows_to_print = 0;
  std::vector<RasterLabel> length_labels;
  std::vector<RasterLabel> cond_labels;
  std::vector<RasterLabel> inph_labels;
  std::vector<int> station_minor, station_major;
  std::vector<int> cond_minor, cond_major, inph_minor, inph_major;  // rows
  std::vector<RasterLabel> texts;  // the labels and unit texts where they are drawn
};

// Every text of a panel at its start column and top row: the labels of the
// length axis and of the value axes, the unit texts.
std::vector<RasterLabel> PanelTexts(const Page& pg) {
  const PrinterGeometry& g = pg.g;
  std::vector<RasterLabel> texts = pg.length_labels;
  const char pos = pg.set.labels_position;
  const bool values_out = pos == 'O' || pos == 'V';
  auto add = [&](const std::string& text, int column, int row) {
    texts.push_back(RasterLabel{text, column, row});
  };
  for (const RasterLabel& l : pg.comp == 'I' ? pg.inph_labels : pg.cond_labels) {
    const int len = static_cast<int>(l.text.size());
    add(l.text, values_out ? g.x0 - 6 * len - 2 : g.x0 + 5, l.row);
  }
  if (pg.comp == 'B') {
    for (const RasterLabel& l : pg.inph_labels) {
      const int len = static_cast<int>(l.text.size());
      add(l.text, values_out ? g.x1 + 5 : g.x1 - 6 * len - 2, l.row);
    }
  }
  add(pg.comp != 'I' ? "mS/m" : "ppt", g.x0 + 5, 1);
  if (pg.comp == 'B') add("ppt", g.x1 - 6 * 3 - 4, 1);
  if (pg.set.axis_unit != "None") {
    const int len = static_cast<int>(pg.set.axis_unit.size());
    add(pg.set.axis_unit, g.x1 - 6 * len - 4, g.axis_row - 9);
  }
  return texts;
}

std::vector<int> StationTicColumns(const store::SurveyStore& s, const PrinterGeometry& g,
                                   float step) {
  std::vector<int> cols;
  WalkFromZero(step, s.PlotStationFrom, s.PlotStationTo,
               [&](float v) { cols.push_back(g.Column(v)); });
  return cols;
}

std::vector<int> ValueTicRows(float step, float from, float to, float scale) {
  std::vector<int> rows;
  WalkFromZero(step, from, to, [&](float v) { rows.push_back(PrinterGeometry::Row(to, v, scale)); });
  return rows;
}

void DrawBand(const Page& pg, BandRaster& band, PanelWork& work) {
  const CommentColumns& comments = work.comments;
  const PrinterGeometry& g = pg.g;
  const store::SurveyStore& s = pg.s;
  const int a = g.axis_row;
  const int b = g.bottom_row;
  const int inner_from = std::max(g.x0 + 1, 0);
  const int inner_to = std::min(g.x1 - 1, kRasterColumns - 1);
  // 1. Curves: one dot per column and curve.
  CurveDots* curves[4];
  for (int i = 0; i < work.count; ++i) curves[i] = &work.curves[static_cast<size_t>(i)].dots;
  CurveDots::Draw(band, curves, work.count);
  // 2. Comment marks: a small downward arrow ending 5 rows above the axis.
  if (pg.set.comment_marks) {
    for (int i = 1; i <= comments.count; ++i) {
      const int c = comments.column[static_cast<size_t>(i)];
      if (c < g.x0 + 1 || c > g.x1 - 1) continue;
      band.SetRows(c, a - 10, a - 5);
      band.SetDot(c - 1, a - 6);
      band.SetDot(c + 1, a - 6);
      band.SetDot(c - 2, a - 7);
      band.SetDot(c + 2, a - 7);
    }
  }
  // 3. Frame.
  const bool box = pg.set.panel_box || s.GridLines == 'V' || s.GridLines == 'B';
  auto across = [&](int row) { band.SetRun(inner_from, inner_to, row); };
  if (box) {
    across(1);
    across(b);
  }
  across(a);
  if (band.first_row() + 7 <= b) {
    band.SetColumn(g.x0, 255);
    band.SetColumn(g.x1, 255);
  } else {
    band.SetRows(g.x0, band.first_row(), b);
    band.SetColumn(g.x1, band.Byte(g.x0));
  }
  // 4. Length-axis tics (vertical grid lines at the major ones).
  const bool vgrid = s.GridLines == 'V' || s.GridLines == 'B';
  if (band.HasRow(a - 2) || band.HasRow(a - 1))
    for (int c : pg.station_minor) band.SetRows(c, a - 2, a - 1);
  for (int c : pg.station_major) {
    if (vgrid) {
      band.SetRows(c, 1, b);
    } else {
      band.SetRows(c, a - 3, a - 1);
    }
  }
  // 5. Value-axis tics.
  const bool hgrid = s.GridLines == 'H' || s.GridLines == 'B';
  auto tics = [&](const std::vector<int>& minor, const std::vector<int>& major, bool left) {
    for (int r : minor) {
      if (!band.HasRow(r)) continue;
      if (left) {
        band.SetDot(g.x0 + 1, r);
        band.SetDot(g.x0 + 2, r);
      } else {
        band.SetDot(g.x1 - 2, r);
        band.SetDot(g.x1 - 1, r);
      }
    }
    for (int r : major) {
      if (!band.HasRow(r)) continue;
      if (left) {
        band.SetRun(g.x0 + 1, hgrid ? g.x1 - 1 : g.x0 + 4, r);
      } else {
        for (int c = g.x1 - 4; c <= g.x1 - 1; ++c) band.SetDot(c, r);
      }
    }
  };
  if (pg.comp == 'Q') {
    tics(pg.cond_minor, pg.cond_major, true);
    tics(pg.cond_minor, pg.cond_major, false);
  } else if (pg.comp == 'I') {
    tics(pg.inph_minor, pg.inph_major, true);
    tics(pg.inph_minor, pg.inph_major, false);
  } else {
    tics(pg.cond_minor, pg.cond_major, true);
    tics(pg.inph_minor, pg.inph_major, false);
  }
  // 6, 7. Labels and unit texts.
  const int first = band.first_row();
  for (const RasterLabel& t : pg.texts) {
    if (t.row > first + 7 || t.row + kGlyphRows <= first) continue;
    DrawRasterText(band, t.text, t.column, t.row);
  }
}

}  // namespace

// ---- geometry

int PrinterGeometry::Column(float station) const {
  return Nearest((station - station_from) * dots_per_station) + x0;
}

int PrinterGeometry::Row(float range_top, float value, float scale) {
  return Nearest((range_top - value) * scale * 72.0f) + 1;
}

PrinterGeometry ComputePrinterGeometry(const store::SurveyStore& s, const PrinterPlotSettings& set) {
  PrinterGeometry g;
  g.line_dots = 120 * set.paper_width;
  g.plot_dots = Nearest(120.0f * set.plot_width);
  g.x0 = Nearest(120.0f * set.left_margin) + 1;
  g.x1 = std::min(g.x0 + g.plot_dots, g.line_dots);
  g.sent = std::min(g.x1 + 38, g.line_dots);
  g.label_left = std::max(g.x0 - 38, 1);
  g.station_from = s.PlotStationFrom;
  g.dots_per_station = 120.0f * set.plot_width / (s.PlotStationTo - s.PlotStationFrom);
  g.cond_scale = set.panel_height / (s.PlotCondTo - s.PlotCondFrom);
  g.inph_scale = set.panel_height / (s.PlotInphTo - s.PlotInphFrom);
  g.bottom_row = Nearest(set.panel_height * 72.0f) + 1;
  g.axis_row = s.PlotComponentSel == 'I' ? PrinterGeometry::Row(s.PlotInphTo, set.axis_level, g.inph_scale)
                                          : PrinterGeometry::Row(s.PlotCondTo, set.axis_level, g.cond_scale);
  g.gap_dots = Nearest(set.gap * 72.0f);
  return g;
}

// ---- band raster

namespace {

// bytes[c] |= bit for c from..to.
KORVEL_COLUMN_LOOP void OrRun(uint8_t* bytes, int from, int to, uint8_t bit) {
  const B32 bits = B32{} + bit;
  int c = from;
  for (; c + 31 <= to; c += 32) {
    B32 o;
    std::memcpy(&o, bytes + c, sizeof o);
    o |= bits;
    std::memcpy(bytes + c, &o, sizeof o);
  }
  for (; c <= to; ++c) bytes[c] |= bit;
}

}  // namespace

void BandRaster::Clear(int first_row) {
  first_ = first_row;
  bytes_.fill(0);
}

// The byte of a column is the sum of the weights of its dots; since a dot
// is added only once, its bits are the dot flags.
void BandRaster::SetDot(int column, int row) {
  if (column < 0 || column >= kRasterColumns || !HasRow(row)) return;
  bytes_[static_cast<size_t>(column)] |= static_cast<uint8_t>(1u << (7 - (row - first_)));
}

void BandRaster::SetRun(int from, int to, int row) {
  if (!HasRow(row)) return;
  from = std::max(from, 0);
  to = std::min(to, kRasterColumns - 1);
  OrRun(bytes_.data(), from, to, static_cast<uint8_t>(1u << (7 - (row - first_))));
}

void BandRaster::SetRows(int column, int from_row, int to_row) {
  const int lo = std::max(from_row, first_) - first_;
  const int hi = std::min(to_row, first_ + 7) - first_;
  if (lo > hi) return;
  OrColumn(column, static_cast<uint8_t>((0xFFu >> lo) & (0xFFu << (7 - hi))));
}

void BandRaster::OrColumn(int column, uint8_t bits) {
  if (column < 0 || column >= kRasterColumns) return;
  bytes_[static_cast<size_t>(column)] |= bits;
}

void BandRaster::SetColumn(int column, uint8_t byte) {
  if (column < 0 || column >= kRasterColumns) return;
  bytes_[static_cast<size_t>(column)] = byte;
}

uint8_t BandRaster::Byte(int column) const {
  if (column < 0 || column >= kRasterColumns) return 0;
  return bytes_[static_cast<size_t>(column)];
}

void AppendBandBytes(const BandRaster& band, int sent, std::string& out) {
  const size_t at = out.size();
  out.resize(at + static_cast<size_t>(std::clamp(sent, 0, kRasterColumns - 1)) + 6);
  PutBandBytes(band, sent, out.data() + at);
}

// ---- curves

namespace {

// at[j d] = range_top - (prev + j x rise / steps) for j from j_from to j_to.
KORVEL_COLUMN_LOOP void Join(float* at, int d, int j_from, int j_to, float range_top, float prev,
                             float rise, float steps) {
  constexpr I8 lanes = {0, 1, 2, 3, 4, 5, 6, 7};
  int j = j_from;
  if (d > 0) {
    for (; j + 7 <= j_to; j += 8) {
      const F8 jf = __builtin_convertvector(j + lanes, F8);
      const F8 v = range_top - (prev + jf * rise / steps);
      std::memcpy(at + j, &v, sizeof v);
    }
  } else {
    // Lane i holds j + 7 - i, at at - (j + 7) + i.
    for (; j + 7 <= j_to; j += 8) {
      const F8 jf = __builtin_convertvector((j + 7) - lanes, F8);
      const F8 v = range_top - (prev + jf * rise / steps);
      std::memcpy(at - (j + 7), &v, sizeof v);
    }
  }
  for (; j <= j_to; ++j) at[j * d] = range_top - (prev + static_cast<float>(j) * rise / steps);
}

// No sample in columns from..to.
KORVEL_COLUMN_LOOP void ClearSamples(float* samples, int from, int to) {
  const F8 none = F8{} + kNoSample;
  int c = from;
  for (; c + 7 <= to; c += 8) std::memcpy(samples + c, &none, sizeof none);
  for (; c <= to; ++c) samples[c] = kNoSample;
}

}  // namespace

void SampleCurve(const store::SurveyStore& s, int line, bool inphase, float range_top,
                 const PrinterGeometry& g, CurveSamples& samples, CommentColumns& comments) {
  const store::ProfileLine& l = s.Line[static_cast<size_t>(line)];
  const int first = l.LinePointRange[1];
  const int last = l.LinePointRange[2];
  ClearSamples(samples.data(), std::max(g.x0, 0), std::min(g.x1, kRasterColumns - 1));
  if (first < 1 || last < first || last > store::kMaxPoints) return;
  float low = std::min(s.Point[static_cast<size_t>(first)].Station,
                       s.Point[static_cast<size_t>(last)].Station);
  float high = std::max(s.Point[static_cast<size_t>(first)].Station,
                        s.Point[static_cast<size_t>(last)].Station);
  low = std::max(low, s.PlotStationFrom);
  high = std::min(high, s.PlotStationTo);

  int found = 0;
  auto note_comment = [&](int column) {
    if (found < store::kMaxComments) comments.column[static_cast<size_t>(++found)] = column;
  };
  auto put = [&](int column, float value) {
    if (column >= 0 && column < kRasterColumns) samples[static_cast<size_t>(column)] = value;
  };
  auto value_of = [&](int p) {
    const store::SurveyPoint& pt = s.Point[static_cast<size_t>(p)];
    return inphase ? pt.Inph : pt.Cond;
  };
  auto outside = [&](int p) {
    const float st = s.Point[static_cast<size_t>(p)].Station;
    return st < low || st > high;
  };
  auto is_comment = [&](int p) {
    return s.Point[static_cast<size_t>(p)].PointFlag == store::kCommentMarkerFlag;
  };
  auto column_outside = [&](int c) { return c < g.x0 - 1 || c > g.x1 + 1; };

  enum class Step { kSearch, kStart, kRun };
  Step step = Step::kSearch;
  int current = 0;   // column of the run's last sample
  float prev = 0.0f; // value of the nearest earlier point that is not a comment
  int p = first;
  while (p <= last) {
    const store::SurveyPoint& pt = s.Point[static_cast<size_t>(p)];
    const int column = g.Column(pt.Station);
    switch (step) {
      case Step::kSearch:
        if (!is_comment(p) && !outside(p)) {
          step = Step::kStart;
          continue;  // the same point starts the run
        }
        ++p;
        break;
      case Step::kStart:
        if (outside(p)) {
          step = Step::kSearch;
        } else if (is_comment(p)) {
          note_comment(column);
        } else if (column_outside(column)) {
          step = Step::kSearch;
        } else if (value_of(p) > store::kSkippedAbove) {
          // stays in this step
        } else {
          put(column, range_top - value_of(p));
          current = column;
          prev = value_of(p);
          step = Step::kRun;
        }
        ++p;
        break;
      case Step::kRun: {
        if (pt.PointFlag == store::kFlagSegment) {
          step = Step::kStart;
          continue;  // this point starts the new run
        }
        if (outside(p)) {
          step = Step::kSearch;
        } else if (is_comment(p)) {
          note_comment(current);
        } else if (column_outside(column)) {
          step = Step::kSearch;
        } else if (value_of(p) > store::kSkippedAbove) {
          // A skipped reading ends the run even when it lies within a
          // column of the last sample: joining the next point from it would
          // draw the curve towards the value 8000.
          step = Step::kStart;
        } else if (std::abs(column - current) < 2) {
          prev = value_of(p);  // passed over; its value starts the next join
        } else {
          const float r = value_of(p);
          const int n = std::abs(column - current);
          const int d = column > current ? 1 : -1;
          // j = 1 to n, those whose columns lie in the raster.
          const int j_from = std::max(1, d > 0 ? -current : current - (kRasterColumns - 1));
          const int j_to = std::min(n, d > 0 ? kRasterColumns - 1 - current : current);
          const float rise = r - prev;
          const float steps = static_cast<float>(n);
          float* const at = samples.data() + current;
          Join(at, d, j_from, j_to, range_top, prev, rise, steps);
          current = column;
          prev = r;
        }
        ++p;
        break;
      }
    }
  }
  comments.count = std::max(comments.count, found);
}

// ---- curve dots

namespace {

// The row of a sample, as drawing::Nearest(sample x scale x 72) + 1 gives it
// (halves to the even one, within the 16-bit range, not a number the
// lowest), or no_row for no sample.  Below 2^22 adding and taking away
// 1.5 x 2^23 rounds a float to the nearest integer, halves to even.
constexpr float kRoundFloat = 12582912.0f;

KORVEL_COLUMN_LOOP void RowsOfSamples(const float* samples, int from, int to, float scale,
                                      int32_t no_row, int32_t* rows) {
  int c = from;
  for (; c + 7 <= to; c += 8) {
    F8 sample;
    std::memcpy(&sample, samples + c, sizeof sample);
    F8 x = sample * scale * 72.0f;
    x = x > -32768.0f ? x : -32768.0f;  // not a number too
    x = x < 32767.0f ? x : 32767.0f;
    const F8 r = (x + kRoundFloat) - kRoundFloat;
    const I8 row = __builtin_convertvector(r, I8) + 1;
    const I8 out = sample != kNoSample ? row : no_row;
    std::memcpy(rows + c, &out, sizeof out);
  }
  for (; c <= to; ++c) {
    float x = samples[c] * scale * 72.0f;
    x = x > -32768.0f ? x : -32768.0f;
    x = x < 32767.0f ? x : 32767.0f;
    const float r = (x + kRoundFloat) - kRoundFloat;
    rows[c] = samples[c] != kNoSample ? static_cast<int32_t>(r) + 1 : no_row;
  }
}

// Each column's band from first_band on (`none` beyond the window or
// above the first band) and its bit; the lowest band and the highest one
// with a dot (-1 when none).
KORVEL_COLUMN_LOOP void BandsOfRows(const int32_t* rows, int from, int to, int32_t first_band,
                                    uint32_t none, uint8_t* band, uint8_t* bit, int* low,
                                    int* high) {
  int c = from;
  I8 lo = I8{} + static_cast<int32_t>(none), hi = I8{} - 1;
  for (; c + 7 <= to; c += 8) {
    I8 row;
    std::memcpy(&row, rows + c, sizeof row);
    const I8 r = row - 1;  // rows above 1 (r below 0) lie before the first band
    const U8 b = reinterpret_cast<U8>((r >> 3) - first_band);
    const U8 in = b < none;
    const U8 bd = in ? b : none;
    const U8 bt = 0x80u >> reinterpret_cast<U8>(r & 7);
    lo = lo < reinterpret_cast<I8>(bd) ? lo : reinterpret_cast<I8>(bd);
    const I8 seen = in ? reinterpret_cast<I8>(b) : -1;
    hi = hi > seen ? hi : seen;
    // The low byte of each lane.
    const B32 bd32 = reinterpret_cast<B32>(bd), bt32 = reinterpret_cast<B32>(bt);
    const B8 bd8 = __builtin_shufflevector(bd32, bd32, 0, 4, 8, 12, 16, 20, 24, 28);
    const B8 bt8 = __builtin_shufflevector(bt32, bt32, 0, 4, 8, 12, 16, 20, 24, 28);
    std::memcpy(band + c, &bd8, sizeof bd8);
    std::memcpy(bit + c, &bt8, sizeof bt8);
  }
  int l = static_cast<int>(none), h = -1;
  for (int i = 0; i < 8; ++i) {
    l = std::min(l, lo[i]);
    h = std::max(h, hi[i]);
  }
  for (; c <= to; ++c) {
    const int32_t r = rows[c] - 1;
    const uint32_t b = static_cast<uint32_t>((r >> 3) - first_band);
    band[c] = static_cast<uint8_t>(b < none ? b : none);
    bit[c] = static_cast<uint8_t>(0x80u >> (r & 7));
    l = std::min(l, static_cast<int>(band[c]));
    if (b < none) h = std::max(h, static_cast<int>(b));
  }
  *low = l;
  *high = h;
}

// out[c] |= bit[c] for the columns c from `from` to `to` whose band is b.
KORVEL_COLUMN_LOOP void OrBandDots(const uint8_t* band, const uint8_t* bit, int from, int to,
                                   uint8_t b, uint8_t* out) {
  const B32 want = B32{} + b;
  int c = from;
  for (; c + 31 <= to; c += 32) {
    B32 here, bits, o;
    std::memcpy(&here, band + c, sizeof here);
    std::memcpy(&bits, bit + c, sizeof bits);
    std::memcpy(&o, out + c, sizeof o);
    o |= reinterpret_cast<B32>(here == want) & bits;
    std::memcpy(out + c, &o, sizeof o);
  }
  for (; c <= to; ++c)
    if (band[c] == b) out[c] |= bit[c];
}

// The same for up to four curves in one pass.
KORVEL_COLUMN_LOOP void OrBandDotsOf(const uint8_t* const* band, const uint8_t* const* bit, int n,
                                     int from, int to, uint8_t b, uint8_t* out) {
  const B32 want = B32{} + b;
  int c = from;
  for (; c + 31 <= to; c += 32) {
    B32 o;
    std::memcpy(&o, out + c, sizeof o);
    for (int k = 0; k < n; ++k) {
      B32 here, bits;
      std::memcpy(&here, band[k] + c, sizeof here);
      std::memcpy(&bits, bit[k] + c, sizeof bits);
      o |= reinterpret_cast<B32>(here == want) & bits;
    }
    std::memcpy(out + c, &o, sizeof o);
  }
  for (; c <= to; ++c)
    for (int k = 0; k < n; ++k)
      if (band[k][c] == b) out[c] |= bit[k][c];
}

}  // namespace

void CurveDots::Set(const CurveSamples& samples, float scale, const PrinterGeometry& g) {
  from_ = std::max(g.x0 + 1, 0);
  to_ = std::min(g.x1 - 1, kRasterColumns - 1);
  RowsOfSamples(samples.data(), from_, to_, scale, kNoRow, row_.data());
  Index(0);
}

// Each column's band within the window and its bit; the bands and columns
// that have dots; for a curve over many bands, its columns sorted by band.
void CurveDots::Index(int window) {
  window_ = window;
  const uint8_t* band = band_.data();
  int low = kWindowBands, high = -1;
  BandsOfRows(row_.data(), from_, to_, window * kWindowBands, kWindowBands, band_.data(),
              bit_.data(), &low, &high);
  int first = from_, last = to_;
  if (high >= 0) {
    while (band[first] == kWindowBands) ++first;
    while (band[last] == kWindowBands) --last;
  }
  low_ = low;
  high_ = high;
  first_ = first;
  last_ = last;
  by_band_ = high - low + 1 > kFewBands;
  if (!by_band_) return;
  // A counting sort of the columns by band.
  std::array<int16_t, kWindowBands + 1> count{};
  for (int c = first; c <= last; ++c) ++count[band[c]];
  int16_t at = 0;
  for (int b = 0; b < kWindowBands; ++b) {
    start_[static_cast<size_t>(b)] = at;
    at = static_cast<int16_t>(at + count[static_cast<size_t>(b)]);
  }
  start_[kWindowBands] = at;
  std::array<int16_t, kWindowBands + 1> next;
  std::copy(start_.begin(), start_.end(), next.begin());
  for (int c = first; c <= last; ++c) {
    const uint8_t b = band[c];
    sorted_[static_cast<size_t>(next[b]++)] =
        static_cast<uint32_t>(c) | static_cast<uint32_t>(bit_[static_cast<size_t>(c)]) << 16;
  }
}

void CurveDots::Draw(BandRaster& band) {
  const int first_row = band.first_row();
  if (first_row < 1 || (first_row - 1) % 8 != 0) {
    // A band off the printing's grid of bands: every column looked at.
    for (int c = from_; c <= to_; ++c) band.SetDot(c, row_[static_cast<size_t>(c)]);
    return;
  }
  const int index = (first_row - 1) / 8;
  const int window = index / kWindowBands;
  if (window != window_) Index(window);
  const int b = index - window * kWindowBands;
  if (b < low_ || b > high_) return;
  uint8_t* out = band.bytes();
  if (by_band_) {
    const int end = start_[static_cast<size_t>(b) + 1];
    for (int i = start_[static_cast<size_t>(b)]; i < end; ++i) {
      const uint32_t e = sorted_[static_cast<size_t>(i)];
      out[e & 0xFFFF] |= static_cast<uint8_t>(e >> 16);
    }
    return;
  }
  OrBandDots(band_.data(), bit_.data(), first_, last_, static_cast<uint8_t>(b), out);
}

void CurveDots::Draw(BandRaster& band, CurveDots* const* curves, int count) {
  const int first_row = band.first_row();
  if (first_row < 1 || (first_row - 1) % 8 != 0 || count > 4) {
    for (int k = 0; k < count; ++k) curves[k]->Draw(band);
    return;
  }
  const int index = (first_row - 1) / 8;
  const int window = index / kWindowBands;
  const int b = index - window * kWindowBands;
  const uint8_t* bands[4];
  const uint8_t* bits[4];
  int n = 0, from = kRasterColumns, to = -1;
  for (int k = 0; k < count; ++k) {
    CurveDots& d = *curves[k];
    if (window != d.window_) d.Index(window);
    if (b < d.low_ || b > d.high_) continue;
    if (d.by_band_) {
      d.Draw(band);
      continue;
    }
    bands[n] = d.band_.data();
    bits[n] = d.bit_.data();
    ++n;
    from = std::min(from, d.first_);
    to = std::max(to, d.last_);
  }
  if (n > 0) OrBandDotsOf(bands, bits, n, from, to, static_cast<uint8_t>(b), band.bytes());
}

// ---- labels

std::string LabelText(float value) {
  std::string text = ui::NumText(value);
  if (!text.empty() && text[0] == ' ') text.erase(0, 1);
  return text.substr(0, 6);
}

std::vector<RasterLabel> PlaceLengthLabels(const store::SurveyStore& s, const PrinterGeometry& g,
                                           char labels_position, int& rows_to_print) {
  std::vector<RasterLabel> labels;
  const int row = labels_position == 'O' || labels_position == 'H' ? g.axis_row + 2 : g.axis_row - 10;
  WalkFromZero(s.StationTicMajor, s.PlotStationFrom, s.PlotStationTo, [&](float v) {
    if (labels.size() >= 25) return;
    RasterLabel l;
    l.text = LabelText(v);
    const int len = static_cast<int>(l.text.size());
    const int column = g.Column(v);
    l.column = labels_position == 'O' ? column - 3 * len : column;
    l.row = row;
    if (l.column < g.label_left || l.column + 6 * len > g.sent) return;
    if (g.axis_row < g.bottom_row) {
      if (l.column < g.x0 + 1) l.column = g.x0 + 5;
      if (l.column + 6 * len > g.x1 - 1) l.column = g.x1 - 1 - 6 * len - 4;
    }
    if (!labels.empty() && l.text == labels.front().text) return;
    labels.push_back(l);
  });
  rows_to_print = std::max(rows_to_print, row + 6);
  return labels;
}

std::vector<RasterLabel> PlaceValueLabels(float major, float range_top, float range_bottom,
                                          float scale, char labels_position, int axis_row,
                                          int bottom_row, int& rows_to_print) {
  std::vector<RasterLabel> labels;
  const bool inside = labels_position == 'I' || labels_position == 'H';
  WalkFromZero(major, range_bottom, range_top, [&](float v) {
    if (labels.size() >= 25) return;
    RasterLabel l;
    l.text = LabelText(v);
    l.row = PrinterGeometry::Row(range_top, v, scale) - 3;
    if (!labels.empty() && l.text == labels.front().text) return;
    if (l.row < 1) {
      l.row = 1;
      if (labels.empty() || labels.back().row < 7) return;
    }
    if (l.row + 5 > bottom_row) {
      l.row = bottom_row - 6;
      if (!labels.empty() && !(labels.back().row + 6 < l.row)) return;
    }
    if (inside) {
      if (axis_row - 6 < l.row && l.row <= axis_row + 6) {
        if (labels_position == 'I') return;
        l.row = axis_row - 8;
      }
      if (l.row <= 8) return;
    }
    labels.push_back(l);
  });
  if (!labels.empty()) {
    int lowest = labels.front().row;
    for (const RasterLabel& l : labels) lowest = std::max(lowest, l.row);
    rows_to_print = std::max(rows_to_print, lowest + 6);
  }
  return labels;
}

namespace {

// The five columns of each character's glyph, bit 6 - r for its row r.
using GlyphColumns = std::array<uint8_t, 5>;
const std::array<GlyphColumns, 256>& GlyphColumnTable() {
  static const std::array<GlyphColumns, 256> table = [] {
    std::array<GlyphColumns, 256> t{};
    for (int ch = 0; ch < 256; ++ch) {
      const std::array<uint8_t, kGlyphRows> glyph = PrinterGlyph(static_cast<char>(ch));
      for (int r = 0; r < kGlyphRows; ++r)
        for (int c = 0; c < 5; ++c)
          if (glyph[static_cast<size_t>(r)] & (0x10 >> c))
            t[static_cast<size_t>(ch)][static_cast<size_t>(c)] |= static_cast<uint8_t>(1u << (6 - r));
    }
    return t;
  }();
  return table;
}

}  // namespace

void DrawRasterText(BandRaster& band, std::string_view text, int start_column, int top_row) {
  if (top_row > band.first_row() + 7 || top_row + kGlyphRows <= band.first_row()) return;
  // Row r of a glyph lands on row o + r of the band, its bit 7 - o - r: a
  // column's bits moved by 1 - o, the rows outside the band dropped.
  const int o = top_row - band.first_row();
  const std::array<GlyphColumns, 256>& table = GlyphColumnTable();
  for (size_t i = 0; i < text.size(); ++i) {
    const GlyphColumns& columns = table[static_cast<uint8_t>(text[i])];
    const int cell = start_column + kGlyphCols * static_cast<int>(i);
    for (int c = 0; c < 5; ++c) {
      const uint32_t bits = columns[static_cast<size_t>(c)];
      const uint32_t byte = o <= 1 ? (bits << (1 - o)) & 0xFFu : bits >> (o - 1);
      if (byte != 0) band.OrColumn(cell + c, static_cast<uint8_t>(byte));
    }
  }
}

// ---- the printing

void PrintPlot(const store::SurveyStore& s, const PrinterPlotSettings& set, PrinterSink& sink) {
  Page pg(s, set);
  const PrinterGeometry& g = pg.g;
  Printer out(sink, set.family);

  const char setup[2] = {kEsc, 'O'};
  out.Send(std::string_view(setup, 2));
  out.LineSpacing(8);
  const int top = Nearest(set.top_margin * 72.0f);
  if (top > 1) out.Feed(top);
  if (set.title_position == 'T') PrintTitle(out, set);

  pg.rows_to_print = g.bottom_row;
  if (pg.comp == 'I') pg.rows_to_print = std::max(pg.rows_to_print, g.axis_row);
  pg.length_labels = PlaceLengthLabels(s, g, set.labels_position, pg.rows_to_print);
  if (pg.comp != 'I')
    pg.cond_labels = PlaceValueLabels(s.CondTicMajor, s.PlotCondTo, s.PlotCondFrom, g.cond_scale,
                                      set.labels_position, g.axis_row, g.bottom_row, pg.rows_to_print);
  if (pg.comp != 'Q')
    pg.inph_labels = PlaceValueLabels(s.InphTicMajor, s.PlotInphTo, s.PlotInphFrom, g.inph_scale,
                                      set.labels_position, g.axis_row, g.bottom_row, pg.rows_to_print);
  pg.texts = PanelTexts(pg);
  pg.station_minor = StationTicColumns(s, g, s.StationTicMinor);
  pg.station_major = StationTicColumns(s, g, s.StationTicMajor);
  pg.cond_minor = ValueTicRows(s.CondTicMinor, s.PlotCondFrom, s.PlotCondTo, g.cond_scale);
  pg.cond_major = ValueTicRows(s.CondTicMajor, s.PlotCondFrom, s.PlotCondTo, g.cond_scale);
  pg.inph_minor = ValueTicRows(s.InphTicMinor, s.PlotInphFrom, s.PlotInphTo, g.inph_scale);
  pg.inph_major = ValueTicRows(s.InphTicMajor, s.PlotInphFrom, s.PlotInphTo, g.inph_scale);

  // The member lines of each panel, in store order.
  std::vector<drawing::PanelLine> members;
  drawing::ForEachPanelLine(s, [&](const drawing::PanelLine& pl) { members.push_back(pl); });

  // The panels go through places worked on ahead of the printing, which
  // prints them in order on this thread; the places held do not grow with
  // the number of panels or the length of the paper.
  const size_t places = std::min<size_t>(platform::WorkerCount(), kPanelsAhead) + 1;
  const std::unique_ptr<PanelWork[]> work(new PanelWork[places]);
  size_t next = 0;  // of members
  auto fill = [&](size_t slot) {
    if (next == members.size()) return false;
    PanelWork& w = work[slot];
    w.panel = members[next].panel;
    w.count = 0;
    w.names.clear();
    bool full = false;
    for (; next < members.size() && members[next].panel == w.panel; ++next) {
      const drawing::PanelLine& pl = members[next];
      if (!pl.shown || full) continue;
      const store::ProfileLine& l = s.Line[static_cast<size_t>(pl.line)];
      const std::string name = l.LineName + "(" + l.LineMode + ")" + ", ";
      for (const bool inphase : {false, true}) {
        const bool wanted = inphase ? (pg.comp == 'I' || pg.comp == 'B') && l.LineComponent != 'Q'
                                    : (pg.comp == 'Q' || pg.comp == 'B') && l.LineComponent != 'I';
        if (!wanted) continue;
        if (w.count == 4) {
          full = true;
          break;
        }
        PanelWork::Curve& curve = w.curves[static_cast<size_t>(w.count++)];
        curve.line = pl.line;
        curve.inphase = inphase;
        if (!inphase || pg.comp == 'I') w.names += name;
      }
    }
    return true;
  };
  auto prepare = [&](size_t slot) {
    PanelWork& w = work[slot];
    w.comments.count = 0;
    CurveSamples samples;
    for (int k = 0; k < w.count; ++k) {
      PanelWork::Curve& curve = w.curves[static_cast<size_t>(k)];
      SampleCurve(s, curve.line, curve.inphase, curve.inphase ? s.PlotInphTo : s.PlotCondTo, g,
                  samples, w.comments);
      curve.dots.Set(samples, curve.inphase ? g.inph_scale : g.cond_scale, g);
    }
  };
  BandRaster band;
  auto print = [&](size_t slot) {
    PanelWork& w = work[slot];
    if (set.line_names) PrintNames(out, set, w.names);
    for (int first = 1; first <= pg.rows_to_print; first += 8) {
      band.Clear(first);
      DrawBand(pg, band, w);
      out.Band(band, g.sent);
    }
    if (w.panel < s.PanelTotal) {
      const int feed = g.gap_dots - (set.line_names ? 22 : 14);
      if (feed >= 0) out.Feed(feed);
    }
  };
  platform::RunAhead(places, fill, prepare, print);
  if (set.title_position == 'B') PrintTitle(out, set);
  out.Flush();
}

}  // namespace output
