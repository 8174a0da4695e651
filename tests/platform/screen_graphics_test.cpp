// Graphics modes: adapters, pixels, styled lines, boxes, GET/PUT and text in
// 8x8 cells.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/fonts.h"
#include "platform/screen.h"

namespace platform {
namespace {

// Drives Screen through its graphics modes and reads the result back from the two records it keeps
// side by side: a framebuffer with one byte a pixel and a grid of 8x8 text cells. Printing,
// scrolling, clearing, filled boxes and Put have to change both together, and many tests check one
// against the other. Pixel coordinates count from 0, text rows and columns from 1. SetMode comes
// first in the drawing tests, since pixels can't be set in text mode. The last test covers a
// vector picture that holds only until the screen next changes.
TEST(ScreenModes, EachAdapterOffersItsModesAndNoBetterOnes) {
  struct Case {
    Adapter adapter;
    bool m12, m9, m2;
  };
  const Case cases[] = {
      {Adapter::kVga, true, true, true},
      {Adapter::kEga, false, true, true},
      {Adapter::kCga, false, false, true},
      {Adapter::kNone, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.adapter));
    const bool expected[3] = {c.m12, c.m9, c.m2};
    const int modes[3] = {12, 9, 2};
    for (int i = 0; i < 3; ++i) {
      // A new screen for each mode makes a refusal show as mode 0, with no earlier success left
      // over.
      Screen s(c.adapter);
      EXPECT_EQ(s.SetMode(modes[i]), expected[i]) << "mode " << modes[i];
      EXPECT_EQ(s.mode(), expected[i] ? modes[i] : 0);
      EXPECT_TRUE(s.SetMode(0));
      EXPECT_EQ(s.mode(), 0);
    }
  }
  EXPECT_EQ(BestMode(Adapter::kVga), 12);
  EXPECT_EQ(BestMode(Adapter::kEga), 9);
  EXPECT_EQ(BestMode(Adapter::kCga), 2);
  EXPECT_EQ(BestMode(Adapter::kNone), 0);
}

TEST(ScreenModes, UnknownModesFailAndChangeNothing) {
  Screen s;
  s.Print("keep");
  // The generation is taken after printing, so a refused mode must not even count as a change.
  const uint64_t g = s.generation();
  for (int m : {1, 7, 13, -1}) EXPECT_FALSE(s.SetMode(m));
  EXPECT_EQ(s.mode(), 0);
  EXPECT_EQ(s.cell(0, 1, 1).ch, 'k');
  EXPECT_EQ(s.generation(), g);
}

TEST(ScreenModes, FailedModeLeavesTheGraphicsScreenAsItWas) {
  Screen s(Adapter::kEga);
  ASSERT_TRUE(s.SetMode(9));
  s.PSet(5, 5, 3);
  EXPECT_FALSE(s.SetMode(12));
  EXPECT_EQ(s.mode(), 9);
  EXPECT_EQ(s.Point(5, 5), 3);
}

TEST(ScreenModes, Geometry) {
  struct Case {
    int mode, w, h, rows;
  };
  // Text rows are whole 8-pixel cells: 350 / 8 gives 43, and the last 6 pixel rows of mode 9 lie
  // below the text.
  for (const Case& c : {Case{12, 640, 480, 60}, Case{9, 640, 350, 43}, Case{2, 640, 200, 25}}) {
    Screen s;
    ASSERT_TRUE(s.SetMode(c.mode));
    EXPECT_TRUE(s.graphics());
    EXPECT_EQ(s.width(), c.w);
    EXPECT_EQ(s.height(), c.h);
    EXPECT_EQ(s.text_rows(), c.rows);
    EXPECT_EQ(s.framebuffer().size(), static_cast<size_t>(c.w * c.h));
    EXPECT_EQ(s.graphics_text().size(), static_cast<size_t>(c.rows * 80));
    EXPECT_EQ(s.VisibleCells().size(), static_cast<size_t>(c.rows * 80));
  }
}

TEST(ScreenModes, SwitchingModesClearsTheScreen) {
  Screen s;
  s.SetActivePage(2);
  s.Print("text");
  ASSERT_TRUE(s.SetMode(12));
  s.PSet(10, 10, 15);
  s.Print("G");
  ASSERT_TRUE(s.SetMode(9));
  for (uint8_t p : s.framebuffer()) ASSERT_EQ(p, 0);
  // A blank cell in a graphics mode has attribute 0, where a blank text page has 0x07.
  for (const Cell& c : s.graphics_text()) ASSERT_EQ(c, (Cell{' ', 0}));
  ASSERT_TRUE(s.SetMode(0));
  EXPECT_EQ(s.active_page(), 0);
  // Page 2 held "text" before the first switch, so this shows that coming back to text mode blanks
  // pages other than the active one.
  EXPECT_EQ(s.cell(2, 1, 1).ch, ' ');
}

TEST(ScreenModes, SelectingTheSameModeAgainChangesNothing) {
  Screen s;
  ASSERT_TRUE(s.SetMode(12));
  s.PSet(1, 2, 3);
  s.SetColour(4, 0);
  EXPECT_TRUE(s.SetMode(12));
  EXPECT_EQ(s.Point(1, 2), 3);
  // A real switch would have put the foreground back to 15.
  EXPECT_EQ(s.foreground(), 4);
}

TEST(ScreenModes, SwitchingModesResetsColoursAndPages) {
  Screen s;
  s.SetColour(14, 1);
  s.SetActivePage(1);
  s.SetVisiblePage(2);
  ASSERT_TRUE(s.SetMode(12));
  // Graphics modes start with 15 on 0 and text mode with 7 on 0, whatever was set before.
  EXPECT_EQ(s.foreground(), 15);
  EXPECT_EQ(s.background(), 0);
  s.SetColour(2, 0);
  ASSERT_TRUE(s.SetMode(0));
  EXPECT_EQ(s.foreground(), 7);
  EXPECT_EQ(s.active_page(), 0);
  EXPECT_EQ(s.visible_page(), 0);
  for (int p = 0; p < kTextPages; ++p)
    for (const Cell& c : s.page(p)) ASSERT_EQ(c, (Cell{' ', 0x07}));
}

TEST(ScreenGraphics, PSetAndPoint) {
  Screen s;
  s.PSet(1, 1, 5);  // text mode: nothing
  // Point answers -1 where there is no pixel: in text mode and outside the screen. Colour 0
  // therefore stays distinct from "no pixel".
  EXPECT_EQ(s.Point(1, 1), -1);
  ASSERT_TRUE(s.SetMode(12));
  s.PSet(0, 0, 4);
  s.PSet(639, 479, 14);
  s.PSet(700, 10, 3);  // outside: left out
  s.PSet(3, 3, 17);    // modulo 16
  EXPECT_EQ(s.Point(0, 0), 4);
  EXPECT_EQ(s.Point(639, 479), 14);
  EXPECT_EQ(s.Point(3, 3), 1);
  EXPECT_EQ(s.Point(640, 0), -1);
  EXPECT_EQ(s.Point(0, -1), -1);
}

TEST(ScreenGraphics, ModeTwoDrawsEveryNonZeroColourAsOne) {
  Screen s(Adapter::kCga);
  ASSERT_TRUE(s.SetMode(2));
  // Both 14 and 2 are even, so keeping just the lowest bit would wrongly give 0. The rule is zero
  // or not zero.
  s.PSet(1, 1, 14);
  s.PSet(2, 1, 2);
  s.PSet(3, 1, 0);
  EXPECT_EQ(s.Point(1, 1), 1);
  EXPECT_EQ(s.Point(2, 1), 1);
  EXPECT_EQ(s.Point(3, 1), 0);
}

TEST(ScreenGraphics, SolidLinesIncludeBothEnds) {
  Screen s;
  ASSERT_TRUE(s.SetMode(12));
  s.Line(10, 20, 30, 20, 7);
  for (int x = 10; x <= 30; ++x) EXPECT_EQ(s.Point(x, 20), 7) << x;
  EXPECT_EQ(s.Point(9, 20), 0);
  EXPECT_EQ(s.Point(31, 20), 0);
  s.Line(5, 100, 5, 90, 9);  // drawn upwards
  for (int y = 90; y <= 100; ++y) EXPECT_EQ(s.Point(5, y), 9) << y;
  s.Line(200, 200, 210, 210, 2);  // diagonal
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(s.Point(200 + i, 200 + i), 2) << i;
}

TEST(ScreenGraphics, LineStylePatternStartsWithBitFifteenAndRunsOn) {
  Screen s;
  ASSERT_TRUE(s.SetMode(12));
  // 0xF0F0: four on, four off ...; 40 pixels.
  s.Line(0, 0, 39, 0, 12, 0xF0F0);
  std::string got;
  // The row is read back as text so that a failure shows the whole pattern at once.
  for (int x = 0; x < 40; ++x) got += s.Point(x, 0) == 12 ? '#' : '.';
  EXPECT_EQ(got, "####....####....####....####....####....");
  // 0x8000: one pixel in sixteen.
  s.Line(0, 5, 40, 5, 3, 0x8000);
  // The line has 41 pixels, so the 16-bit pattern is used more than twice over and lights x = 0,
  // 16 and 32.
  for (int x = 0; x <= 40; ++x) EXPECT_EQ(s.Point(x, 5), x % 16 == 0 ? 3 : 0) << x;
  // 0xAAAA: every other pixel; pixels of 0 bits are left as they were.
  s.Box(0, 10, 20, 10, 6, true);
  s.Line(0, 10, 20, 10, 1, 0xAAAA);
  for (int x = 0; x <= 20; ++x) EXPECT_EQ(s.Point(x, 10), x % 2 == 0 ? 1 : 6) << x;
}

TEST(ScreenGraphics, LineToGoesOnFromTheLastPoint) {
  Screen s;
  ASSERT_TRUE(s.SetMode(12));
  s.Line(10, 10, 20, 10, 4);
  s.LineTo(20, 30, 5);
  s.LineTo(10, 30, 6);
  EXPECT_EQ(s.Point(20, 10), 5);  // the second line starts at the first's end
  // The corner at y = 30 belongs to the third line, which starts on the second line's last pixel
  // and paints over it.
  for (int y = 11; y <= 30; ++y) EXPECT_EQ(s.Point(20, y), y == 30 ? 6 : 5) << y;
  for (int x = 10; x <= 19; ++x) EXPECT_EQ(s.Point(x, 30), 6) << x;
  // PSet moves the last point too, so the next LineTo starts here and not at (10, 30).
  s.PSet(100, 100, 1);
  s.LineTo(103, 100, 2);
  for (int x = 100; x <= 103; ++x) EXPECT_EQ(s.Point(x, 100), 2);
}

TEST(ScreenGraphics, BoxOutlineAndFilled) {
  Screen s;
  ASSERT_TRUE(s.SetMode(12));
  s.Box(30, 40, 10, 20, 11, false);  // corners in any order
  for (int x = 10; x <= 30; ++x) {
    EXPECT_EQ(s.Point(x, 20), 11);
    EXPECT_EQ(s.Point(x, 40), 11);
  }
  for (int y = 20; y <= 40; ++y) {
    EXPECT_EQ(s.Point(10, y), 11);
    EXPECT_EQ(s.Point(30, y), 11);
  }
  EXPECT_EQ(s.Point(20, 30), 0);
  int lit = 0;
  for (uint8_t p : s.framebuffer()) lit += p != 0;
  // The box is 21 pixels wide and high. Top and bottom count 21 each and the sides 19 each without
  // the corners, 80 in all.
  EXPECT_EQ(lit, 2 * 21 + 2 * 19);

  s.Box(100, 100, 104, 102, 13, true);
  lit = 0;
  // The scan reaches one pixel beyond the box on each side, so a fill that spills over raises the
  // count above 15.
  for (int y = 99; y <= 103; ++y)
    for (int x = 99; x <= 105; ++x) lit += s.Point(x, y) == 13;
  EXPECT_EQ(lit, 5 * 3);
}

// A filled box is a window or a cleared area: the characters it paints
// over, wholly or in part, leave the text grid with their pixels; an
// outline leaves the text alone.
TEST(ScreenGraphics, FilledBoxClearsTheTextCellsItCovers) {
  Screen s;
  ASSERT_TRUE(s.SetMode(12));
  // The grid is stored row by row from index 0, so row 2, column 3 is at 1 * 80 + 2 = 82.
  auto text = [&](int row, int col) { return s.graphics_text()[(row - 1) * 80 + col - 1].ch; };
  s.Locate(2, 1);
  s.Print("ABCDEFGH");  // columns 1..8: pixels x 0..63, y 8..15
  // The left side of this outline runs through the pixels of column 3, yet the character there has
  // to stay.
  s.Box(16, 0, 41, 30, 7, false);
  EXPECT_EQ(text(2, 3), 'C');
  s.Box(16, 0, 41, 30, 0, true);  // column 3 wholly, 6 in part (x 40..41)
  EXPECT_EQ(text(2, 2), 'B');
  EXPECT_EQ(text(2, 3), ' ');
  EXPECT_EQ(text(2, 6), ' ');
  // Column 7 starts at x = 48, beyond the right edge at 41.
  EXPECT_EQ(text(2, 7), 'G');
  s.Box(0, 15, 7, 15, 0, true);  // one pixel row of cell (2, 1)
  EXPECT_EQ(text(2, 1), ' ');
}

TEST(ScreenGraphics, BoxStyleRunsRoundTheBox) {
  Screen s;
  ASSERT_TRUE(s.SetMode(12));
  // A 4x4 box has 12 outline pixels: clockwise from the top-left corner.
  s.Box(0, 0, 3, 3, 2, false, 0xAAAA);
  // The pattern runs on through the corners. Started afresh after every three pixels it would
  // light pixel 3 at (3, 0), which has to stay dark here.
  const int order[12][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2},
                            {3, 3}, {2, 3}, {1, 3}, {0, 3}, {0, 2}, {0, 1}};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(s.Point(order[i][0], order[i][1]), i % 2 == 0 ? 2 : 0) << i;
}

TEST(ScreenGraphics, GetAndPutCopyAndXorRestores) {
  Screen s;
  ASSERT_TRUE(s.SetMode(12));
  s.Box(0, 0, 7, 7, 9, true);
  s.PSet(3, 3, 14);
  const PixelBlock block = s.Get(0, 0, 7, 7);
  // Get includes both corners, so 0 to 7 makes 8 pixels each way. The pixels are stored row by
  // row, and (3, 3) is at index 27.
  EXPECT_EQ(block.width, 8);
  EXPECT_EQ(block.height, 8);
  ASSERT_EQ(block.pixels.size(), 64u);
  EXPECT_EQ(block.pixels[3 * 8 + 3], 14);

  s.Put(100, 50, block, PutMode::kPset);
  EXPECT_EQ(s.Point(100, 50), 9);
  EXPECT_EQ(s.Point(103, 53), 14);

  // XOR twice restores whatever was there.
  s.Line(200, 0, 200, 479, 5);
  // The box paints over the line where the block will land, so the pixel at (198, 104) is 3 and
  // becomes 3 ^ 9 = 10.
  s.Box(195, 100, 215, 120, 3, true, 0xFFFF);
  const std::vector<uint8_t> before = s.framebuffer();
  s.Put(198, 104, block, PutMode::kXor);
  EXPECT_EQ(s.Point(198, 104), 3 ^ 9);
  // Without this check a Put that did nothing would pass the restore test below.
  EXPECT_NE(s.framebuffer(), before);
  s.Put(198, 104, block, PutMode::kXor);
  EXPECT_EQ(s.framebuffer(), before);

  // Partly outside: clipped.
  s.Put(636, 476, block, PutMode::kPset);
  // Just the top-left 4x4 pixels of the block fit. Its pixel (3, 3), the one of colour 14, lands
  // on the last pixel of the screen.
  EXPECT_EQ(s.Point(639, 479), 14);
}

TEST(ScreenGraphics, PutBringsBackTheTextOfTheCellsItCovers) {
  Screen s;
  ASSERT_TRUE(s.SetMode(12));
  s.Locate(2, 3);
  s.Print("PLOT");
  // A window saves the area (cells 3..6 of rows 1..3 lie wholly inside),
  // writes over it, and puts it back.
  const PixelBlock saved = s.Get(12, 0, 47, 23);
  // WINDOW fills columns 2 to 7 and so overwrites all four letters of PLOT in columns 3 to 6.
  s.Locate(2, 2);
  s.Print("WINDOW");
  s.Put(12, 0, saved, PutMode::kPset);
  auto text = [&](int row, int col) { return s.graphics_text()[(row - 1) * 80 + col - 1].ch; };
  EXPECT_EQ(text(2, 3), 'P');
  EXPECT_EQ(text(2, 6), 'T');
  // Column 2 is only partly inside the block: the window's text stays.
  EXPECT_EQ(text(2, 2), 'W');
  // Put elsewhere, off the cell grid: the covered cells show nothing.
  s.Locate(27, 14);
  // These letters take columns 14 to 17 of row 27, x 104 to 135 and y 208 to 215, all inside the
  // block put at (103, 203).
  s.Print("ZZZZ");
  s.Put(103, 203, saved, PutMode::kPset);
  EXPECT_EQ(text(27, 15), ' ');
  // Put elsewhere on the cell grid: the characters move with the pixels.
  s.Put(12 + 160, 0 + 240, saved, PutMode::kPset);
  // The move is 160 pixels right and 240 down, or 20 columns and 30 rows, which takes the P from
  // row 2, column 3 to row 32, column 23.
  EXPECT_EQ(text(32, 23), 'P');
}

TEST(ScreenGraphicsText, PrintDrawsGlyphsInEightByEightCells) {
  Screen s;
  ASSERT_TRUE(s.SetMode(12));
  s.SetColour(14, 0);
  s.Locate(3, 5);
  s.Print("A");
  const int x0 = 4 * 8, y0 = 2 * 8;
  for (int r = 0; r < 8; ++r)
    for (int b = 0; b < 8; ++b) {
      // The small font has 8 bytes for each character, with the leftmost pixel in the highest bit.
      const bool on = kFont8x8['A' * 8 + r] & (0x80 >> b);
      EXPECT_EQ(s.Point(x0 + b, y0 + r), on ? 14 : 0) << r << "," << b;
    }
  // In a graphics mode the attribute is the foreground colour alone, and VisibleCells gives the
  // same cell.
  EXPECT_EQ(s.graphics_text()[2 * 80 + 4], (Cell{'A', 14}));
  EXPECT_EQ(s.VisibleCells()[2 * 80 + 4], (Cell{'A', 14}));
  EXPECT_EQ(s.graphics_text()[0], (Cell{' ', 0}));
  EXPECT_EQ(s.cursor_row(), 3);
  EXPECT_EQ(s.cursor_col(), 6);
}

TEST(ScreenGraphicsText, GlyphBackgroundIsColourZero) {
  Screen s;
  ASSERT_TRUE(s.SetMode(12));
  // The box fills the first two cells, so the space has something to wipe out and the second cell
  // shows where the wiping stops.
  s.Box(0, 0, 15, 7, 4, true);
  // Background 3 has no effect on the pixels: the space is drawn in colour 0.
  s.SetColour(15, 3);
  s.Locate(1, 1);
  s.Print(" ");
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(s.Point(x, y), 0);
  EXPECT_EQ(s.Point(8, 0), 4);
}

TEST(ScreenGraphicsText, FrameCharactersInModeTwoAreColourOne) {
  Screen s(Adapter::kCga);
  ASSERT_TRUE(s.SetMode(2));
  s.SetColour(15, 0);
  // These are the last two cells of the screen. Filling them must not scroll, or the glyphs would
  // be 8 pixels higher than checked below.
  s.Locate(25, 79);
  s.Print("\xC9\xCD");
  const int y0 = 24 * 8;
  for (int r = 0; r < 8; ++r)
    for (int b = 0; b < 8; ++b) {
      EXPECT_EQ(s.Point(78 * 8 + b, y0 + r), (kFont8x8[0xC9 * 8 + r] & (0x80 >> b)) ? 1 : 0);
      EXPECT_EQ(s.Point(79 * 8 + b, y0 + r), (kFont8x8[0xCD * 8 + r] & (0x80 >> b)) ? 1 : 0);
    }
  EXPECT_EQ(s.graphics_text()[24 * 80 + 78].ch, 0xC9);
  EXPECT_EQ(s.graphics_text()[24 * 80 + 79].ch, 0xCD);
  // The grid records the colour as drawn: foreground 15 becomes 1 in this mode.
  EXPECT_EQ(s.graphics_text()[24 * 80 + 79].attr, 1);
}

TEST(ScreenGraphicsText, ScrollingMovesTheFramebufferAndTheGrid) {
  Screen s(Adapter::kEga);
  ASSERT_TRUE(s.SetMode(9));
  s.Locate(2, 1);
  s.Print("B");
  // Pixel row 20 is in text row 3, because 20 / 8 is 2 and rows count from 1.
  s.PSet(600, 20, 7);  // in text row 3
  s.Locate(43, 1);
  s.PrintLine("Z");
  EXPECT_EQ(s.graphics_text()[0 * 80].ch, 'B');
  EXPECT_EQ(s.graphics_text()[41 * 80].ch, 'Z');
  EXPECT_EQ(s.graphics_text()[42 * 80].ch, ' ');
  EXPECT_EQ(s.Point(600, 12), 7);
  EXPECT_EQ(s.Point(600, 20), 0);
  for (int r = 0; r < 8; ++r)
    for (int b = 0; b < 8; ++b)
      EXPECT_EQ(s.Point(b, r), (kFont8x8['B' * 8 + r] & (0x80 >> b)) ? 15 : 0);
  EXPECT_EQ(s.cursor_row(), 43);
}

TEST(ScreenGraphicsText, ClearBlanksPixelsAndGrid) {
  Screen s;
  ASSERT_TRUE(s.SetMode(12));
  s.Locate(60, 80);
  s.Print("Q");  // bottom-right cell: no scroll
  EXPECT_EQ(s.graphics_text()[59 * 80 + 79].ch, 'Q');
  s.Clear();
  for (uint8_t p : s.framebuffer()) ASSERT_EQ(p, 0);
  for (const Cell& c : s.graphics_text()) ASSERT_EQ(c, (Cell{' ', 0}));
  EXPECT_EQ(s.cursor_row(), 1);
  EXPECT_EQ(s.cursor_col(), 1);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// A vector picture stands for the screen only while nothing has changed on
// it since it was left: a pixel, a character, a clear or a mode switch each
// make it stale, and a new one stands again.
TEST(ScreenVectorPicture, OnlyWhileTheScreenIsUnchanged) {
  struct Case {
    const char* what;
    void (*change)(Screen&);
  };
  const Case cases[] = {
      {"a pixel", [](Screen& s) { s.PSet(1, 1, 4); }},
      {"a character", [](Screen& s) { s.Print("x"); }},
      {"a clear", [](Screen& s) { s.Clear(); }},
      {"a mode switch", [](Screen& s) { s.SetMode(0); }},
      {"a box", [](Screen& s) { s.Box(0, 0, 5, 5, 2, true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen s(Adapter::kVga);
    // An empty string means that no picture stands for the screen.
    EXPECT_EQ(s.VectorPicture(), "") << "nothing left yet";
    ASSERT_TRUE(s.SetMode(12));
    s.PSet(10, 10, 15);
    int made = 0;
    // The callback keeps a reference to the counter, so the counter has to live for as long as the
    // picture may be asked for.
    s.SetVectorPicture([&made] {
      ++made;
      return std::string("<svg/>");
    });
    EXPECT_EQ(made, 0) << "made only when asked for";
    EXPECT_EQ(s.VectorPicture(), "<svg/>");
    c.change(s);
    EXPECT_EQ(s.VectorPicture(), "");
    // Asking for a stale picture must give nothing without running the callback again.
    EXPECT_EQ(made, 1);
    // After the mode switch case the screen is in text mode here, and a picture is accepted there
    // as well.
    s.SetVectorPicture([] { return std::string("<svg>2</svg>"); });
    EXPECT_EQ(s.VectorPicture(), "<svg>2</svg>");
  }
}

}  // namespace
}  // namespace platform
