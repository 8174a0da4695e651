#pragma once
// Where the PC screen goes on a terminal, and how its colours become curses
// colour pairs.  Pure functions; the terminal front end and its tests use
// them.
#include <utility>

namespace frontend::term {

struct Rect {
  int x = 0;  // left column, 0-based
  int y = 0;  // top row, 0-based
  int w = 0;
  int h = 0;
  bool operator==(const Rect&) const = default;
};

// The smallest terminal the PC screen fits on.
constexpr int kMinCols = 80;
constexpr int kMinRows = 25;

bool FitsPcScreen(int cols, int rows);

// The 80x25 text screen, centred on a terminal of cols x rows (at least
// 80x25).
Rect TextArea(int cols, int rows);

// A graphics picture (4:3, as a PC monitor shows every mode): the largest
// such area on the terminal, where a cell is cell_aspect times as high as it
// is wide, but never smaller than 80x25 cells, so that the text the program
// writes on the graphics screen keeps a cell of its own per column.  Centred.
Rect GraphicsArea(int cols, int rows, double cell_aspect);

// The terminal cell (column, row, 0-based, inside `area`) over the start of
// character (row, col) of the graphics text grid (text_rows rows of 80
// characters on a picture of the area's size).
std::pair<int, int> OverlayCell(int row, int col, int text_rows, const Rect& area);

// When several rows of the graphics text grid land on one terminal row,
// the one with the lowest rank is shown first: the first and last rows of
// the grid (the graphics screens' menu and status lines), then the rows
// whose pixels lie nearest the terminal row's middle.
int OverlayRank(int row, int text_rows, const Rect& area);

// ---- colours

// What the terminal offers: 16 colours and 384 pairs (any of 16 backgrounds
// for the graphics mosaic too), 16 colours and 128 pairs (the text screen's
// 16 x 8), 8 colours and 64 pairs (bright foregrounds shown bold), or no
// colour at all.
enum class ColourDepth { kMono, k8, k16, k16Full };

ColourDepth ChooseDepth(bool has_colours, int colours, int colour_pairs);

// The curses colour number of a PC colour 0-15 (the PC numbers blue 1 and
// red 4, curses the other way round).
int CursesColour(int pc_colour);
// The PC colour of a curses (ANSI) colour number 0-15.
int PcColour(int curses_colour);

// How a cell with PC foreground fg (0-15) and background bg (0-7) is drawn.
struct CellLook {
  int pair = 0;
  bool bold = false;     // the bright half of the colours on an 8-colour terminal
  bool blink = false;
  bool reverse = false;  // a coloured background on a terminal without colour
  bool operator==(const CellLook&) const = default;
};
CellLook LookFor(int fg, int bg, bool blink, ColourDepth depth);

// How a mosaic cell with PC colours fg and bg (both 0-15) is drawn; with
// fewer than k16Full the background is taken as its dark half.
CellLook MosaicLook(int fg, int bg, ColourDepth depth);

// Pairs 1 .. PairCount(depth) - 1 are set up (pair 0, black on black, is
// the terminal's default pair); PairColours gives the curses foreground and
// background of pair p.
int PairCount(ColourDepth depth);
std::pair<int, int> PairColours(int pair);

}  // namespace frontend::term
