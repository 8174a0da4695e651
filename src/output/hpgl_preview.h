#pragma once
// What a pen plotter draws from an HPGL stream, for the user to look at
// before (or instead of) plotting: the commands this program writes (IN,
// SP, LT, IW, PA, PD, PU, SI, DI, LB; the buffer query ESC ".B;" is passed
// over, unknown commands and their parameters too) turned into pen strokes
// in plotter units, then drawn on a picture of the paper.
//
// Line types 1-6 are drawn as dash patterns (their length 4% of the
// paper's diagonal, kept along a run of the pen); labels with the PC's 8x8
// font, scaled to the label size and turned with the label direction.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render.h"
#include "platform/screen.h"

namespace output {

// The paper the preview shows: 10.25 by 7.53 inches in plotter units.
inline constexpr float kPaperWidthPu = 10414.0f;
inline constexpr float kPaperHeightPu = 7650.0f;

struct HpglStroke {
  float x1, y1, x2, y2;
  int pen;  // 1..n; a plotter without a pen (SP0) draws nothing
  // Which trace of the pen the stroke belongs to: a trace ends where the
  // pen is lifted, changed or reset, and every stroke of a label is a trace
  // of its own.  Strokes of one trace that meet end to start are one line.
  int trace = 0;
};

struct HpglDrawing {
  std::vector<HpglStroke> strokes;
  int labels = 0;            // LB commands
  int unknown_commands = 0;  // commands the interpreter does not know
};

HpglDrawing InterpretHpgl(std::string_view stream);

// The preview colour (0-15, the PC palette) of a pen: 1 black, 2 red,
// 3 green, 4 blue, 5 magenta, 6 cyan, 7 brown, 8 dark grey, then round
// again.
int PenColour(int pen);

// The drawing on white paper filling a picture of width x height (the
// paper's aspect kept, centred).
platform::PixelImage RenderHpglImage(const HpglDrawing& drawing, int width, int height);

// The same on the PC's graphics screen (in its current mode): the screen
// is cleared to the paper.  In the two-colour mode the paper is black and
// every pen white.
void RenderHpglOnScreen(const HpglDrawing& drawing, platform::Screen& screen);

// The drawing as an SVG picture of the paper (10.25 by 7.53 inches), in
// plotter units with y upwards as on paper: every unbroken line of a pen
// (a trace's strokes that meet end to start: a pen-down run, a dash, a part
// inside the window) one polyline, each pen's lines in its preview colour;
// labels as the strokes the preview draws them with.
std::string HpglSvg(const HpglDrawing& drawing);

}  // namespace output
