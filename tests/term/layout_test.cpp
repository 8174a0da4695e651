#include "frontend/term/term_layout.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace frontend::term {
namespace {

TEST(TermLayout, TextScreenIsCentred) {
  EXPECT_TRUE(FitsPcScreen(80, 25));
  EXPECT_FALSE(FitsPcScreen(79, 25));
  EXPECT_FALSE(FitsPcScreen(80, 24));
  EXPECT_EQ(TextArea(80, 25), (Rect{0, 0, 80, 25}));
  EXPECT_EQ(TextArea(101, 30), (Rect{10, 2, 80, 25}));
}

TEST(TermLayout, GraphicsAreaIsFourByThreeButNeverBelow80x25) {
  struct Case {
    int cols, rows;
    double aspect;
    Rect area;
  };
  const std::vector<Case> cases = {
      {80, 25, 2.0, {0, 0, 80, 25}},      // too small for 4:3: the whole screen
      {200, 60, 2.0, {20, 0, 160, 60}},   // wide: as high as the terminal
      {160, 100, 2.0, {0, 20, 160, 60}},  // tall: as wide as the terminal
      {200, 60, 1.5, {40, 0, 120, 60}},   // squarer cells
      {200, 60, 0.0, {20, 0, 160, 60}},   // cell size unknown: twice as high as wide
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GraphicsArea(c.cols, c.rows, c.aspect), c.area) << c.cols << "x" << c.rows << " " << c.aspect;
  }
}

TEST(TermLayout, GraphicsTextLandsOnTheCellsOverItsPixels) {
  const Rect same{0, 0, 80, 25};
  for (int r = 0; r < 25; ++r) EXPECT_EQ(OverlayCell(r, 7, 25, same), std::make_pair(7, r));
  // 60 rows of 8 pixels on 25 terminal rows; 80 columns on 160.
  const Rect wide{20, 0, 160, 60};
  EXPECT_EQ(OverlayCell(0, 0, 60, Rect{0, 0, 80, 25}), std::make_pair(0, 0));
  EXPECT_EQ(OverlayCell(59, 79, 60, Rect{0, 0, 80, 25}), std::make_pair(79, 24));
  EXPECT_EQ(OverlayCell(30, 0, 60, Rect{0, 0, 80, 25}), std::make_pair(0, 12));
  EXPECT_EQ(OverlayCell(59, 79, 60, wide), std::make_pair(158, 59));
  EXPECT_EQ(OverlayCell(10, 40, 60, wide), std::make_pair(80, 10));
}

TEST(TermLayout, MenuLinesAndNearerRowsWinASharedCell) {
  const Rect area{0, 0, 80, 25};
  // Rows 0 and 1 share terminal row 0; row 0 is the screen's first line.
  ASSERT_EQ(OverlayCell(0, 0, 60, area).second, OverlayCell(1, 0, 60, area).second);
  EXPECT_LT(OverlayRank(0, 60, area), OverlayRank(1, 60, area));
  EXPECT_LT(OverlayRank(59, 60, area), OverlayRank(58, 60, area));
  // Rows 2 and 3 share terminal row 1 (pixels 19.2-38.4): row 3's middle
  // (28) is nearer its middle (28.8) than row 2's (20).
  ASSERT_EQ(OverlayCell(2, 0, 60, area).second, 1);
  ASSERT_EQ(OverlayCell(3, 0, 60, area).second, 1);
  EXPECT_LT(OverlayRank(3, 60, area), OverlayRank(2, 60, area));
}

TEST(TermColours, PcColoursBecomeCursesColours) {
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(CursesColour(pc), expected[pc]) << pc;
    EXPECT_EQ(PcColour(CursesColour(pc)), pc) << pc;
  }
}

TEST(TermColours, DepthFollowsWhatTheTerminalOffers) {
  struct Case {
    bool has_colours;
    int colours, pairs;
    ColourDepth depth;
  };
  const std::vector<Case> cases = {
      {true, 256, 65536, ColourDepth::k16Full}, {true, 16, 384, ColourDepth::k16Full},
      {true, 16, 256, ColourDepth::k16},         {true, 16, 128, ColourDepth::k16}, {true, 16, 64, ColourDepth::k8},
      {true, 8, 64, ColourDepth::k8},       {true, 8, 63, ColourDepth::kMono}, {false, 0, 0, ColourDepth::kMono},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseDepth(c.has_colours, c.colours, c.pairs), c.depth) << c.colours << " " << c.pairs;
  }
}

// Every attribute gets a pair of its own with the right colours, within the
// pairs the depth sets up; bright foregrounds go bold where only 8 colours
// exist; a monochrome terminal shows coloured backgrounds reversed.
TEST(TermColours, EveryAttributeLooksRight) {
  for (ColourDepth depth : {ColourDepth::k16, ColourDepth::k8}) {
    std::set<int> pairs;
    for (int fg = 0; fg < 16; ++fg) {
      for (int bg = 0; bg < 8; ++bg) {
        const CellLook look = LookFor(fg, bg, false, depth);
        ASSERT_LT(look.pair, PairCount(depth));
        const int shown_fg = depth == ColourDepth::k16 ? fg : fg & 7;
        EXPECT_EQ(PairColours(look.pair), std::make_pair(CursesColour(shown_fg), CursesColour(bg)));
        EXPECT_EQ(look.bold, depth == ColourDepth::k8 && fg >= 8);
        EXPECT_FALSE(look.reverse);
        pairs.insert(look.pair);
      }
    }
    EXPECT_EQ(static_cast<int>(pairs.size()), PairCount(depth));
  }
  EXPECT_TRUE(LookFor(15, 1, true, ColourDepth::k16).blink);
  EXPECT_EQ(LookFor(0, 7, false, ColourDepth::kMono), (CellLook{0, false, false, true}));
  EXPECT_EQ(LookFor(15, 0, false, ColourDepth::kMono), (CellLook{0, true, false, false}));
}

// The mosaic's cells get any of 16 backgrounds where the pairs allow, in
// pairs of their own next to the text screen's.
TEST(TermColours, MosaicCellsLookRight) {
  std::set<int> pairs;
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 16; ++bg) {
      const CellLook full = MosaicLook(fg, bg, ColourDepth::k16Full);
      ASSERT_GE(full.pair, PairCount(ColourDepth::k16));
      ASSERT_LT(full.pair, PairCount(ColourDepth::k16Full));
      EXPECT_EQ(PairColours(full.pair), std::make_pair(CursesColour(fg), CursesColour(bg)));
      pairs.insert(full.pair);
      EXPECT_EQ(MosaicLook(fg, bg, ColourDepth::k16), LookFor(fg, bg & 7, false, ColourDepth::k16));
    }
  }
  EXPECT_EQ(pairs.size(), 256u);
}

}  // namespace
}  // namespace frontend::term
