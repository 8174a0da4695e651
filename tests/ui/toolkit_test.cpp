// The toolkit routines on a virtual PC with no front end: keys are queued
// before a call, and a wait on an empty keyboard throws ScriptEnded, so a
// routine that waits once too often fails the test instead of hanging.
#include "ui/toolkit.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using platform::Key;
using platform::SoundEvent;
using ui::Variant;

// Codes above 127 come out negative where char is signed. Comparisons still match because Text()
// passes screen cells through the same cast.
constexpr char C(int code) { return static_cast<char>(code); }
// Code page 437 text from character codes.
std::string S(std::initializer_list<int> codes) {
  std::string s;
  for (int code : codes) s.push_back(C(code));
  return s;
}

// Both toolkits work on the one virtual PC, so they share its keyboard queue, screen and sound
// log. GoogleTest builds a new fixture for each test, so nothing queued or drawn carries over from
// one test to the next.
class ToolkitTest : public ::testing::Test {
 protected:
  // Text of `len` cells of a row of a page.
  std::string Text(int page, int row, int col, int len) const {
    std::string s;
    for (int c = col; c < col + len; ++c) s.push_back(C(pc_.screen().cell(page, row, c).ch));
    return s;
  }
  // Rows and columns count from 1, so column 80 is the last cell of a row.
  std::string Row(int row, int page = 0) const { return Text(page, row, 1, 80); }
  // The attribute byte holds the foreground in the low four bits and the background above it, so 7
  // on 1 reads 0x17. Bit 7 is the blink bit.
  uint8_t Attr(int row, int col, int page = 0) const {
    return pc_.screen().cell(page, row, col).attr;
  }
  // The cast to uint8_t keeps characters above 127 from turning into negative codes.
  void Type(std::string_view chars) {
    for (char ch : chars) pc_.keyboard().Push(Key::Char(static_cast<uint8_t>(ch)));
  }
  // An extended key has no character of its own; ReadKey reports it as a NUL followed by the scan
  // code.
  void Press(uint8_t scan) { pc_.keyboard().Push(Key::Extended(scan)); }
  const std::vector<SoundEvent>& Sounds() const { return pc_.speaker().log(); }

  // pc_ and display_ must stay above the toolkits: members are initialised in declaration order,
  // and both toolkits are constructed from them.
  platform::VirtualPC pc_;
  ui::Display display_;
  ui::Toolkit tk_{pc_, display_, Variant::kKorvel};
  ui::Toolkit pik_{pc_, display_, Variant::kPikolan};
};

// ---------------------------------------------------------------- key waits

TEST_F(ToolkitTest, KorvelKeyWaitsDeliverOneCharacterPerCall) {
  Press(platform::kScanF1);
  Type("x");
  // F1 takes two calls, first the NUL and then scan code 59, so the typed x arrives only on the
  // third.
  EXPECT_EQ(tk_.ReadKey(), std::string(1, '\0'));
  EXPECT_EQ(tk_.ReadKey(), std::string(1, C(59)));
  EXPECT_EQ(tk_.ReadKey(), "x");
  EXPECT_THROW(tk_.ReadKey(), platform::ScriptEnded);
}

// A message dismissed with an arrow or a function key must not leave the
// key's scan code behind for the next prompt.
TEST_F(ToolkitTest, WaitAnyKeyTakesTheWholeExtendedKeyInBothPrograms) {
  for (ui::Toolkit* tk : {&tk_, &pik_}) {
    for (uint8_t scan : {platform::kScanDown, platform::kScanF1}) {
      Press(scan);
      // The z is queued behind the extended key as a probe: if WaitAnyKey took just the NUL, the
      // next ReadKey would return the scan code instead of z.
      Type("z");
      tk->WaitAnyKey();
      EXPECT_EQ(tk->ReadKey(), "z") << "scan code " << int{scan};
    }
  }
}

TEST_F(ToolkitTest, PikolanKeyWaitsDeliverWholeKeys) {
  Press(platform::kScanF1);
  Press(platform::kScanUp);
  Type("y");
  // The explicit length is needed because the literal starts with a NUL and would otherwise make
  // an empty string. The semicolon is character 59, the scan code of F1.
  EXPECT_EQ(pik_.ReadKey(), std::string("\0;", 2));
  pik_.WaitAnyKey();  // takes the whole Up key
  EXPECT_EQ(pik_.ReadKey(), "y");
  EXPECT_THROW(pik_.WaitAnyKey(), platform::ScriptEnded);
}

// ------------------------------------------------------------------ frames

TEST_F(ToolkitTest, DrawFrameDrawsSingleLinesAndBlanksTheInside) {
  tk_.SetColour(7, 0);
  // Fills columns 11 to 14 of row 6, the inside of the frame drawn next, so the blanks expected
  // there prove that DrawFrame clears it.
  pc_.screen().Locate(6, 11);
  pc_.screen().Print("xxxx");
  // The arguments are top row, left column, bottom row and right column.
  tk_.DrawFrame(5, 10, 8, 15);
  EXPECT_EQ(Text(0, 5, 10, 6), S({218, 196, 196, 196, 196, 191}));
  EXPECT_EQ(Text(0, 6, 10, 6), S({179, 32, 32, 32, 32, 179}));
  EXPECT_EQ(Text(0, 7, 10, 6), S({179, 32, 32, 32, 32, 179}));
  EXPECT_EQ(Text(0, 8, 10, 6), S({192, 196, 196, 196, 196, 217}));
  // The cells just left of, below and right of the frame must stay blank.
  EXPECT_EQ(Text(0, 5, 9, 1), " ");
  EXPECT_EQ(Text(0, 9, 10, 1), " ");
  EXPECT_EQ(Text(0, 5, 16, 1), " ");
}

TEST_F(ToolkitTest, DrawScreenFrameDrawsDoubleFrameAndSeparators) {
  pc_.screen().Locate(5, 10);
  pc_.screen().Print("inside");
  // Here 8 asks for a double-line separator in row 8 and 3 for a single-line one in row 3. The
  // rows checked next to them show just the frame sides.
  tk_.DrawScreenFrame(8, 0, 0, 3, 0, 0);
  // One blank, a side, 76 fill characters, a side and one blank make 80 cells, which puts the
  // frame sides in columns 2 and 79.
  auto line = [](char l, char fill, char r) {
    return std::string(1, ' ') + l + std::string(76, fill) + r + ' ';
  };
  EXPECT_EQ(Row(1), line(C(201), C(205), C(187)));
  EXPECT_EQ(Row(3), line(C(199), C(196), C(182)));
  EXPECT_EQ(Row(8), line(C(204), C(205), C(185)));
  EXPECT_EQ(Row(25), line(C(200), C(205), C(188)));
  for (int row : {2, 4, 24}) {
    EXPECT_EQ(Text(0, row, 1, 3), S({32, 186, 32})) << row;
    EXPECT_EQ(Text(0, row, 78, 3), S({32, 186, 32})) << row;
  }
  EXPECT_EQ(Text(0, 5, 10, 6), "inside");  // the inside is not touched
}

// ---------------------------------------------------------------- centring

TEST_F(ToolkitTest, PrintCentredRoundsHalvesToEven) {
  // The columns fit 40 minus half the length, with halves rounded to the even number and 1 as the
  // lowest column. Length 13 gives 33.5 and so 34, 15 gives 32.5 and so 32, and 79 gives 0.5,
  // which rounds to 0 and is raised to 1.
  const struct {
    size_t length;
    int column;
  } cases[] = {{13, 34}, {15, 32}, {14, 33}, {1, 40}, {3, 38}, {79, 1}, {80, 1}};
  int row = 1;
  for (const auto& c : cases) {
    std::string text(c.length, 'a');
    tk_.PrintCentred(text, row);
    EXPECT_TRUE(text.empty()) << "KORVEL clears the caller's text";
    EXPECT_EQ(Text(0, row, c.column, static_cast<int>(c.length)), std::string(c.length, 'a'))
        << "length " << c.length;
    // A text that starts in column 1 has no cell to its left to check.
    if (c.column > 1) {
      EXPECT_EQ(Text(0, row, c.column - 1, 1), " ") << "length " << c.length;
    }
    ++row;
  }
  // An empty text prints nothing but still moves the cursor to the centre, 40 - 0, and leaves it
  // in that row.
  tk_.PrintCentred(std::string_view(""), 20);
  EXPECT_EQ(pc_.screen().cursor_col(), 40);
  EXPECT_EQ(pc_.screen().cursor_row(), 20);
}

TEST_F(ToolkitTest, PikolanPrintCentredCutsLongTextsAndKeepsTheCallersText) {
  std::string text(85, 'b');
  pik_.PrintCentred(text, 10);
  EXPECT_EQ(text, std::string(85, 'b'));
  // 85 characters are cut to 79, so column 80 stays blank and nothing wraps into row 11.
  EXPECT_EQ(Text(0, 10, 1, 79), std::string(79, 'b'));
  EXPECT_EQ(Text(0, 10, 80, 1), " ");
  EXPECT_EQ(Row(11), std::string(80, ' '));
  // KORVEL writes it whole; it runs on into the next row.
  std::string again(85, 'c');
  tk_.PrintCentred(again, 15);
  EXPECT_EQ(Row(15), std::string(80, 'c'));
  // 85 - 80 leaves five characters for row 16.
  EXPECT_EQ(Text(0, 16, 1, 6), "ccccc ");
}

// ---------------------------------------------------------- clearing, pages

TEST_F(ToolkitTest, ClearRowsBlanksTheFrameInsideAndClearRowTheWholeRow) {
  for (int row = 4; row <= 7; ++row) {
    pc_.screen().Locate(row, 1);
    pc_.screen().Print(std::string(80, 'x'));
  }
  tk_.ClearRows(4, 5);
  for (int row : {4, 5}) {
    // ClearRows blanks columns 3 to 78 and leaves the two at each edge, where the screen frame has
    // its sides in columns 2 and 79.
    EXPECT_EQ(Row(row), "xx" + std::string(76, ' ') + "xx") << row;
  }
  // The row range is inclusive and ends at 5, so row 6 keeps its text.
  EXPECT_EQ(Row(6), std::string(80, 'x'));
  tk_.ClearRow(7, 12);
  // ClearRow blanks columns 1 to 79 and leaves column 80 alone. Its second argument is the column
  // where the cursor ends up.
  EXPECT_EQ(Row(7), std::string(79, ' ') + "x");
  EXPECT_EQ(pc_.screen().cursor_row(), 7);
  EXPECT_EQ(pc_.screen().cursor_col(), 12);
}

TEST_F(ToolkitTest, ShowScreenPageClearsOnePageAndShowsTheOther) {
  platform::Screen& scr = pc_.screen();
  for (int page : {0, 3}) {
    scr.SetActivePage(page);
    scr.Locate(1, 1);
    scr.Print("page");
  }
  // Page 3 is still active from the loop, so the checks below show that the call itself makes page
  // 0 active.
  tk_.ShowScreenPage(3, 0);
  EXPECT_EQ(Text(3, 1, 1, 4), "    ");
  EXPECT_EQ(Text(0, 1, 1, 4), "page");
  EXPECT_EQ(scr.active_page(), 0);
  EXPECT_EQ(scr.visible_page(), 0);
}

// ------------------------------------------------------------- value pairs

TEST_F(ToolkitTest, InputValuePairSplitsAtTheComma) {
  std::string text = "5,3";
  std::string first;
  // The text is both input and output: on success it keeps the part after the comma, and the part
  // before it goes to the second argument. With 0 as the last argument the order is not checked,
  // so 5,3 passes.
  EXPECT_TRUE(tk_.InputValuePair(text, first, 12, 0));
  EXPECT_EQ(first, "5");
  EXPECT_EQ(text, "3");
  text = "-1.5,20";
  EXPECT_TRUE(tk_.InputValuePair(text, first, 12, 1));
  EXPECT_EQ(first, "-1.5");
  EXPECT_EQ(text, "20");
  EXPECT_TRUE(Sounds().empty());
}

TEST_F(ToolkitTest, InputValuePairFailuresBeepShowTheMessageAndWait) {
  const std::string comma = "BAD INPUT! Type two values separated by comma, any key to continue...";
  const std::string smaller = "BAD INPUT! First value has to be smaller, any key to continue...";
  const struct {
    const char* text;
    // Nonzero demands that the first value be strictly smaller, so 3,3 fails too. The empty text
    // with 1 gets the comma message, which shows that a missing value is reported ahead of a wrong
    // order.
    int ascending;
    const std::string& message;
    // The column follows the centring rule: the comma message has 69 characters, 40 - 34.5 = 5.5,
    // rounded to 6; the other has 64, 40 - 32 = 8.
    int column;
  } cases[] = {
      {"5,3", 1, smaller, 8}, {"3,3", 1, smaller, 8}, {",3", 0, comma, 6},
      {"5,", 0, comma, 6},    {"53", 0, comma, 6},    {"", 1, comma, 6},
  };
  for (const auto& c : cases) {
    // The log grows across the cases, so it is emptied to let the check below count one beep for
    // this case alone.
    pc_.speaker().ClearLog();
    pc_.screen().Locate(12, 3);
    // Starts left of both message columns, so its first letters would show beside the message if
    // the row were not blanked first.
    pc_.screen().Print("old text");
    // One key for the wait after the message; without it the call would throw ScriptEnded.
    Type(" ");
    std::string text = c.text;
    std::string first = "?";
    EXPECT_FALSE(tk_.InputValuePair(text, first, 12, c.ascending)) << c.text;
    // A failed call replaces the caller's text with N, so the typed input is gone afterwards.
    EXPECT_EQ(text, "N");
    ASSERT_EQ(Sounds().size(), 1u) << c.text;
    EXPECT_EQ(Sounds()[0].kind, SoundEvent::kBeep);
    const int column = c.column;
    EXPECT_EQ(Text(0, 12, column, static_cast<int>(c.message.size())), c.message) << c.text;
    EXPECT_EQ(Text(0, 12, 3, column - 3), std::string(static_cast<size_t>(column - 3), ' '));
    EXPECT_TRUE(pc_.keyboard().empty()) << "the key wait took the key";
  }
}

TEST_F(ToolkitTest, InputValuePairOnRowZeroFailsSilently) {
  for (const char* bad : {"5,3", "53"}) {
    std::string text = bad;
    std::string first;
    EXPECT_FALSE(tk_.InputValuePair(text, first, 0, 1));  // no key queued: no wait
    EXPECT_EQ(text, "N");
  }
  EXPECT_TRUE(Sounds().empty());
  EXPECT_EQ(Row(1), std::string(80, ' '));
}

// ------------------------------------------------------------- menu cursor

class MenuCursorTest : public ToolkitTest {
 protected:
  MenuCursorTest() {
    // The blank after the one-digit items makes all of them six characters wide, the width the
    // redraw test reads back.
    for (int i = 1; i <= 14; ++i) items_.push_back("Item" + std::to_string(i) + (i < 10 ? " " : ""));
  }
  // Row and column of item sel in the two-column menu of 7 rows from 14.
  static std::array<int, 2> Place(int sel) {
    // Item 1 is at row 14, column 8. Item 8 starts the second column: (8 - 1) % 7 = 0, so row 14,
    // column 48. Item 14 is at row 20, column 48.
    return {14 + (sel - 1) % 7, sel <= 7 ? 8 : 48};
  }
  std::vector<std::string> items_;
};

TEST_F(MenuCursorTest, TwoColumnMovesWrapAsDescribed) {
  // Up and Down run through the items in order and wrap between 14 and 1. Right from the left
  // column stays in its row, 3 to 10, but from the right column it goes to the next row on the
  // left, 8 to 2. Left is the reverse. Other keys change nothing.
  const struct {
    int key;
    int from;
    int to;
  } cases[] = {
      {platform::kScanUp, 1, 14},   {platform::kScanUp, 8, 7},    {platform::kScanUp, 5, 4},
      {platform::kScanDown, 7, 8},  {platform::kScanDown, 14, 1}, {platform::kScanDown, 3, 4},
      {platform::kScanRight, 8, 2}, {platform::kScanRight, 3, 10}, {platform::kScanRight, 14, 1},
      {platform::kScanLeft, 2, 8},  {platform::kScanLeft, 1, 14}, {platform::kScanLeft, 10, 3},
      {'A', 5, 5},
  };
  for (const auto& c : cases) {
    int sel = c.from;
    auto [row, col] = Place(c.from);
    // The selection, row and column are updated in place. After them come the rows per column, the
    // first row, the two column positions, the item texts and the normal colours.
    tk_.MoveMenuCursor(c.key, sel, row, col, 7, 14, 8, 48, items_, 7, 0);
    EXPECT_EQ(sel, c.to) << "key " << c.key << " from " << c.from;
    // The extra parentheses keep the macro from splitting its argument at the commas.
    EXPECT_EQ((std::array<int, 2>{row, col}), Place(c.to)) << "key " << c.key << " from " << c.from;
  }
}

TEST_F(MenuCursorTest, RedrawsOldItemNormalAndNewItemReversed) {
  int sel = 1, row = 14, col = 8;
  tk_.MoveMenuCursor(platform::kScanDown, sel, row, col, 7, 14, 8, 48, items_, 7, 1);
  EXPECT_EQ(Text(0, 14, 8, 6), "Item1 ");
  EXPECT_EQ(Attr(14, 8), 0x17);  // 7 on 1
  EXPECT_EQ(Text(0, 15, 8, 6), "Item2 ");
  EXPECT_EQ(Attr(15, 8), 0x71);  // reversed: 1 on 7
  // The new item is written last and reversed, so these checks prove that the normal colours are
  // set again afterwards.
  EXPECT_EQ(pc_.screen().foreground(), 7);
  EXPECT_EQ(pc_.screen().background(), 1);
  // Written with a line end.
  EXPECT_EQ(pc_.screen().cursor_row(), 16);
  EXPECT_EQ(pc_.screen().cursor_col(), 1);
}

TEST_F(MenuCursorTest, SingleColumnWrapsAndIgnoresLeftAndRight) {
  const struct {
    int key;
    int from;
    int to;
  } cases[] = {
      {platform::kScanUp, 1, 5}, {platform::kScanDown, 5, 1}, {platform::kScanUp, 3, 2},
      {platform::kScanDown, 2, 3},
  };
  for (const auto& c : cases) {
    int sel = c.from, row = 9 + c.from, col = 30;
    // A second column position of 0 makes a one-column menu. The list still holds 14 items, so the
    // wrap at 5 comes from the row count and not from the size of the list.
    tk_.MoveMenuCursor(c.key, sel, row, col, 5, 10, 30, 0, items_, 7, 0);
    EXPECT_EQ(sel, c.to);
    EXPECT_EQ(row, 9 + c.to);
    EXPECT_EQ(col, 30);
  }
  // This is a copy of the page, so it keeps the old contents for the comparison after the two
  // calls.
  const platform::TextPage before = pc_.screen().page(0);
  for (int key : {platform::kScanLeft, platform::kScanRight}) {
    int sel = 2, row = 11, col = 30;
    tk_.MoveMenuCursor(key, sel, row, col, 5, 10, 30, 0, items_, 7, 0);
    EXPECT_EQ(sel, 2);
    EXPECT_EQ(row, 11);
    EXPECT_EQ(col, 30);
  }
  EXPECT_EQ(pc_.screen().page(0), before) << "nothing is redrawn";
}

// ------------------------------------------------------------------ colours

TEST_F(ToolkitTest, SetColourDegradesOnMonochromeAndHonoursTheForegroundOnlyRule) {
  // On a monochrome display KORVEL reduces a pair to 7 on 0 or 0 on 7. Background 99 means that
  // just the foreground changes: 13 on 99 over 5 on 3 gives 13 on 3, and the pair stays 5 on 3
  // where KORVEL ignores the request.
  const struct {
    int colour_display;
    int screen_mode;
    Variant variant;
    int fg, bg;
    int want_fg, want_bg;
  } cases[] = {
      {1, 12, Variant::kKorvel, 14, 1, 14, 1},
      {0, 12, Variant::kKorvel, 7, 4, 7, 0},   // normal
      {0, 12, Variant::kKorvel, 0, 7, 0, 7},   // reversed
      {0, 12, Variant::kKorvel, 4, 4, 0, 7},   // equal counts as reversed
      {0, 12, Variant::kPikolan, 7, 4, 7, 4},  // PIKOLAN sets what is asked
      {1, 12, Variant::kKorvel, 13, 99, 13, 3},
      {1, 9, Variant::kKorvel, 13, 99, 13, 3},
      {1, 2, Variant::kKorvel, 13, 99, 5, 3},  // 2-colour mode: unchanged
      {0, 12, Variant::kKorvel, 13, 99, 5, 3},
      {0, 2, Variant::kPikolan, 13, 99, 13, 3},
  };
  for (const auto& c : cases) {
    display_.colour_display = c.colour_display;
    display_.screen_mode = c.screen_mode;
    // Starts each case from a pair that differs from the requested one, so a colour left untouched
    // shows up as 5 or 3.
    pc_.screen().SetColour(5, 3);
    ui::Toolkit tk(pc_, display_, c.variant);
    tk.SetColour(c.fg, c.bg);
    EXPECT_EQ(pc_.screen().foreground(), c.want_fg) << c.fg << " on " << c.bg;
    EXPECT_EQ(pc_.screen().background(), c.want_bg) << c.fg << " on " << c.bg;
  }
}

TEST_F(ToolkitTest, ShowPromptHintKinds) {
  tk_.ShowPromptHint(24, 1);
  EXPECT_EQ(Text(0, 24, 3, 25), "  <<< Answer prompt >>>  ");
  EXPECT_EQ(Attr(24, 3), 0x70);
  EXPECT_EQ(Attr(24, 40), 0x27);  // the rest of the row blanked in 7 on 2
  tk_.ShowPromptHint(23, 2);
  const std::string hint = "  Use arrow keys to select mode and <ENTER> to execute ";
  // The hint has 55 characters and fills columns 24 to 78, up to the last cell inside the screen
  // frame. Columns 3 to 23 are blanked.
  EXPECT_EQ(Text(0, 23, 24, static_cast<int>(hint.size())), hint);
  EXPECT_EQ(Text(0, 23, 3, 21), std::string(21, ' '));
  // The reversed colours stay set after the call, so a caller that prints next must choose its
  // own.
  EXPECT_EQ(pc_.screen().foreground(), 0);
  EXPECT_EQ(pc_.screen().background(), 7);
}

// ------------------------------------------------------------------ editing

class EditLineTest : public ToolkitTest {
 protected:
  // EditLine starts its field at the cursor, here row 5, column 20. The exit key is preset to -1
  // so that a 0 afterwards proves the call wrote it.
  std::string Edit(ui::Toolkit& tk, int max_length) {
    pc_.screen().Locate(5, 20);
    exit_key_ = -1;
    return tk.EditLine(max_length, 15, 1, exit_key_);
  }
  int exit_key_ = -1;
};

TEST_F(EditLineTest, EnterReturnsTheTextAndRewritesIt) {
  // The backspace removes the b, which leaves acd.
  Type("ab\bcd");
  Type("\r");
  EXPECT_EQ(Edit(tk_, 8), "acd");
  EXPECT_EQ(exit_key_, 0);
  EXPECT_EQ(Text(0, 5, 20, 10), "acd       ");
  EXPECT_EQ(Attr(5, 20), 0x1f);
  EXPECT_TRUE(Sounds().empty());
}

TEST_F(EditLineTest, StopsByItselfAtMaxLength) {
  Type("ABCDEFGHIJ");
  EXPECT_EQ(Edit(tk_, 8), "ABCDEFGH");
  EXPECT_EQ(exit_key_, 0);
  EXPECT_FALSE(pc_.keyboard().empty()) << "keys after the eighth are left";
  EXPECT_EQ(Text(0, 5, 20, 8), "ABCDEFGH");
  // Deliberate: KORVEL blanks only the field, so the mark after it stays.
  EXPECT_EQ(Text(0, 5, 28, 1), "_");
  // The mark stands in column 20 + 8 = 28, one past the field, with the blink bit added to 15 on
  // 1.
  EXPECT_EQ(Attr(5, 28), 0x80 | 0x1f);
}

TEST_F(EditLineTest, PikolanBlanksTwoMoreColumns) {
  Type("ABCD");
  EXPECT_EQ(Edit(pik_, 4), "ABCD");
  // The field covers columns 20 to 23, so blanking two more also removes the mark in column 24.
  EXPECT_EQ(Text(0, 5, 20, 7), "ABCD   ");
}

TEST_F(EditLineTest, ShowsTheBlinkingMarkWhileTyping) {
  Type("xy");
  EXPECT_THROW(Edit(tk_, 8), platform::ScriptEnded);  // stopped while waiting
  EXPECT_EQ(Text(0, 5, 20, 3), "xy_");
  EXPECT_EQ(Attr(5, 21), 0x1f);
  EXPECT_EQ(Attr(5, 22), 0x9f);  // blinking white on blue
}

TEST_F(EditLineTest, EscReturnsTheEscCharacter) {
  Type("ab");
  Type("\x1b");
  // What was typed before Esc is dropped. The exit key stays 0, so a caller has to recognise Esc
  // by the returned text.
  EXPECT_EQ(Edit(tk_, 8), "\x1b");
  EXPECT_EQ(exit_key_, 0);
}

TEST_F(EditLineTest, ExtendedKeyEndsWithItsScanCodeAndNoText) {
  Type("abc");
  Press(platform::kScanF1);
  // An empty result alone is ambiguous: a plain Enter gives it too. The exit key tells them apart,
  // 59 for F1 here and 0 for Enter below.
  EXPECT_EQ(Edit(tk_, 8), "");
  EXPECT_EQ(exit_key_, 59);
  EXPECT_EQ(Text(0, 5, 20, 9), std::string(9, ' ')) << "field and mark blanked";
  // The next call starts with exitKey 0 again.
  Type("\r");
  EXPECT_EQ(Edit(tk_, 8), "");
  EXPECT_EQ(exit_key_, 0);
}

TEST_F(EditLineTest, BackspaceAtTheStartSoundsALowTone) {
  Type("\b");
  Type("\x01");  // ignored
  Type("z\r");
  EXPECT_EQ(Edit(tk_, 8), "z");
  // One sound in all, so the ignored control character is silent.
  ASSERT_EQ(Sounds().size(), 1u);
  EXPECT_EQ(Sounds()[0].kind, SoundEvent::kTone);
  EXPECT_EQ(Sounds()[0].hz, 60);
  EXPECT_EQ(Sounds()[0].ticks, 1);
}

TEST_F(ToolkitTest, ReadFieldAtCursorStartsRightOfTheCursor) {
  pc_.screen().Locate(1, 10);
  Type("ab\bc");
  EXPECT_THROW(
      {
        int exit_key = -1;
        tk_.ReadFieldAtCursor(5, 7, exit_key);
      },
      platform::ScriptEnded);
  // Column 10, where the cursor stood, stays blank; the field runs from column 11 and the mark
  // follows the text in column 13.
  EXPECT_EQ(Text(0, 1, 10, 5), " ac_ ");

  pc_.screen().Locate(2, 10);
  // The first backspace finds an empty field and sounds the tone. HELLO then fills the five
  // places, so the call returns before the exclamation mark can count.
  Type("\bHELLO!");
  int exit_key = -1;
  EXPECT_EQ(tk_.ReadFieldAtCursor(5, 7, exit_key), "HELLO");
  EXPECT_EQ(exit_key, 0);
  // Unlike KORVEL's EditLine, a full field here also has the mark behind it blanked, in column 16.
  EXPECT_EQ(Text(0, 2, 10, 7), " HELLO ");
  ASSERT_EQ(Sounds().size(), 1u);
  EXPECT_EQ(Sounds()[0].hz, 60);

  pc_.screen().Locate(3, 10);
  // An exclamation mark left over from the field above would be read ahead of these digits, but
  // Down discards the text, so the result is the same.
  Type("12");
  Press(platform::kScanDown);
  EXPECT_EQ(tk_.ReadFieldAtCursor(5, 7, exit_key), "");
  EXPECT_EQ(exit_key, platform::kScanDown);
  EXPECT_EQ(Text(0, 3, 10, 7), std::string(7, ' '));
  // After an extended key the cursor is back at the start of the field, one right of where it
  // stood before the call.
  EXPECT_EQ(pc_.screen().cursor_col(), 11);

  pc_.screen().Locate(4, 10);
  Type("9\x1b");
  EXPECT_EQ(tk_.ReadFieldAtCursor(5, 7, exit_key), "\x1b");
  EXPECT_EQ(exit_key, 0);
}

// ------------------------------------------------------------------ message

TEST_F(ToolkitTest, ShowMessageDrawsOnTheWorkPageWaitsAndRestores) {
  platform::Screen& scr = pc_.screen();
  scr.Locate(2, 1);
  scr.Print("under the window");
  std::string one = "First line";
  std::string two = "Second";
  // No key: the run stops at the key wait, with the window on show.
  EXPECT_THROW(tk_.ShowMessage(2, 0, 3, one, two, 10, 15), platform::ScriptEnded);
  EXPECT_EQ(scr.active_page(), 3);
  EXPECT_EQ(scr.visible_page(), 3);
  EXPECT_EQ(Text(3, 2, 1, 16), "under the window");  // page 0 copied
  // Frame rows 15..21 (2 lines + 4), columns 10..70, in 7 on 4.
  EXPECT_EQ(Text(3, 15, 10, 1), std::string(1, C(218)));
  EXPECT_EQ(Text(3, 15, 70, 1), std::string(1, C(191)));
  EXPECT_EQ(Text(3, 21, 10, 1), std::string(1, C(192)));
  EXPECT_EQ(Text(3, 21, 70, 1), std::string(1, C(217)));
  EXPECT_EQ(Attr(15, 10, 3), 0x47);
  // The first text stands two rows below the top of the frame, 15 + 2 = 17. The second text and
  // the key prompt follow directly, with a blank row above and below the group.
  EXPECT_EQ(Text(3, 17, 35, 10), "First line");
  EXPECT_EQ(Text(3, 18, 37, 6), "Second");
  EXPECT_EQ(Text(3, 19, 29, 22), "any key to continue...");
  EXPECT_EQ(Text(3, 16, 11, 59), std::string(59, ' '));
  EXPECT_EQ(Text(3, 20, 11, 59), std::string(59, ' '));
  // Both tones are already logged although the call ended in the key wait, so they sound before
  // it.
  ASSERT_EQ(Sounds().size(), 2u);
  EXPECT_EQ(Sounds()[0].hz, 120);
  EXPECT_EQ(Sounds()[0].ticks, 2);
  EXPECT_EQ(Sounds()[1].hz, 100);
  EXPECT_EQ(Sounds()[1].ticks, 2);

  // With a key: page 3 cleared, page 0 shown, the texts cleared.
  Type("k");
  tk_.ShowMessage(2, 0, 3, one, two, 10, 15);
  EXPECT_TRUE(one.empty());
  EXPECT_TRUE(two.empty());
  EXPECT_EQ(scr.active_page(), 0);
  EXPECT_EQ(scr.visible_page(), 0);
  EXPECT_EQ(Text(3, 17, 35, 10), std::string(10, ' '));
  // The window was drawn on the work page alone, so page 0 needs no repair.
  EXPECT_EQ(Row(17), std::string(80, ' '));
  EXPECT_TRUE(pc_.keyboard().empty());
}

TEST_F(ToolkitTest, ShowMessageOfOneLine) {
  // The source text goes on page 1 and page 0 is made active again, so finding it on page 2 proves
  // that the call copies the page it is given, not the active one.
  pc_.screen().SetActivePage(1);
  pc_.screen().Locate(1, 1);
  pc_.screen().Print("source");
  pc_.screen().SetActivePage(0);
  // tk_ was built before this change, so the toolkit has to look at display_ when it sets colours,
  // not keep a copy from its construction.
  display_.colour_display = 0;  // 7 on 4 becomes normal text on monochrome
  EXPECT_THROW(tk_.ShowMessage(1, 1, 2, std::string_view("Only"), std::string_view(""), 20, 10),
               platform::ScriptEnded);
  EXPECT_EQ(Text(2, 1, 1, 6), "source");
  // One line of text gives 1 + 4 = 5 rows below the top row 10, so the bottom edge is in row 15
  // and the prompt moves up to row 13.
  EXPECT_EQ(Text(2, 15, 20, 1), std::string(1, C(192)));  // rows 10..15
  EXPECT_EQ(Text(2, 12, 38, 4), "Only");
  EXPECT_EQ(Text(2, 13, 29, 22), "any key to continue...");
  EXPECT_EQ(Attr(10, 20, 2), 0x07);
}

}  // namespace
