// Text pages: writing, wrapping, scrolling, pages, copy, attributes.
#include <gtest/gtest.h>

#include <string>

#include "platform/screen.h"

namespace platform {
namespace {

// Writes to text pages through the cursor and reads the cells back by page, row and column, with
// pages counted from 0 and rows and columns from 1. Print goes to the active page at that page's
// own cursor, while VisibleCells follows the visible page, so the two are set and checked
// separately. Filling column 80 leaves a wrap pending, and many of the cursor and scrolling
// results follow from that. Each test builds its own Screen, so no state passes between them.
std::string RowText(const Screen& s, int page, int row) {
  std::string text;
  for (int col = 1; col <= kTextCols; ++col) text += static_cast<char>(s.cell(page, row, col).ch);
  return text;
}

TEST(ScreenText, StartsBlankGreyOnBlackInTextMode) {
  Screen s;
  EXPECT_EQ(s.mode(), 0);
  EXPECT_FALSE(s.graphics());
  EXPECT_EQ(s.text_rows(), 25);
  // Text mode has no pixel width, and 0 says so.
  EXPECT_EQ(s.width(), 0);
  for (int p = 0; p < kTextPages; ++p)
    for (const Cell& c : s.page(p)) EXPECT_EQ(c, (Cell{' ', 0x07}));
  EXPECT_EQ(s.cursor_row(), 1);
  EXPECT_EQ(s.cursor_col(), 1);
}

TEST(ScreenText, PrintLeavesCursorAfterTextAndPrintLineEndsTheLine) {
  Screen s;
  s.Locate(3, 10);
  s.Print("ABC");
  EXPECT_EQ(s.cursor_row(), 3);
  EXPECT_EQ(s.cursor_col(), 13);
  EXPECT_EQ(s.cell(0, 3, 10).ch, 'A');
  EXPECT_EQ(s.cell(0, 3, 12).ch, 'C');
  s.PrintLine("DE");
  EXPECT_EQ(s.cursor_row(), 4);
  EXPECT_EQ(s.cursor_col(), 1);
  EXPECT_EQ(s.cell(0, 3, 14).ch, 'E');
}

TEST(ScreenText, LocateClampsToTheScreen) {
  Screen s;
  // Row and column are clamped separately: 0 becomes 1 and 99 becomes 80, and no exception is
  // thrown.
  s.Locate(0, 99);
  EXPECT_EQ(s.cursor_row(), 1);
  EXPECT_EQ(s.cursor_col(), 80);
  s.Locate(30, -4);
  EXPECT_EQ(s.cursor_row(), 25);
  EXPECT_EQ(s.cursor_col(), 1);
}

TEST(ScreenText, WrapIsDeferredUntilTheNextCharacter) {
  Screen s;
  s.Locate(5, 79);
  // X and Y fill columns 79 and 80. The cursor has no column left to go to, so it stays on 80 and
  // the flag records that the next character belongs on the following row.
  s.Print("XY");
  EXPECT_EQ(s.cursor_row(), 5);
  EXPECT_EQ(s.cursor_col(), 80);
  EXPECT_TRUE(s.wrap_pending());
  s.Print("Z");
  EXPECT_FALSE(s.wrap_pending());
  EXPECT_EQ(s.cell(0, 5, 80).ch, 'Y');
  EXPECT_EQ(s.cell(0, 6, 1).ch, 'Z');
  EXPECT_EQ(s.cursor_row(), 6);
  EXPECT_EQ(s.cursor_col(), 2);
}

TEST(ScreenText, LineEndAfterPendingWrapAdvancesOneRow) {
  Screen s;
  s.Locate(2, 1);
  // The 80 characters fill row 2 and leave a wrap pending. The line end has to use up that wrap;
  // if both counted, the cursor would be on row 4 with an empty row between.
  s.PrintLine(std::string(80, '='));
  EXPECT_EQ(s.cursor_row(), 3);
  EXPECT_EQ(s.cursor_col(), 1);
  EXPECT_EQ(RowText(s, 0, 3), std::string(80, ' '));
}

TEST(ScreenText, WritingTheBottomRightCellDoesNotScroll) {
  Screen s;
  s.Locate(1, 1);
  s.Print("top");
  s.Locate(25, 80);
  s.Print("#");
  EXPECT_EQ(s.cell(0, 25, 80).ch, '#');
  EXPECT_EQ(s.cell(0, 1, 1).ch, 't');  // nothing moved
  EXPECT_EQ(s.cursor_row(), 25);
  EXPECT_EQ(s.cursor_col(), 80);
  // The next character wraps and scrolls.
  s.Print("!");
  // The pending wrap on the last row turns into a scroll, which lifts the # by one row before the
  // ! is written at the start of row 25.
  EXPECT_EQ(s.cell(0, 24, 80).ch, '#');
  EXPECT_EQ(s.cell(0, 25, 1).ch, '!');
  EXPECT_EQ(s.cursor_row(), 25);
  EXPECT_EQ(s.cursor_col(), 2);
}

TEST(ScreenText, LineEndOnTheLastRowScrollsWithTheNewRowInTheCurrentColours) {
  Screen s;
  s.Locate(1, 1);
  s.Print("first");
  s.Locate(2, 1);
  s.Print("second");
  s.SetColour(14, 1);
  s.Locate(25, 1);
  s.PrintLine("last");
  EXPECT_EQ(RowText(s, 0, 1).substr(0, 6), "second");
  EXPECT_EQ(RowText(s, 0, 24).substr(0, 4), "last");
  // The high half of the attribute is the background 1 and the low half the foreground 14, which
  // gives 0x1E.
  EXPECT_EQ(s.cell(0, 24, 1).attr, 0x1E);
  // The row that scrolls in takes the current colours over its whole width, not the grey on black
  // of a new page.
  EXPECT_EQ(s.cell(0, 25, 1), (Cell{' ', 0x1E}));
  EXPECT_EQ(s.cell(0, 25, 80), (Cell{' ', 0x1E}));
  EXPECT_EQ(s.cursor_row(), 25);
  EXPECT_EQ(s.cursor_col(), 1);
}

TEST(ScreenText, LongTextWrapsRowByRow) {
  Screen s;
  s.Locate(1, 1);
  s.Print(std::string(200, 'a'));
  EXPECT_EQ(RowText(s, 0, 1), std::string(80, 'a'));
  EXPECT_EQ(RowText(s, 0, 2), std::string(80, 'a'));
  // 200 characters are two full rows of 80 and 40 more, so the cursor ends on column 41 of the
  // third row.
  EXPECT_EQ(RowText(s, 0, 3), std::string(40, 'a') + std::string(40, ' '));
  EXPECT_EQ(s.cursor_row(), 3);
  EXPECT_EQ(s.cursor_col(), 41);
}

TEST(ScreenText, AttributesFromColours) {
  struct Case {
    int fg, bg;
    uint8_t attr;
  };
  // The attribute is the foreground's low four bits plus the background times 16, and a foreground
  // from 16 up adds 0x80. For 20 on 3 that is 4 + 0x30 + 0x80 = 0xB4.
  const Case cases[] = {
      {7, 0, 0x07}, {0, 7, 0x70}, {15, 1, 0x1F}, {31, 0, 0x8F}, {16, 0, 0x80},
      {20, 3, 0xB4}, {14, 6, 0x6E}, {8, 0, 0x08},
  };
  for (const Case& c : cases) {
    Screen s;
    s.SetColour(c.fg, c.bg);
    s.Locate(1, 1);
    s.Print("x");
    EXPECT_EQ(s.cell(0, 1, 1).attr, c.attr) << c.fg << "," << c.bg;
  }
}

TEST(ScreenText, SetForegroundKeepsTheBackground) {
  Screen s;
  s.SetColour(7, 4);
  s.SetForeground(15);
  EXPECT_EQ(s.foreground(), 15);
  EXPECT_EQ(s.background(), 4);
  s.Print("x");
  // Background 4 stays in the high half beside the new foreground 15: 0x4F.
  EXPECT_EQ(s.cell(0, 1, 1).attr, 0x4F);
}

TEST(ScreenText, ClearFillsTheActivePageWithTheBackgroundAndHomesTheCursor) {
  Screen s;
  s.Locate(10, 10);
  s.Print("junk");
  s.SetActivePage(1);
  s.Print("page one");
  s.SetActivePage(0);
  s.SetColour(14, 1);
  s.Clear();
  // Clear writes the full current attribute into each cell, foreground included, though a blank
  // shows just the background.
  for (const Cell& c : s.page(0)) EXPECT_EQ(c, (Cell{' ', 0x1E}));
  EXPECT_EQ(s.cell(1, 1, 1).ch, 'p');  // other pages untouched
  EXPECT_EQ(s.cursor_row(), 1);
  EXPECT_EQ(s.cursor_col(), 1);
}

TEST(ScreenText, ActiveAndVisiblePagesAreSeparate) {
  Screen s;
  s.SetActivePage(3);
  s.Locate(2, 2);
  s.Print("hidden");
  EXPECT_EQ(s.active_page(), 3);
  EXPECT_EQ(s.visible_page(), 0);
  EXPECT_EQ(s.cell(3, 2, 2).ch, 'h');
  EXPECT_EQ(s.cell(0, 2, 2).ch, ' ');
  // The cells are held in a vector of their own, so they have to be fetched again after the
  // visible page changes. Row 2, column 2 is at index 81.
  std::vector<Cell> visible = s.VisibleCells();
  ASSERT_EQ(visible.size(), 25u * 80u);
  EXPECT_EQ(visible[1 * 80 + 1].ch, ' ');
  s.SetVisiblePage(3);
  visible = s.VisibleCells();
  EXPECT_EQ(visible[1 * 80 + 1].ch, 'h');
}

TEST(ScreenText, EachPageHasItsOwnCursor) {
  Screen s;
  s.Locate(5, 6);
  s.SetActivePage(2);
  EXPECT_EQ(s.cursor_row(), 1);
  EXPECT_EQ(s.cursor_col(), 1);
  s.Locate(7, 8);
  s.SetVisiblePage(2);
  // The visible page's cursor can be read apart from the active page's; here both are page 2,
  // until page 0 becomes active again with its old position.
  EXPECT_EQ(s.visible_cursor_row(), 7);
  EXPECT_EQ(s.visible_cursor_col(), 8);
  s.SetActivePage(0);
  EXPECT_EQ(s.cursor_row(), 5);
  EXPECT_EQ(s.cursor_col(), 6);
}

TEST(ScreenText, CopyPageCopiesEveryCell) {
  Screen s;
  s.SetColour(15, 1);
  s.Clear();
  s.Locate(12, 30);
  s.Print("menu");
  s.CopyPage(0, 3);
  EXPECT_EQ(s.page(3), s.page(0));
  s.SetActivePage(3);
  s.Locate(12, 30);
  // Writing on page 3 after the copy shows that the pages share no cells: page 0 keeps its small m
  // until it is copied back.
  s.Print("MENU");
  EXPECT_EQ(s.cell(0, 12, 30).ch, 'm');
  s.CopyPage(3, 0);
  EXPECT_EQ(s.cell(0, 12, 30).ch, 'M');
}

TEST(ScreenText, BadPageNumbersThrow) {
  Screen s;
  // Pages run from 0 to 3. Page numbers and cell positions out of range throw, unlike Locate,
  // which clamps.
  EXPECT_THROW(s.SetActivePage(4), std::out_of_range);
  EXPECT_THROW(s.SetVisiblePage(-1), std::out_of_range);
  EXPECT_THROW(s.CopyPage(0, 4), std::out_of_range);
  EXPECT_THROW(s.cell(0, 26, 1), std::out_of_range);
}

TEST(ScreenText, ScrollingHappensOnTheActivePageOnly) {
  Screen s;
  s.SetActivePage(1);
  s.Locate(1, 1);
  s.Print("one");
  s.Locate(25, 1);
  s.PrintLine("x");
  EXPECT_EQ(s.cell(1, 1, 1).ch, ' ');
  EXPECT_EQ(s.cell(1, 24, 1).ch, 'x');
  EXPECT_EQ(s.cell(0, 24, 1).ch, ' ');
}

TEST(ScreenText, BytesAreGlyphsNotControlCodes) {
  Screen s;
  // Carriage return, line feed and bell each take a cell and move the cursor one column. Lines are
  // ended with PrintLine or NewLine instead.
  s.Print(std::string("\x0D\x0A\x07\xC9", 4));
  EXPECT_EQ(s.cell(0, 1, 1).ch, 0x0D);
  EXPECT_EQ(s.cell(0, 1, 2).ch, 0x0A);
  EXPECT_EQ(s.cell(0, 1, 3).ch, 0x07);
  EXPECT_EQ(s.cell(0, 1, 4).ch, 0xC9);
  EXPECT_EQ(s.cursor_col(), 5);
}

TEST(ScreenText, GenerationRisesOnEveryChange) {
  Screen s;
  uint64_t g = s.generation();
  // Each call compares with the last generation seen and then takes the new one as its base, so a
  // check covers just the step before it. A step may raise the number by more than one.
  auto changed = [&] {
    const bool up = s.generation() > g;
    g = s.generation();
    return up;
  };
  s.Print("a");
  EXPECT_TRUE(changed());
  s.Locate(2, 2);
  EXPECT_TRUE(changed());
  s.SetColour(1, 2);
  EXPECT_TRUE(changed());
  s.Clear();
  EXPECT_TRUE(changed());
  s.SetVisiblePage(1);
  EXPECT_TRUE(changed());
  s.CopyPage(0, 1);
  EXPECT_TRUE(changed());
  s.SetCursorVisible(true);
  EXPECT_TRUE(changed());
  s.NewLine();
  EXPECT_TRUE(changed());
  EXPECT_TRUE(s.SetMode(12));
  EXPECT_TRUE(changed());
  s.PSet(1, 1, 4);
  EXPECT_TRUE(changed());
  s.Line(0, 0, 10, 10, 2);
  EXPECT_TRUE(changed());
}

}  // namespace
}  // namespace platform
