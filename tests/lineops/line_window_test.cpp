// The window of the line operations: its layout, the list, the prompt line,
// picking, and the screen area put back.
#include <gtest/gtest.h>

#include <algorithm>

#include "lineops/line_window.h"
#include "lineops_fixture.h"

namespace lineopstest {
namespace {

using lineops::LayOutWindow;

TEST(WindowLayout, ColumnsFollowTheFreeRows) {
  struct Case {
    int lines, text_rows;
    int columns, rows, text_column, x0, x1, bottom;
  };
  const Case cases[] = {
      {3, 60, 1, 3, 54, 405, 617, 52},     // 55 free rows
      {55, 60, 1, 55, 54, 405, 617, 468},  // exactly the free rows
      {56, 60, 2, 28, 28, 197, 617, 252},
      {40, 25, 2, 20, 28, 197, 617, 188},  // 40 / 2 = 20 free rows
      {41, 25, 3, 14, 4, 5, 633, 140},     // 41 / 2 = 20.5: three columns
      {60, 25, 3, 20, 4, 5, 633, 188},
      {60, 43, 2, 30, 28, 197, 617, 268},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lines << " lines, " << c.text_rows << " rows");
    const lineops::WindowLayout w = LayOutWindow(c.lines, c.text_rows);
    EXPECT_EQ(w.columns, c.columns);
    EXPECT_EQ(w.rows, c.rows);
    EXPECT_EQ(w.first_text_column, c.text_column);
    EXPECT_EQ(w.x0, c.x0);
    EXPECT_EQ(w.x1, c.x1);
    EXPECT_EQ(w.top, 12);
    EXPECT_EQ(w.bottom, c.bottom);
    EXPECT_EQ(w.area_bottom, c.bottom + 4);
  }
}

TEST(StylePattern, RoundsTheStoredStyleToSixteenBits) {
  EXPECT_EQ(lineops::StylePattern(-1.0f), 0xFFFF);
  EXPECT_EQ(lineops::StylePattern(-21846.0f), 0xAAAA);
  EXPECT_EQ(lineops::StylePattern(30583.4f), 0x7777);
  EXPECT_EQ(lineops::StylePattern(-3856.0f), 0xF0F0);
}

TEST_F(LineOpsTest, ListShowsPanelSampleNameAndCodes) {
  AddLine("ALPHA", 'B', 'V', '1');
  AddLine("BETA", 'Q', 'H', '2');
  AddLine("GAMMA", 'I', 'V', '2');
  AddLine("HIDDEN");  // in no panel: not listed
  store().Line[2].LineStyle[1] = -21846.0f;  // AAAA hex
  store().PanelMember[1][1] = 2;             // highlighted
  store().PanelMember[2][2] = 1;
  store().PanelMember[3][2] = 1;             // listed once, with its first panel
  store().PanelMember[3][3] = -1;
  store().PanelCount = store().PanelTotal = 3;
  PaintBackground();

  RunUntilWait(lineops::kStatus, {});

  // Four lines: one column at text column 54, four rows.
  EXPECT_EQ(TextAt(3, 54, 21), "Panel  Line     C/M/O");
  EXPECT_EQ(ColourAt(3, 54), 14);
  EXPECT_EQ(TextAt(4, 54, 21), " 1     ALPHA    B/V/1");
  EXPECT_EQ(TextAt(5, 54, 21), " 2     BETA     Q/H/2");
  EXPECT_EQ(TextAt(6, 54, 21), " 3     GAMMA    I/V/2");
  EXPECT_EQ(TextAt(7, 54, 21), std::string(21, ' '));
  EXPECT_EQ(ColourAt(4, 61), 7);

  const platform::Screen& scr = pc_.screen();
  // Samples from x 440 to 463 on pixel row 8 x row - 5, inphase 2 lower.
  // Line 1 (highlighted): conductivity 4 + 8, inphase 3 + 8.
  EXPECT_EQ(scr.Point(440, 27), 12);
  EXPECT_EQ(scr.Point(463, 27), 12);
  EXPECT_EQ(scr.Point(464, 27), 0);
  EXPECT_EQ(scr.Point(439, 27), 0);
  EXPECT_EQ(scr.Point(440, 29), 11);
  // Line 2: conductivity only, dashed.
  EXPECT_EQ(scr.Point(440, 35), 4);
  EXPECT_EQ(scr.Point(441, 35), 0);
  EXPECT_EQ(scr.Point(440, 37), 0);
  // Line 3: inphase only.
  EXPECT_EQ(scr.Point(440, 43), 0);
  EXPECT_EQ(scr.Point(440, 45), 3);

  // The box: outline 7, inside 0, to pixel row 8 x 4 + 28.
  EXPECT_EQ(scr.Point(405, 12), 7);
  EXPECT_EQ(scr.Point(617, 60), 7);
  EXPECT_EQ(scr.Point(500, 60), 7);
  EXPECT_EQ(scr.Point(406, 13), 0);
  EXPECT_EQ(scr.Point(404, 13), (404 / 3 + 13 / 5) % 16);  // outside untouched
}

TEST_F(LineOpsTest, CurveSamplesFollowThePlottedComponents) {
  AddLine("BOTH", 'B');
  store().PanelMember[1][1] = 1;
  store().PanelCount = store().PanelTotal = 1;
  store().PlotComponentSel = 'I';
  RunUntilWait(lineops::kStatus, {});
  EXPECT_EQ(pc_.screen().Point(440, 27), 0);
  EXPECT_EQ(pc_.screen().Point(440, 29), 3);
}

TEST_F(LineOpsTest, TwoColumnWindowHasHeadersAndDivider) {
  k_.GraphicTextRows = 8;  // 3 free rows
  Setup({{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 1, 1}});
  RunUntilWait(lineops::kStatus, {});
  EXPECT_EQ(TextAt(3, 28, 5), "Panel");
  EXPECT_EQ(TextAt(3, 54, 5), "Panel");
  EXPECT_EQ(TextAt(6, 28, 9), " 3     L3");
  EXPECT_EQ(TextAt(4, 54, 9), " 3     L4");
  EXPECT_EQ(TextAt(5, 54, 9), " 3     L5");
  EXPECT_EQ(pc_.screen().Point(408, 30), 7);  // between the list columns
  // " press any key " on row R + 4 = 7, centred on the box.
  EXPECT_EQ(TextAt(7, 43, 15), " press any key ");
}

TEST_F(LineOpsTest, StatusPutsTheScreenAreaBackExactly) {
  Setup({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  PaintBackground();
  const std::vector<uint8_t> before = pc_.screen().framebuffer();

  int16_t code = lineops::kStatus;
  Type({Ch('x')});
  lineops::LineOperation(k_, code);
  EXPECT_EQ(pc_.screen().framebuffer(), before);
  EXPECT_TRUE(pc_.keyboard().empty());

  // Seen while it waits: three lines give row R + 4 = 7 and column
  // ((617 - 405) / 2 + 405) / 8 - 8 = 55.875, rounded.
  RunUntilWait(lineops::kStatus, {});
  EXPECT_NE(pc_.screen().framebuffer(), before);
  EXPECT_EQ(TextAt(7, 56, 15), " press any key ");
  EXPECT_EQ(code, lineops::kStatus);
}

TEST_F(LineOpsTest, PromptLineShowsTitleAndHint) {
  struct Case {
    int16_t code;
    std::string_view title, hint;
  };
  const Case cases[] = {
      {lineops::kParameters, lineops::kParametersTitle, lineops::kPickOneHint},
      {lineops::kSelect, lineops::kSelectTitle, lineops::kSelectHint},
      {lineops::kMerge, lineops::kMergeTitle, lineops::kMergeHint},
  };
  Setup({{1, 0}, {0, 1}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    RunUntilWait(c.code, {});
    const std::string expected = std::string(c.title) + std::string(c.hint);
    EXPECT_EQ(TextAt(1, 1, expected.size()), expected);
    EXPECT_EQ(ColourAt(1, 1), 14);
    EXPECT_EQ(ColourAt(1, static_cast<int>(c.title.size()) + 1), 7);
    // The mark on the first listed line, one column left of the list.
    EXPECT_EQ(TextAt(4, 53, 1), "*");
    EXPECT_EQ(ColourAt(4, 53), 13);
  }
  EXPECT_EQ(lineops::kSelectHint,
            "Up/Dn & <ENTER> to select - (E)nd, or (A)ll, (I)nvert, <Esc> exit");
}

TEST_F(LineOpsTest, PickingTheSamePlaceTwiceSoundsAndKeepsOneEntry) {
  Setup({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  RunUntilWait(lineops::kSelect, {kDown, kEnter, kEnter});
  EXPECT_EQ(Tones(), (std::vector<std::pair<double, double>>{{200, 1}}));
  EXPECT_EQ(TextAt(5, 53, 1), "*");
  EXPECT_EQ(TextAt(5, 76, 2), " 1");  // order number 23 columns right of the mark
  EXPECT_EQ(TextAt(4, 53, 1), " ");   // the mark has left the first row

  pc_.keyboard().Clear();
  store().PanelCount = 3;
  SetTable({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  EXPECT_EQ(Run(lineops::kSelect, {kDown, kEnter, kEnter, Ch('e')}), lineops::kSelect);
  EXPECT_EQ(GetTable(3), (Table{{-1, 0, 0}, {0, 2, 0}, {0, 0, -1}}));
  EXPECT_EQ(store().PanelCount, 1);
}

TEST_F(LineOpsTest, MarkStopsAtTheListEndsWithTones) {
  Setup({{1, 0}, {0, 1}});
  RunUntilWait(lineops::kSelect, {kUp, kDown, kDown});
  EXPECT_EQ(Tones(), (std::vector<std::pair<double, double>>{{100, 4}, {1000, 1}}));
  EXPECT_EQ(TextAt(5, 53, 1), "*");
}

TEST_F(LineOpsTest, MarkMovesAcrossListColumns) {
  k_.GraphicTextRows = 8;  // 3 free rows: 5 lines in two columns of 3
  Setup({{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}});
  RunUntilWait(lineops::kSelect, {kDown, kDown, kDown});
  EXPECT_EQ(TextAt(4, 53, 1), "*");  // row 4 of the second list column
  EXPECT_EQ(TextAt(6, 27, 1), " ");

  pc_.keyboard().Clear();
  SetTable({{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}});
  store().PanelCount = 5;
  // Down to place 5, past the last line (tone), up over the column edge to
  // place 3: lines 5 and 3 picked.
  const int16_t code = Run(lineops::kSelect, {kDown, kDown, kDown, kDown, kEnter, kDown, kUp,
                                              kUp, kEnter, Ch('E')});
  EXPECT_EQ(code, lineops::kSelect);
  EXPECT_EQ(GetTable(5), (Table{{-1, 0, 0, 0, 0},
                                {0, -1, 0, 0, 0},
                                {0, 0, 2, 0, 0},
                                {0, 0, 0, -1, 0},
                                {0, 0, 0, 0, 2}}));
  EXPECT_EQ(store().PanelCount, 2);
}

TEST_F(LineOpsTest, PickingPutsTheAreaBackAndKeepsTheColour) {
  Setup({{1, 0}, {0, 1}});
  PaintBackground();
  const std::vector<uint8_t> before = pc_.screen().framebuffer();
  pc_.screen().SetForeground(7);
  EXPECT_EQ(Run(lineops::kSelect, {kEnter, kDown, kEnter, kEsc}), lineops::kSelect);
  // Row 1 (the prompt line, pixel rows 0-7) is the plot screen's to redraw.
  const size_t row2 = 8 * 640;
  const std::vector<uint8_t>& after = pc_.screen().framebuffer();
  EXPECT_TRUE(std::equal(before.begin() + row2, before.end(), after.begin() + row2));
  EXPECT_EQ(pc_.screen().foreground(), 7);
  EXPECT_EQ(GetTable(2), (Table{{1, 0}, {0, 1}}));  // Esc: nothing changed
}

TEST_F(LineOpsTest, ExtendedKeysOtherThanUpAndDownAreIgnored) {
  Setup({{1, 0}, {0, 1}});
  EXPECT_EQ(Run(lineops::kSelect, {kF1, Key::Extended(77), Ch('z'), kDown, kEnter, Ch('e')}),
            lineops::kSelect);
  EXPECT_EQ(GetTable(2), (Table{{-1, 0}, {0, 2}}));
}

}  // namespace
}  // namespace lineopstest
