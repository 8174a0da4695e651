// The curve edit mode (F3): the line choice, the cursor and its rules, the
// keys that change the working copy, the windows and what leaving does to
// the panels.
#include <string>
#include <vector>

#include "edit_fixture.h"

namespace plottest {
namespace {

// Readings every 10 stations from 0, all of one value.
std::vector<Pt> Flat(int points, float value, float step = 10) {
  // Counting starts at point 0, so Flat(5, 50) ends at station 40, not 50.
  std::vector<Pt> out;
  for (int i = 0; i < points; ++i) out.push_back({step * static_cast<float>(i), value, 1});
  return out;
}

class EditMode : public EditTest {
 protected:
  // Returned by value: the tests keep it as a snapshot and compare it with the screen after
  // further drawing.
  std::vector<uint8_t> Frame() const { return pc_->screen().framebuffer(); }
  // The framebuffer below text row 1, which the status line rewrites.
  std::vector<uint8_t> BelowRow1() const {
    // One byte per pixel and 640 pixels to a row, so text row 1 takes the first 640 * 8 bytes. The
    // offset fits the default mode 12.
    const auto& fb = pc_->screen().framebuffer();
    return std::vector<uint8_t>(fb.begin() + 640 * 8, fb.end());
  }
};

TEST_F(EditMode, NoMemberLineGivesTheMessage) {
  Start();
  AddLine(S(), "A", 'Q', 'V', '1', Flat(3, 50));
  Plot();
  // The line stays in the store and on the drawn plot; taking it out of its panel is enough to
  // leave nothing to choose.
  S().PanelMember[1][1] = 0;
  Type({Ch('x')});
  // WatchRow1 wraps the steps already queued, so it has to follow Type; keys queued later would go
  // unrecorded.
  WatchRow1();
  EXPECT_TRUE(Edit());
  EXPECT_TRUE(Seen("No curve to edit, any key to continue..."));
  EXPECT_TRUE(Heard(100, 5));
}

TEST_F(EditMode, LineChoiceTogglesAndEscPutsTheScreenBack) {
  Start();
  AddLine(S(), "A", 'Q', 'V', '1', Flat(3, 50));
  AddLine(S(), "B", 'B', 'H', '2', Flat(3, 40));
  Plot();
  const std::vector<uint8_t> before = BelowRow1();
  Type({kDown, kDown, kEsc});
  WatchRow1();
  EXPECT_TRUE(Edit());
  // Row 1 is recorded before each key, so seen_[n] shows the effect of the first n keys: line A at
  // the start, B after one Down, A again after the second.
  EXPECT_EQ(seen_[0].substr(0, 51), "Edit Mode      press <ENTER> to access line A Q/V/1");
  EXPECT_NE(seen_[1].find("line B B/H/2"), std::string::npos) << seen_[1];
  EXPECT_NE(seen_[2].find("line A Q/V/1"), std::string::npos) << seen_[2];
  EXPECT_TRUE(Heard(60, 2));  // wrapping round
  EXPECT_TRUE(BelowRow1() == before);
}

TEST_F(EditMode, OneLineIsTakenAtOnce) {
  Start();
  AddLine(S(), "A", 'Q', 'V', '1', Flat(3, 50));
  Plot();
  Type({Ch('x')});
  WatchRow1();
  Edit();
  // A single line needs no choice: its status line is up before the first key is read.
  EXPECT_EQ(seen_[0].substr(0, 12), "L:A St: 0   ");
  EXPECT_EQ(seen_[0].substr(62, 16), "(H)elp <Esc>quit");
}

TEST_F(EditMode, ComponentQuestionOnlyForBothComponentsPlotted) {
  Start();
  // Both letters matter: the line carries both components and the plot shows both. The 'Q' line of
  // the test above gets no such question.
  AddLine(S(), "A", 'B', 'V', '1', Flat(3, 50));
  Plot('B');
  Type({Ch('i')});
  WatchRow1();
  Edit();
  EXPECT_EQ(seen_[0].substr(1, 61), "Component to edit (C)onductivity or (I)nphase (default is C):");
}

TEST_F(EditMode, CursorRules) {
  Start();
  // Stations running downwards, a comment marker and a skipped reading.
  AddLine(S(), "A", 'Q', 'V', '1',
          {{100, 50, 1}, {90, 50, 1}, {90, 0, 0, -1}, {80, 50, 1}, {70, 8000, 1}, {60, 50, 1}});
  Plot();
  plot::CurveEditor ed(*k_, st_, plot::kEditMode);
  ASSERT_TRUE(ed.Begin(1, 'Q'));
  // Stations fall from 100 to 60 while point numbers rise. The arrows follow the screen, so Left
  // goes to a lower station and a higher point: 1, 2, 4, 6. Point 3 is the comment marker and
  // point 5 holds 8000.
  EXPECT_EQ(ed.direction(), -1);
  EXPECT_EQ(ed.cursor(), 1);
  ed.HandleKey(kRight);  // off the line's end on the right: refused
  EXPECT_EQ(ed.cursor(), 1);
  EXPECT_TRUE(Heard(100, 0.5));
  ed.HandleKey(kLeft);
  EXPECT_EQ(ed.cursor(), 2);
  ed.HandleKey(kLeft);  // over the comment marker
  EXPECT_EQ(ed.cursor(), 4);
  ed.HandleKey(kLeft);  // over the skipped reading
  EXPECT_EQ(ed.cursor(), 6);
  ed.HandleKey(kRight);
  EXPECT_EQ(ed.cursor(), 4);
}

TEST_F(EditMode, FirstPositionInThePlotRangeOrTheMessage) {
  Start();
  S().PlotStationFrom = 25;
  AddLine(S(), "A", 'Q', 'V', '1', Flat(5, 50));
  Plot();
  {
    // The points stand at 0, 10, 20, 30 and 40. A range from 25 passes over the first three; the
    // range 60 to 90 further down holds no point, which brings the message.
    plot::CurveEditor ed(*k_, st_, plot::kEditMode);
    ASSERT_TRUE(ed.Begin(1, 'Q'));
    EXPECT_EQ(ed.cursor(), 4);  // station 30
  }
  S().PlotStationFrom = 60;
  S().PlotStationTo = 90;
  Type({Ch('x')});
  WatchRow1();
  Edit();
  EXPECT_TRUE(Seen("Range of display does not match range of line, any key to continue"));
  EXPECT_TRUE(Heard(150, 1));
}

TEST_F(EditMode, AllEqualStationsCountAsRising) {
  Start();
  AddLine(S(), "A", 'Q', 'V', '1', {{50, 10, 1}, {50, 20, 1}, {50, 30, 1}});
  Plot();
  plot::CurveEditor ed(*k_, st_, plot::kEditMode);
  ASSERT_TRUE(ed.Begin(1, 'Q'));
  // Stations that neither rise nor fall give 1, and Right then goes by point number, from 1 to 2,
  // though the station stays 50.
  EXPECT_EQ(ed.direction(), 1);
  ed.HandleKey(kRight);
  EXPECT_EQ(ed.cursor(), 2);
}

TEST_F(EditMode, ValueChangeLeftWithEscIsKept) {
  Start();
  AddLine(S(), "A", 'Q', 'V', '1', Flat(4, 50));
  Plot();
  // '3' sets the step to 0.1 and '5' to 10, so point 2 goes 50.1, 50.2, 50.1, 60.1. Esc leaves the
  // curve, and R answers with Replace, which writes the working copy to the store.
  Type({kRight, Ch('3'), kUp, kUp, kDown, Ch('5'), kUp, kEsc, Ch('R')});
  Edit();
  // The comparison is exact, so the sum is built in the same float steps; a literal 60.1f could
  // differ in the last bits.
  float v = 50;  // in the editor's single precision
  v += 0.1f;
  v += 0.1f;
  v -= 0.1f;
  v += 10.0f;
  EXPECT_EQ(Conds(1), (std::vector<float>{50, v, 50, 50}));
}

TEST_F(EditMode, ValueWindowShowsStepOriginalNewAndCorrection) {
  Start();
  AddLine(S(), "A", 'Q', 'V', '1', Flat(4, 50));
  Plot();
  plot::CurveEditor ed(*k_, st_, plot::kEditMode);
  ASSERT_TRUE(ed.Begin(1, 'Q'));
  // No step key was pressed, so the step is 1: 50 becomes 51, and the correction is new minus
  // original.
  ed.HandleKey(kUp);
  // Cursor left of the middle and above it: the window right and low.
  At(37, 54, "   Step 1    ");
  At(39, 54, "ORG:   50.000");
  At(40, 54, "NEW:   51.000");
  At(42, 54, "COR:    1.000");
  ed.HandleKey(Ch('2'));
  At(37, 54, "   Step .01  ");
  // Column 54 starts at x = 53 * 8 = 424 and row 37 at y = 36 * 8 = 288, so the frame's corner
  // lies 4 pixels outside the text both ways. The pixel diagonally beyond it must stay untouched.
  EXPECT_EQ(Px(419, 283), 0);
  EXPECT_EQ(Px(420, 284), 14);   // the frame's corner
  EXPECT_EQ(Px(531, 337), 14);
  // Right closes the window and puts the screen back.
  ed.HandleKey(kRight);
  EXPECT_EQ(GText(39, 54, 4), "    ");
  EXPECT_EQ(Px(420, 284), 0);
}

TEST_F(EditMode, AValueFarOffOnlySoundsButStillChanges) {
  Start();
  AddLine(S(), "A", 'Q', 'V', '1', Flat(3, 50));
  Plot();
  plot::CurveEditor ed(*k_, st_, plot::kEditMode);
  ASSERT_TRUE(ed.Begin(1, 'Q'));
  // With a step of 1000, six presses of Up take 50 to 6050, at row 470 - 27951 = -27481. The
  // seventh gives 7050 and row -32101: the drawing is left out, but the value is taken.
  ed.HandleKey(Ch('7'));
  for (int i = 0; i < 6; ++i) ed.HandleKey(kUp);  // 6050: row 470 - 6050 x 4.62
  EXPECT_FALSE(Heard(100, 1));
  const std::vector<uint8_t> before = Frame();
  ed.HandleKey(kUp);  // 7050 lies 31000 rows and more away: nothing is drawn
  EXPECT_TRUE(Heard(100, 1));
  EXPECT_EQ(ed.cursor_value(), 7050);
  At(40, 54, "NEW: 7050.000");
  int changed = 0;  // outside the window's value rows
  const std::vector<uint8_t> after = Frame();
  for (int y = 8; y < 480; ++y) {
    // Pixel rows 304 to 343 are text rows 39 to 43, where the window prints its values. Starting
    // at y = 8 leaves out the status line.
    if (y >= 304 && y <= 343) continue;
    for (int x = 0; x < 640; ++x) {
      const size_t i = static_cast<size_t>(y * 640 + x);
      changed += after[i] != before[i];
    }
  }
  EXPECT_EQ(changed, 0);
}

TEST_F(EditMode, DeletedPointIsPassedOverMovingBack) {
  Start();
  AddLine(S(), "A", 'Q', 'V', '1', Flat(4, 50));
  Plot();
  plot::CurveEditor ed(*k_, st_, plot::kEditMode);
  ASSERT_TRUE(ed.Begin(1, 'Q'));
  ed.HandleKey(kRight);
  ed.HandleKey(kDel);
  // 8000 is the value of a skipped reading, so the cursor treats a deleted point like one: it
  // moves on to 3, and Left then goes straight to 1.
  EXPECT_EQ(ed.WVal(2), 8000);
  EXPECT_EQ(ed.cursor(), 3);
  ed.HandleKey(kLeft);
  EXPECT_EQ(ed.cursor(), 1);
  EXPECT_EQ(S().Point[2].Cond, 50);  // the store waits for Replace
}

TEST_F(EditMode, TagsAndShifts) {
  // Enter tags the point and moves on by one. So {1, 2} goes Right to 2, tags it, stands on 3,
  // goes Right to 5 and tags that: the shift covers points 2 to 5, both ends included.
  struct Case {
    const char* what;
    std::vector<int> tag_moves;  // Right presses before each tag
    std::vector<float> after;    // the working values after PgUp with step 10
  };
  for (const Case& c : {
           Case{"no tags: the whole curve", {}, {60, 60, 60, 60, 60, 60, 8000}},
           Case{"two tags: from the first to the second", {1, 2}, {50, 60, 60, 60, 60, 50, 8000}},
           Case{"three tags: the whole curve", {0, 1, 1}, {60, 60, 60, 60, 60, 60, 8000}},
       }) {
    Start();
    std::vector<Pt> points = Flat(7, 50);
    // A skipped reading has to stay at 8000 through a shift; with the step added it would read
    // 8010 and no longer be recognised.
    points[6].cond = 8000;
    AddLine(S(), "A", 'Q', 'V', '1', points);
    Plot();
    plot::CurveEditor ed(*k_, st_, plot::kEditMode);
    ASSERT_TRUE(ed.Begin(1, 'Q'));
    for (int moves : c.tag_moves) {
      for (int i = 0; i < moves; ++i) ed.HandleKey(kRight);
      ed.HandleKey(kEnter);
    }
    ed.HandleKey(Ch('5'));
    ed.HandleKey(kPgUp);
    std::vector<float> values;
    for (int i = 1; i <= 7; ++i) values.push_back(ed.WVal(i));
    EXPECT_EQ(values, c.after) << c.what;
    // A tag holds its own copy of the value, which has to move with the curve.
    for (const plot::Tag& t : ed.tags()) EXPECT_EQ(t.value, 60) << c.what;
  }
}

TEST_F(EditMode, TaggingAStationAgainKeepsTheNewerValue) {
  Start();
  AddLine(S(), "A", 'Q', 'V', '1', Flat(4, 50));
  Plot();
  plot::CurveEditor ed(*k_, st_, plot::kEditMode);
  ASSERT_TRUE(ed.Begin(1, 'Q'));
  ed.HandleKey(kEnter);
  EXPECT_EQ(ed.cursor(), 2);
  ed.HandleKey(kLeft);
  ed.HandleKey(kUp);
  ed.HandleKey(kEnter);
  // The first Enter tagged station 0 with 50. Back on it, Up gives 51, and the second Enter
  // replaces that tag instead of adding another.
  ASSERT_EQ(ed.tags().size(), 1u);
  EXPECT_EQ(ed.tags()[0].station, 0);
  EXPECT_EQ(ed.tags()[0].value, 51);
  ed.HandleKey(kCtrlEnter);
  EXPECT_TRUE(ed.tags().empty());
}

TEST_F(EditMode, TheTwoHundredFirstTagIsRefused) {
  Start();
  // The points run to station 2010, so the plot range has to reach past the usual 100 to hold
  // them.
  S().PlotStationTo = 2100;
  AddLine(S(), "A", 'Q', 'V', '1', Flat(202, 50));
  Plot();
  plot::CurveEditor ed(*k_, st_, plot::kEditMode);
  ASSERT_TRUE(ed.Begin(1, 'Q'));
  for (int i = 0; i < 200; ++i) ed.HandleKey(kEnter);
  EXPECT_EQ(ed.tags().size(), 200u);
  // Point 202 is still free to move to, so a cursor left on 201 shows the refusal and not the
  // line's end.
  Then([&] { At(1, 1, "Maximum number of tags is 200, any key to continue..."); }, Ch('x'));
  ed.HandleKey(kEnter);
  EXPECT_EQ(ed.tags().size(), 200u);
  EXPECT_EQ(ed.cursor(), 201);  // the cursor stays
}

TEST_F(EditMode, HomeMakesASegmentOnlyWhereNoneStarts) {
  Start();
  AddLine(S(), "A", 'Q', 'V', '1', {{0, 50, 1}, {10, 50, 1, 2}, {20, 50, 1}});
  Plot();
  plot::CurveEditor ed(*k_, st_, plot::kEditMode);
  ASSERT_TRUE(ed.Begin(1, 'Q'));
  ed.HandleKey(kRight);
  // No key is queued here, so a question would run out of keys and fail the test.
  ed.HandleKey(kHome);  // already a segment start: no question
  EXPECT_EQ(S().Point[2].PointFlag, 2);
  ed.HandleKey(kRight);
  Then([&] { At(1, 26, "<Esc>quit, <CR>new segment, or type name:"); }, kEnter);
  ed.HandleKey(kHome);
  // The new flag reaches the store at once, unlike a changed value, and the working copy gets it
  // too.
  EXPECT_EQ(S().Point[3].PointFlag, 2);
  EXPECT_EQ(ed.WFlag(3), 2);
  EXPECT_EQ(Text(1, 26, 53), std::string(53, ' '));
}

TEST_F(EditMode, SplitKeepsEveryLineItsOwnRecords) {
  Start();
  AddLine(S(), "A", 'Q', 'V', '1', Flat(5, 50));
  AddLine(S(), "B", 'Q', 'V', '1', {{0, 40, 1, 1}, {10, 40, 1}});
  AddLine(S(), "C", 'Q', 'V', '1', Flat(2, 30));
  for (int line = 1; line <= 3; ++line) {
    // Different values for each line make a record left behind or taken from a neighbour show up
    // after the split.
    S().Line[line].LineDirection = static_cast<int16_t>(line);
    S().Line[line].LineTime = {0, static_cast<int16_t>(line + 8), 30};
    S().Line[line].LineDate = {0, 17, 5, static_cast<int16_t>(90 + line)};
  }
  S().Line[2].LineHasMarkers = 1;
  Plot();
  // Copies, not references: the split moves B and C up one slot, and slot 2 then holds the new
  // line.
  const store::ProfileLine b = S().Line[2], c = S().Line[3];
  plot::CurveEditor ed(*k_, st_, plot::kEditMode);
  ASSERT_TRUE(ed.Begin(1, 'Q'));
  ed.HandleKey(kRight);
  ed.HandleKey(kRight);
  // The name is queued before Home because HandleKey asks for it and reads it within the call.
  Type("A2");
  Type({kEnter});
  ed.HandleKey(kHome);
  ASSERT_EQ(S().LineCount, 4);
  // The cursor's point, 3, becomes the first of the new line: A keeps 1 to 2 and A2 takes 3 to 5.
  // The points of B and C stay in place, so their ranges do not change.
  EXPECT_EQ(S().Line[1].LinePointRange[1], 1);
  EXPECT_EQ(S().Line[1].LinePointRange[2], 2);
  EXPECT_EQ(S().Line[2].LineName, "A2");
  EXPECT_EQ(S().Line[2].LinePointRange[1], 3);
  EXPECT_EQ(S().Line[2].LinePointRange[2], 5);
  EXPECT_EQ(S().Line[2].LineDirection, 1);
  for (const auto& [line, was] : {std::pair{3, b}, std::pair{4, c}}) {
    const store::ProfileLine& l = S().Line[static_cast<size_t>(line)];
    EXPECT_EQ(l.LineName, was.LineName);
    EXPECT_EQ(l.LineDirection, was.LineDirection) << line;
    EXPECT_EQ(l.LineTime, was.LineTime) << line;
    EXPECT_EQ(l.LineDate, was.LineDate) << line;
    EXPECT_EQ(l.LineHasMarkers, was.LineHasMarkers) << line;
    EXPECT_EQ(l.LinePointRange, was.LinePointRange) << line;
  }
  // Memberships moved with the lines; the new line shares A's panel.
  EXPECT_EQ(S().PanelMember[1][2], 1);
  EXPECT_EQ(S().PanelMember[2][3], 1);
  EXPECT_EQ(S().PanelMember[3][4], 1);
  EXPECT_EQ(S().PanelMember[2][2], 0);
  // The cursor starts again on the shortened line.
  EXPECT_EQ(ed.cursor(), 1);
  EXPECT_EQ(Text(1, 26, 53), std::string(53, ' '));
}

TEST_F(EditMode, SplitAtTheFirstPointIsRefused) {
  Start();
  AddLine(S(), "A", 'Q', 'V', '1', Flat(3, 50));
  Plot();
  plot::CurveEditor ed(*k_, st_, plot::kEditMode);
  ASSERT_TRUE(ed.Begin(1, 'Q'));
  // The old line keeps the points before the cursor, so a split on point 1 would leave it with
  // none.
  Type("A2");
  Type({kEnter});
  ed.HandleKey(kHome);
  EXPECT_EQ(S().LineCount, 1);
  EXPECT_EQ(S().Line[1].LinePointRange[2], 3);
  EXPECT_TRUE(Heard(200, 1));
}

TEST_F(EditMode, MovingBetweenSlotsAndTheMembershipOnLeaving) {
  Start();
  AddLine(S(), "A", 'Q', 'V', '1', Flat(3, 50));
  AddLine(S(), "B", 'Q', 'V', '1', Flat(3, 40));
  Plot();
  Type({kEnter, kCtrlPgUp});  // the top slot: a tone
  Then(
      [&] {
        EXPECT_TRUE(Heard(200, 1));
        EXPECT_EQ(S().PanelMember[2][1], 0);
      },
      kCtrlPgDn);
  // Moved down, line A has the entry -4 in panel 2 while the curve is open there. The check runs
  // before the second Ctrl-PgDn.
  Then([&] { EXPECT_EQ(S().PanelMember[2][1], -4); }, kCtrlPgDn);  // no third slot
  // One Esc leaves the curve, the other the line choice. Line A is then back in its own panel and
  // the -4 is cleared.
  Type({kEsc, kEsc});
  EXPECT_TRUE(Edit());
  EXPECT_EQ(S().PanelMember[1][1], 1);
  EXPECT_EQ(S().PanelMember[2][1], 0);
  EXPECT_EQ(S().PanelMember[2][2], 1);
}

TEST_F(EditMode, LeavingWithOnlySomePanelsShownHighlights) {
  Start();
  AddLine(S(), "A", 'Q', 'V', '1', Flat(3, 50));
  AddLine(S(), "B", 'Q', 'V', '1', Flat(3, 40));
  Plot();
  // One of the two built panels is now shown, and leaving writes 2 for the line where the test
  // above gets 1.
  S().PanelCount = 1;
  S().PanelMember[2][2] = 0;
  Type({kEnter, kEsc, kEsc});
  EXPECT_TRUE(Edit());
  EXPECT_EQ(S().PanelMember[1][1], 2);
}

TEST_F(EditMode, CursorWalkAndWindowsPutTheScreenBackExactly) {
  for (int mode : {12, 9, 2}) {
    Start(mode);
    std::vector<Pt> points;
    for (int i = 0; i <= 50; ++i)
      points.push_back({2.0f * static_cast<float>(i), 20.0f + static_cast<float>((i * 37) % 60), 1});
    points[20].flag = 1;
    AddLine(S(), "A", 'Q', 'V', '1', points);
    // The second line shares the name A and so the panel: its curve at 45 gives the cursor more
    // pixels to put back.
    AddLine(S(), "A", 'Q', 'H', '1', Flat(11, 45));
    Plot('Q');
    plot::CurveEditor ed(*k_, st_, plot::kEditMode);
    ASSERT_TRUE(ed.Begin(1, 'Q'));
    // Taken with the cursor already on point 1 and with row 1 included, so the walk back has to
    // restore the status line as well.
    const std::vector<uint8_t> start = Frame();
    for (int i = 0; i < 50; ++i) ed.HandleKey(kRight);
    EXPECT_EQ(ed.cursor(), 51) << mode;
    for (int i = 0; i < 50; ++i) ed.HandleKey(kLeft);
    EXPECT_EQ(ed.cursor(), 1);
    EXPECT_TRUE(Frame() == start) << "walk, mode " << mode;
    // The help window and the line status window come and go.
    Type({Ch('x')});
    ed.HandleKey(Ch('h'));
    EXPECT_TRUE(Frame() == start) << "help, mode " << mode;
    // With no window open, a step key must leave the screen as it is.
    ed.HandleKey(Ch('7'));
    EXPECT_TRUE(Frame() == start) << "step key, mode " << mode;
  }
}

TEST_F(EditMode, HelpWindowText) {
  Start();
  AddLine(S(), "A", 'Q', 'V', '1', Flat(3, 50));
  Plot();
  plot::CurveEditor ed(*k_, st_, plot::kEditMode);
  ASSERT_TRUE(ed.Begin(1, 'Q'));
  // The text can be checked only while the window waits for its key; once HandleKey returns it is
  // gone.
  Then(
      [&] {
        At(3, 30, "Left/Right - move cursor along curve");
        At(16, 30, "<Home>     - create new segment/line");
        At(20, 30, "      press any key to proceed");
        EXPECT_EQ(Px(226, 15), 14);
        EXPECT_EQ(Px(544, 160), 14);
      },
      Ch('x'));
  ed.HandleKey(Ch('H'));
  EXPECT_EQ(GText(3, 30, 10), "          ");
}

TEST_F(EditMode, ShiftWindowMovesRoundTheCorners) {
  Start();
  AddLine(S(), "A", 'Q', 'V', '1', Flat(3, 50));
  Plot();
  plot::CurveEditor ed(*k_, st_, plot::kEditMode);
  ASSERT_TRUE(ed.Begin(1, 'Q'));
  ed.HandleKey(kPgDn);
  At(37, 54, "   Step 1    ");
  At(39, 54, "COR:   -1.000");
  At(41, 54, "   <SPACE>");
  At(42, 54, " move window");
  // Right bottom, right top, left top, left bottom.
  for (const auto& [row, col] : {std::pair{9, 54}, std::pair{9, 13}, std::pair{37, 13}}) {
    ed.HandleKey(Key::Char(' '));
    // The correction stands two rows below the window's first row, so it is looked for in rows 11,
    // 11 and 39.
    At(row + 2, col, "COR:   -1.000");
  }
  // Right closes it; the shift starts again from 0, in a window placed by
  // the cursor (now below the middle: the window goes to the top).
  ed.HandleKey(kRight);
  ed.HandleKey(kPgUp);
  // A shift carried over from the closed window would read 0 here: -1 + 1.
  At(11, 54, "COR:    1.000");
}

}  // namespace
}  // namespace plottest
