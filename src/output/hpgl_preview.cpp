/*
 * Reads an HPGL stream back into pen strokes and shows them as a pixel image, on the screen or as
 * SVG. InterpretHpgl runs an Interpreter once over the text; it keeps the plotter's state and
 * turns moves and label letters into clipped strokes in plotter units. The image and the screen
 * share DrawAll, which maps each stroke to pixels, while HpglSvg joins strokes of the same trace
 * and pen into polylines. PenColour gives all three the same colours.
 */
#include "output/hpgl_preview.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/fonts.h"
#include "svg/svg.h"

namespace output {
namespace {

constexpr char kEtx = '\x03';
constexpr char kEsc = '\x1B';

// On/off fractions of a line type's pattern.
const std::array<std::vector<float>, 7> kPatterns{{
    {},
    {0.01f, 0.99f},
    {0.5f, 0.5f},
    {0.7f, 0.3f},
    {0.8f, 0.1f, 0.01f, 0.09f},
    {0.7f, 0.1f, 0.1f, 0.1f},
    {0.5f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f},
}};

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
// A semicolon is not among these, so it ends a parameter list.
bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '\r' || c == '\n' || c == '\t'; }

class Interpreter {
 public:
  // Just a view of the text is kept, so the stream must outlive the interpreter.
  explicit Interpreter(std::string_view text) : t_(text) {}

  HpglDrawing Run() {
    Reset();
    while (i_ < t_.size()) {
      const char c = t_[i_];
      if (c == kEsc) {
        SkipEscape();
      } else if (IsLetter(c) && i_ + 1 < t_.size() && IsLetter(t_[i_ + 1])) {
        const char a = Up(c), b = Up(t_[i_ + 1]);
        i_ += 2;
        Command(a, b);
      } else {
        ++i_;  // separators, terminators and stray bytes
      }
    }
    return std::move(out_);
  }

 private:
  void Reset() {
    // A new trace number keeps strokes before and after a reset from being joined. The reading
    // position and the strokes collected so far are left alone.
    ++trace_;
    x_ = y_ = 0;
    down_ = false;
    pen_ = 0;
    type_ = 0;
    clip_ = false;
    run_ = 1;
    rise_ = 0;
    char_w_ = 0.19f * 400.0f;
    char_h_ = 0.27f * 400.0f;
    phase_ = 0;
  }

  // ESC "." and its letter, then anything up to ":" or ";".
  void SkipEscape() {
    ++i_;
    while (i_ < t_.size() && t_[i_] != ';' && t_[i_] != ':' && t_[i_] != kEsc) ++i_;
    // The closing character is taken too, but another ESC is left for Run, which starts a new skip
    // with it.
    if (i_ < t_.size() && t_[i_] != kEsc) ++i_;
  }

  // The next parameter of the command, if there is one.
  bool Number(float& v) {
    while (i_ < t_.size() && IsSeparator(t_[i_])) ++i_;
    if (i_ >= t_.size()) return false;
    size_t j = i_;
    // from_chars does not accept a leading "+", so it is stepped over.
    if (t_[j] == '+') ++j;
    const char* first = t_.data() + j;
    const char* last = t_.data() + t_.size();
    // The first character is tested because from_chars would also read words such as "inf" and
    // "nan". On false i_ stands past the separators, at the next command or terminator.
    if (first == last || !(std::isdigit(static_cast<unsigned char>(*first)) || *first == '-' ||
                           *first == '.')) {
      return false;
    }
    auto [p, ec] = std::from_chars(first, last, v);
    if (ec != std::errc()) {
      // Not a number after all ("-" alone): skip the byte.
      i_ = j + 1;
      v = 0;
      // Returning true with 0 after moving one byte keeps the callers' loops going forward.
      return true;
    }
    i_ = static_cast<size_t>(p - t_.data());
    return true;
  }

  void SkipParameters() {
    float v;
    while (Number(v)) {
    }
  }

  void Command(char a, char b) {
    float v1, v2;
    // The two letters are packed into one integer so that a command can be a case label.
    switch (a * 256 + b) {
      case 'I' * 256 + 'N':
        Reset();
        break;
      case 'S' * 256 + 'P':
        // SP without a number puts the pen away: Stroke draws nothing with pen 0.
        pen_ = Number(v1) ? static_cast<int>(std::lround(v1)) : 0;
        ++trace_;
        break;
      case 'L' * 256 + 'T':
        type_ = 0;
        if (Number(v1)) {
          const int n = static_cast<int>(std::lround(v1));
          // Numbers outside the pattern table fall back to solid; this also keeps the index in
          // Stroke within range.
          type_ = n >= 1 && n <= 6 ? n : 0;
          (void)Number(v2);  // the pattern length: one length for all
        }
        phase_ = 0;
        break;
      case 'I' * 256 + 'W': {
        float x1, y1, x2, y2;
        if (Number(x1) && Number(y1) && Number(x2) && Number(y2)) {
          clip_ = true;
          // The corners may come in any order, so they are sorted; Clipped relies on the smaller
          // one being first. IW with fewer than four numbers turns clipping off.
          cx1_ = std::min(x1, x2);
          cx2_ = std::max(x1, x2);
          cy1_ = std::min(y1, y2);
          cy2_ = std::max(y1, y2);
        } else {
          clip_ = false;
        }
        break;
      }
      case 'P' * 256 + 'A':
        Moves();
        break;
      case 'P' * 256 + 'D':
        down_ = true;
        Moves();
        break;
      case 'P' * 256 + 'U':
        down_ = false;
        // The dash pattern starts afresh after a pen lift, and the new trace number starts a new
        // polyline.
        phase_ = 0;
        ++trace_;
        Moves();
        break;
      case 'S' * 256 + 'I':
        if (Number(v1) && Number(v2)) {
          char_w_ = v1 * 400.0f;
          char_h_ = v2 * 400.0f;
        } else {
          char_w_ = 0.19f * 400.0f;
          char_h_ = 0.27f * 400.0f;
        }
        break;
      case 'D' * 256 + 'I':
        if (Number(v1) && Number(v2) && (v1 != 0 || v2 != 0)) {
          const float len = std::hypot(v1, v2);
          // The direction is scaled to length 1, so Label can use it as a rotation without
          // changing the letter size. DI 0,1 gives run 0 and rise 1, writing upwards.
          run_ = v1 / len;
          rise_ = v2 / len;
        } else {
          run_ = 1;
          rise_ = 0;
        }
        break;
      case 'L' * 256 + 'B':
        Label();
        break;
      default:
        ++out_.unknown_commands;
        SkipParameters();
        break;
    }
  }

  void Moves() {
    float x, y;
    while (Number(x)) {
      // An x without its y is dropped and the pen stays where it was.
      if (!Number(y)) break;
      if (down_) Stroke(x_, y_, x, y);
      x_ = x;
      y_ = y;
    }
  }

  // A pen-down move, in the line type's dashes and clipped to the window.
  void Stroke(float x1, float y1, float x2, float y2) {
    if (pen_ <= 0) return;
    if (type_ == 0) {
      Clipped(x1, y1, x2, y2);
      return;
    }
    const std::vector<float>& pat = kPatterns[static_cast<size_t>(type_)];
    // One pattern repeat is 4 percent of the paper's diagonal. phase_ carries on from stroke to
    // stroke, so dashes continue round the corners of a curve.
    const float unit = std::hypot(kPaperWidthPu, kPaperHeightPu) * 0.04f;
    const float len = std::hypot(x2 - x1, y2 - y1);
    float done = 0;
    while (done < len) {
      // Where in the pattern the pen is.
      float pos = std::fmod(phase_, unit) / unit;
      size_t k = 0;
      float acc = 0;
      while (k < pat.size() && acc + pat[k] <= pos) acc += pat[k++];
      // Rounding can leave the sum of the fractions just below pos; the pattern then starts again
      // at its first piece instead of reading past the end.
      if (k == pat.size()) k = 0, acc = 0;
      const float left = (acc + pat[k] - pos) * unit;
      const float step = std::min(left, len - done);
      // Even pieces are drawn and odd ones are gaps. With type 2 and a phase of a quarter unit,
      // the pen draws another quarter unit and then leaves half a unit free.
      if (k % 2 == 0 && step > 0) {
        const float a = done / len, b = (done + step) / len;
        Clipped(x1 + (x2 - x1) * a, y1 + (y2 - y1) * a, x1 + (x2 - x1) * b, y1 + (y2 - y1) * b);
      }
      // The least advance makes the loop end even when a remaining piece rounds to 0.
      done += std::max(step, 1e-3f);
      phase_ += std::max(step, 1e-3f);
    }
  }

  // Liang-Barsky against the input window.
  void Clipped(float x1, float y1, float x2, float y2) {
    if (clip_) {
      // t0 and t1 bound the visible part of the stroke. For a window from 0 to 10 and a level
      // stroke from -5 to 15 the left edge gives t0 = 0.25 and the right edge t1 = 0.75, so 0 to
      // 10 remains.
      float t0 = 0, t1 = 1;
      const float dx = x2 - x1, dy = y2 - y1;
      const float p[4] = {-dx, dx, -dy, dy};
      const float q[4] = {x1 - cx1_, cx2_ - x1, y1 - cy1_, cy2_ - y1};
      for (int k = 0; k < 4; ++k) {
        // The stroke is parallel to this edge: it is either wholly outside it or not limited by
        // it.
        if (p[k] == 0) {
          if (q[k] < 0) return;
          continue;
        }
        const float r = q[k] / p[k];
        if (p[k] < 0) {
          t0 = std::max(t0, r);
        } else {
          t1 = std::min(t1, r);
        }
        if (t0 > t1) return;
      }
      // The new start is held back until the new end is worked out, because both are measured from
      // the old x1 and y1.
      const float nx1 = x1 + dx * t0, ny1 = y1 + dy * t0;
      x2 = x1 + dx * t1;
      y2 = y1 + dy * t1;
      x1 = nx1;
      y1 = ny1;
    }
    out_.strokes.push_back({x1, y1, x2, y2, pen_, trace_});
  }

  // Characters up to ETX, each in a cell 1.5 label widths wide, drawn with
  // the 8x8 font; the pen ends after the text.
  void Label() {
    ++out_.labels;
    const size_t end = t_.find(kEtx, i_);
    const std::string_view text = t_.substr(i_, (end == std::string_view::npos ? t_.size() : end) - i_);
    // Without an ETX the label takes the rest of the stream; otherwise reading goes on after it.
    i_ = end == std::string_view::npos ? t_.size() : end + 1;
    const float cell_w = char_w_ * 1.5f;
    const float px = cell_w / 8.0f;          // one font column
    // Seven font rows make up the label height, and the eighth lies beyond it.
    const float py = char_h_ * 8.0f / 7.0f / 8.0f;  // one font row
    const bool was_down = down_;
    const int saved_type = type_;
    type_ = 0;
    for (unsigned char c : text) {
      const uint8_t* glyph = &platform::kFont8x8[static_cast<size_t>(c) * 8];
      for (int row = 0; row < 8; ++row) {
        // Row 0 is the top of the glyph, so heights are counted down from it; the half row puts
        // the stroke in the row's middle.
        const float v = (7.0f - static_cast<float>(row)) * py + py / 2.0f;
        int col = 0;
        while (col < 8) {
          if (!(glyph[row] & (0x80 >> col))) {
            ++col;
            continue;
          }
          // Neighbouring set bits become one stroke, which ends half a column early so that
          // separate runs stay apart. Calling Clipped directly keeps letters solid whatever the
          // line type.
          int stop = col;
          while (stop < 8 && (glyph[row] & (0x80 >> stop))) ++stop;
          const float u1 = static_cast<float>(col) * px, u2 = static_cast<float>(stop) * px - px / 2;
          ++trace_;
          Clipped(x_ + u1 * run_ - v * rise_, y_ + u1 * rise_ + v * run_,
                  x_ + std::max(u1, u2) * run_ - v * rise_, y_ + std::max(u1, u2) * rise_ + v * run_);
          col = stop;
        }
      }
      x_ += cell_w * run_;
      y_ += cell_w * rise_;
    }
    type_ = saved_type;
    down_ = was_down;
    ++trace_;  // a line goes on after the label as a new one
  }

  std::string_view t_;
  size_t i_ = 0;
  HpglDrawing out_;
  float x_ = 0, y_ = 0;
  bool down_ = false;
  int pen_ = 0;
  int type_ = 0;
  bool clip_ = false;
  float cx1_ = 0, cy1_ = 0, cx2_ = 0, cy2_ = 0;
  float run_ = 1, rise_ = 0;
  float char_w_ = 0, char_h_ = 0;
  float phase_ = 0;
  // Strokes with the same number belong to one unbroken pen line; HpglSvg uses it to decide what
  // may be joined.
  int trace_ = 0;
};

// Paper to pixels: the paper's aspect kept, centred, y upwards.
struct Mapping {
  float scale, ox, oy;
  int width, height;
  Mapping(int w, int h) : width(w), height(h) {
    // The tighter of the two directions sets the scale, so the whole paper fits; the other
    // direction has space left over, which is split evenly.
    scale = std::min(static_cast<float>(w) / kPaperWidthPu, static_cast<float>(h) / kPaperHeightPu);
    ox = (static_cast<float>(w) - kPaperWidthPu * scale) / 2.0f;
    oy = (static_cast<float>(h) - kPaperHeightPu * scale) / 2.0f;
  }
  // Pixels far outside the picture are kept at a distance that leaves the
  // line arithmetic in range (and a stroke that is not a number off it).
  static int Pixel(float v) {
    if (!(v > -1e6f)) return -1000000;
    if (v > 1e6f) return 1000000;
    return static_cast<int>(std::lround(v));
  }
  int X(float x) const { return Pixel(ox + x * scale); }
  int Y(float y) const { return Pixel(oy + (kPaperHeightPu - y) * scale); }
};

// Bresenham between the pixels of a stroke's ends.
template <typename Plot>
void DrawLine(int x1, int y1, int x2, int y2, int w, int h, Plot plot) {
  // A stroke wholly off the picture is passed over.
  if ((x1 < 0 && x2 < 0) || (y1 < 0 && y2 < 0) || (x1 >= w && x2 >= w) || (y1 >= h && y2 >= h)) {
    return;
  }
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  // dy is kept negative, so a single error term serves both directions. Ends limited by
  // Mapping::Pixel keep the doubled error within an int.
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    // Pixels off the picture are stepped through but not plotted, so plot may index without a
    // check of its own.
    if (x1 >= 0 && y1 >= 0 && x1 < w && y1 < h) plot(x1, y1);
    if (x1 == x2 && y1 == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

template <typename Plot>
void DrawAll(const HpglDrawing& d, int w, int h, Plot plot) {
  const Mapping m(w, h);
  for (const HpglStroke& s : d.strokes) {
    const int colour = PenColour(s.pen);
    // Strokes are drawn in stream order, so a later one covers an earlier one where they cross.
    DrawLine(m.X(s.x1), m.Y(s.y1), m.X(s.x2), m.Y(s.y2), w, h,
             [&](int x, int y) { plot(x, y, colour); });
  }
}

}  // namespace

HpglDrawing InterpretHpgl(std::string_view stream) { return Interpreter(stream).Run(); }

int PenColour(int pen) {
  constexpr std::array<int, 8> kColours{0, 4, 2, 1, 5, 3, 6, 8};
  // Pen numbers below 1 count as pen 1, which also keeps the index from going negative; above 8
  // the colours repeat, so pen 9 looks like pen 1.
  if (pen < 1) pen = 1;
  return kColours[static_cast<size_t>((pen - 1) % 8)];
}

platform::PixelImage RenderHpglImage(const HpglDrawing& drawing, int width, int height) {
  platform::PixelImage img(width, height);
  std::array<uint32_t, 16> rgb{};
  for (int i = 0; i < 16; ++i) rgb[static_cast<size_t>(i)] = platform::PaletteRgb(i);
  const uint32_t paper = rgb[15];
  for (size_t p = 0; p < img.rgba.size(); p += 4) {
    img.rgba[p] = static_cast<uint8_t>(paper >> 16);
    img.rgba[p + 1] = static_cast<uint8_t>(paper >> 8);
    img.rgba[p + 2] = static_cast<uint8_t>(paper);
    // Opacity is set once here; the strokes below change just the three colour bytes.
    img.rgba[p + 3] = 255;
  }
  DrawAll(drawing, width, height, [&](int x, int y, int colour) {
    const uint32_t c = rgb[static_cast<size_t>(colour)];
    uint8_t* px = &img.rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    px[0] = static_cast<uint8_t>(c >> 16);
    px[1] = static_cast<uint8_t>(c >> 8);
    px[2] = static_cast<uint8_t>(c);
  });
  return img;
}

void RenderHpglOnScreen(const HpglDrawing& drawing, platform::Screen& screen) {
  const int w = screen.width(), h = screen.height();
  if (w <= 0 || h <= 0) return;
  // In mode 2 the picture is light on dark and the pens lose their colours; other modes draw them
  // on colour 15 as paper.
  const bool two_colours = screen.mode() == 2;
  screen.Box(0, 0, w - 1, h - 1, two_colours ? 0 : 15, true);
  DrawAll(drawing, w, h, [&](int x, int y, int colour) {
    screen.PSet(x, y, two_colours ? 15 : colour);
  });
}

std::string HpglSvg(const HpglDrawing& drawing) {
  const std::string w = svg::Number(kPaperWidthPu / 1016.0, 2) + "in";
  const std::string h = svg::Number(kPaperHeightPu / 1016.0, 2) + "in";
  svg::Document doc(w, h, kPaperWidthPu, kPaperHeightPu);
  doc.FilledRect(0, 0, kPaperWidthPu, kPaperHeightPu, platform::PaletteRgb(15));
  // Plotter units with y upwards: flipped about the paper's middle.  A pen
  // line 0.3 mm wide (12 units).
  doc.OpenGroup("fill=\"none\" stroke-width=\"12\" stroke-linecap=\"round\" "
                "stroke-linejoin=\"round\" transform=\"matrix(1 0 0 -1 0 " +
                svg::Number(kPaperHeightPu) + ")\"");
  int group_pen = -1;
  std::vector<svg::Point> line;
  const HpglStroke* last = nullptr;
  auto flush = [&] {
    // This also runs with an empty line, before the first stroke and for a drawing without
    // strokes.
    doc.Polyline(line);
    line.clear();
  };
  for (const HpglStroke& s : drawing.strokes) {
    // Ends within a hundredth of a unit meet (a dash goes on round a corner
    // from a point worked out in two ways).
    const bool goes_on = last && last->trace == s.trace && last->pen == s.pen &&
                         std::fabs(last->x2 - s.x1) <= 0.01f && std::fabs(last->y2 - s.y1) <= 0.01f;
    // A change of pen also fails the test above, so the finished line is written before its group
    // is closed and keeps its own colour.
    if (!goes_on) flush();
    if (s.pen != group_pen) {
      // The pens' lines in the order drawn, one group for each change of pen.
      if (group_pen >= 0) doc.CloseGroup();
      group_pen = s.pen;
      doc.OpenGroup("class=\"pen" + std::to_string(s.pen) + "\" stroke=\"" +
                    svg::Colour(platform::PaletteRgb(PenColour(s.pen))) + "\"");
    }
    // A stroke that goes on adds just its end, because its start is already the last point of the
    // line.
    if (line.empty()) line.push_back({s.x1, s.y1});
    line.push_back({s.x2, s.y2});
    last = &s;
  }
  flush();
  return doc.Finish();
}

}  // namespace output
