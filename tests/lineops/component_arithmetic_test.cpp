// The component arithmetic: the new line's readings, comment markers and
// fields, the checks and their messages, and the dialog's keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "lineops/component_arithmetic.h"
#include "survey_lines.h"

namespace lineopstest {
namespace {

using lineops::ArithmeticKind;
using lineops::PairFault;

// Keys of the kind question, the picking of the first two listed lines (or
// the first one), the confirmation and the default name.
const std::vector<Key> kSubtractFirstTwo = {Ch('s'), kEnter, kDown, kEnter, Ch('x'), kEnter};
const std::vector<Key> kAddFirst = {Ch('a'), kEnter, Ch('x'), kEnter};

class Arithmetic : public SurveyLinesTest {
 protected:
  // Runs F1's operation with the keys; the code must come back unchanged.
  void RunArithmetic(const std::vector<Key>& keys) {
    EXPECT_EQ(Run(lineops::kArithmetic, keys), lineops::kArithmetic);
  }
  int NewLine() const { return k_.store->LineCount; }
};

TEST_F(Arithmetic, AmplitudeOfOneLine) {
  Line("A", 'B', {{0, 10, 1}, {10, 8000, 1}, {20, 0, -3}});
  RunArithmetic(kAddFirst);
  ASSERT_EQ(store().LineCount, 2);
  const auto points = Points(2);
  ASSERT_EQ(points.size(), 3u);
  // SQRT(2.59 x 2.59 + 1 x 1) with the conductivity scaled by 0.259.
  EXPECT_NEAR(points[0].Inph, 2.7763f, 1e-4f);
  // The amplitude is kept in the inphase field alone, so Cond is 0 and the new line is marked 'I'
  // although line A held both components.
  EXPECT_EQ(points[0].Cond, 0.0f);
  EXPECT_EQ(points[1].Inph, 7001.0f);  // a skipped reading stays skipped
  EXPECT_NEAR(points[2].Inph, 3.0f, 1e-6f);
  EXPECT_EQ(store().Line[2].LineComponent, 'I');
  EXPECT_EQ(store().Line[2].LineName, "AX");
}

TEST_F(Arithmetic, CommentMarkerIsCopiedInItsPlace) {
  Line("A", 'B', {{0, 5, 1}, {10, 6, 2}, Comment(), {20, 7, 3}});
  Line("B", 'B', {{0, 1, 1}, {10, 1, 1}, {20, 1, 1}});
  RunArithmetic(kSubtractFirstTwo);
  const auto points = Points(3);
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(points[2].PointFlag, store::kCommentMarkerFlag);
  EXPECT_EQ(points[2].Station, 10.0f);
  // Line A takes points 1 to 4 and B points 5 to 7, so the new line starts at point 8 and its
  // marker is point 8 + 2 = 10.
  EXPECT_EQ(CommentOf(3, store().Line[3].LinePointRange[1] + 2), "note 1");
  EXPECT_EQ(points[3].Station, 20.0f);
  // Line A's fourth point pairs with B's third, both being the third reading: 7 - 1 = 6 and 3 - 1
  // = 2. Pairing by position in the point table would find no partner here, as B has only three
  // points.
  EXPECT_EQ(points[3].Cond, 6.0f);
  EXPECT_EQ(points[3].Inph, 2.0f);
}

// Readings are paired with readings: comments in either line, in the same
// places or not, shift nothing.
TEST_F(Arithmetic, LineWithCommentsMinusItsCopyIsZero) {
  // The reading at 10 has an inphase of 8000, which counts as skipped, so its difference is 7001
  // in both fields and not 0. The others vary in sign, fraction and flag but must all come to
  // exactly 0.
  const std::vector<Pt> readings = {{0, 5.5f, 1.25f, 2}, {10, 6, 8000}, {20, 7.75f, 3, 1},
                                    {30, -2, 0.5f}};
  struct Case {
    const char* name;
    std::vector<Pt> line1, line2;
  };
  const Case cases[] = {
      {"the same comments", {readings[0], Comment(), readings[1], readings[2], Comment(),
                             readings[3], Comment()},
       {readings[0], Comment(), readings[1], readings[2], Comment(), readings[3], Comment()}},
      {"comments only in line 2", readings,
       {readings[0], Comment(), Comment(), readings[1], readings[2], Comment(), readings[3]}},
      {"comments in other places", {readings[0], readings[1], Comment(), readings[2], readings[3]},
       {readings[0], Comment(), readings[1], readings[2], readings[3], Comment()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *k_.store = store::SurveyStore{};
    Line("A", 'B', c.line1);
    Line("ACOPY", 'B', c.line2);
    RunArithmetic(kSubtractFirstTwo);
    ASSERT_EQ(store().LineCount, 3);
    std::vector<float> stations;
    size_t markers = 0;
    for (const store::SurveyPoint& p : Points(3)) {
      if (p.PointFlag == store::kCommentMarkerFlag) {
        ++markers;
        continue;
      }
      stations.push_back(p.Station);
      if (p.Station == 10.0f) {
        EXPECT_EQ(p.Cond, 7001.0f);
        EXPECT_EQ(p.Inph, 7001.0f);
      } else {
        EXPECT_EQ(p.Cond, 0.0f) << p.Station;
        EXPECT_EQ(p.Inph, 0.0f) << p.Station;
      }
    }
    EXPECT_EQ(stations, (std::vector<float>{0, 10, 20, 30}));
    // Line 1's markers, and only those, are in the new line.
    size_t line1_markers = 0;
    for (const Pt& p : c.line1) line1_markers += p.flag == store::kCommentMarkerFlag;
    EXPECT_EQ(markers, line1_markers);
  }
}

TEST_F(Arithmetic, DifferenceOfTheComponentsTheLinesHave) {
  struct Case {
    const char* name;
    char component;
    std::vector<Key> keys;
    float cond, inph;  // of the new reading
    char new_component;
  };
  // (12, 3) - (2, 7); a field the component leaves out is 0.
  const Case cases[] = {
      {"both", 'B', kSubtractFirstTwo, 10, -4, 'B'},
      {"conductivity only", 'Q', kSubtractFirstTwo, 10, 0, 'Q'},
      {"inphase only", 'I', kSubtractFirstTwo, 0, -4, 'I'},
      // SQRT((10 x 0.259)^2 + (-4)^2)
      {"both kinds in one step", 'B', {Ch('b'), kEnter, kDown, kEnter, Ch('x'), kEnter}, 0,
       4.7653f, 'I'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *k_.store = store::SurveyStore{};
    Line("A", c.component, {{0, 12, 3}});
    Line("B", c.component, {{0, 2, 7}});
    RunArithmetic(c.keys);
    ASSERT_EQ(store().LineCount, 3);
    const store::SurveyPoint p = Points(3).front();
    EXPECT_NEAR(p.Cond, c.cond, 1e-4f);
    EXPECT_NEAR(p.Inph, c.inph, 1e-4f);
    EXPECT_EQ(store().Line[3].LineComponent, c.new_component);
  }
}

TEST_F(Arithmetic, SkippedReadingOfEitherLine) {
  struct Case {
    const char* name;
    char component;
    Pt a, b;
    float cond, inph;
  };
  // A value of 7000 or more in either component of either line skips the new reading, which then
  // holds 7001 in the fields its component has. 6999.5 is still a value: 6999.5 - 2 = 6997.5. In
  // the last case the inphase of 9000 does the skipping, yet Inph stays 0 because a 'Q' line
  // leaves that field out.
  const Case cases[] = {
      {"line 2 skipped", 'B', {0, 12, 3}, {0, 8000, 8000}, 7001, 7001},
      {"7000 counts as skipped", 'B', {0, 7000, 3}, {0, 2, 7}, 7001, 7001},
      {"just below 7000 does not", 'B', {0, 6999.5f, 3}, {0, 2, 7}, 6997.5f, -4},
      // A skipped inphase skips a conductivity-only reading too.
      {"the other component skipped", 'Q', {0, 12, 3}, {0, 2, 9000}, 7001, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *k_.store = store::SurveyStore{};
    Line("A", c.component, {c.a});
    Line("B", c.component, {c.b});
    RunArithmetic(kSubtractFirstTwo);
    ASSERT_EQ(store().LineCount, 3);
    EXPECT_EQ(Points(3).front().Cond, c.cond);
    EXPECT_EQ(Points(3).front().Inph, c.inph);
  }
}

TEST(CheckLinePair, GeometryOfReadingsThenComponents) {
  struct Case {
    const char* name;
    std::vector<Pt> line1, line2;
    char component2;
    PairFault fault;
  };
  const std::vector<Pt> three = {{0, 1, 1}, {10, 1, 1}, {20, 1, 1}};
  const Case cases[] = {
      {"same stations", three, three, 'B', PairFault::kNone},
      {"other components", three, three, 'Q', PairFault::kComponents},
      {"geometry first", three, {{0, 1, 1}, {15, 1, 1}, {20, 1, 1}}, 'Q', PairFault::kGeometry},
      {"other first station", three, {{5, 1, 1}, {10, 1, 1}, {20, 1, 1}}, 'B',
       PairFault::kGeometry},
      {"other last station", three, {{0, 1, 1}, {10, 1, 1}, {25, 1, 1}}, 'B',
       PairFault::kGeometry},
      {"line 2 shorter", three, {{0, 1, 1}, {20, 1, 1}}, 'B', PairFault::kGeometry},
      {"line 2 a reading short", three, {{0, 1, 1}, {10, 1, 1}}, 'B', PairFault::kGeometry},
      {"line 2 longer, same last station", three,
       {{0, 1, 1}, {10, 1, 1}, {20, 1, 1}, {20, 1, 1}}, 'B', PairFault::kNone},
      {"comments in other places",
       {{0, 1, 1}, Comment(), {10, 1, 1}, {20, 1, 1}},
       {{0, 1, 1}, {10, 1, 1}, Comment(), Comment(), {20, 1, 1}, Comment()}, 'B',
       PairFault::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::VirtualPC pc;
    korvel::Korvel k(pc);
    store::SurveyStore& s = *k.store;
    auto add = [&](char component, const std::vector<Pt>& points) {
      const int line = ++s.LineCount;
      s.Line[line].LineComponent = component;
      s.Line[line].LinePointRange[1] = static_cast<int16_t>(s.PointCount + 1);
      for (const Pt& p : points) {
        if (p.flag == store::kCommentMarkerFlag) {
          s.Comment[++s.CommentCount] = "c";
          store::AppendCommentMarker(s, line, s.CommentCount);
        } else {
          store::AppendLoadedPoint(s, line, p.station, p.cond, p.inph, p.flag);
        }
      }
      s.Line[line].LinePointRange[2] = s.PointCount;
    };
    add('B', c.line1);
    add(c.component2, c.line2);
    EXPECT_EQ(lineops::CheckLinePair(s, 1, 2), c.fault);
  }
}

// A failed check ends the operation right after the picking: the message stays in row 1, a tone
// sounds and nothing is added to the store. The key lists therefore end with the 'x' that answers
// the message, with no keys for a confirmation or a name.
TEST_F(Arithmetic, ChecksEndTheOperationWithTheirMessages) {
  struct Case {
    const char* name;
    char component1, component2;
    // 15 against line A's 10 makes the geometry fault. The other cases use 10, so that the
    // geometry agrees and the later checks are reached.
    float station2;  // of line 2's second reading
    std::vector<Key> keys;
    std::string message;
    double ticks;
  };
  const Case cases[] = {
      {"geometry", 'B', 'B', 15, {Ch('S'), kEnter, kDown, kEnter, Ch('x')},
       "Selected lines are not of the same geometry, any key to proceed...", 1},
      {"components", 'B', 'Q', 10, {Ch('S'), kEnter, kDown, kEnter, Ch('x')},
       "Selected lines must contain same components, any key to proceed...", 1},
      {"one component to add", 'Q', 'Q', 10, {Ch('A'), kEnter, Ch('x')},
       "Selected line A contains only one component, any key to proceed", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *k_.store = store::SurveyStore{};
    // Empties the tone log, so that a tone from an earlier case cannot satisfy the check below.
    pc_.speaker().ClearLog();
    Line("A", c.component1, {{0, 1, 1}, {10, 2, 2}});
    Line("B", c.component2, {{0, 1, 1}, {c.station2, 2, 2}});
    PaintBackground();
    const std::vector<uint8_t> before = pc_.screen().framebuffer();
    RunArithmetic(c.keys);
    EXPECT_EQ(store().LineCount, 2);
    EXPECT_EQ(store().PointCount, 4);
    EXPECT_EQ(TextAt(1, 1, c.message.size()), c.message);
    EXPECT_EQ(ColourAt(1, 1), 12);
    EXPECT_EQ(Tones().back(), std::make_pair(100.0, c.ticks));
    // The window is gone (row 1 is the plot screen's to redraw).
    const std::vector<uint8_t> after = pc_.screen().framebuffer();
    // Leaves out the first 8 pixel rows of 640 bytes each, which are text row 1, where the message
    // still stands. Everything below must be as it was before the operation drew its window.
    EXPECT_TRUE(std::equal(before.begin() + 8 * 640, before.end(), after.begin() + 8 * 640));
  }
}

TEST_F(Arithmetic, BothWithOneComponentFallsBackToSubtraction) {
  Line("A", 'Q', {{0, 12, 3}});
  Line("B", 'Q', {{0, 2, 7}});
  // The message, then the confirmation of a plain subtraction.
  RunUntilWait(lineops::kArithmetic, {Ch('B'), kEnter, kDown, kEnter});
  const std::string message =
      "Selected lines contain only one component, any key to perform subtraction";
  EXPECT_EQ(TextAt(1, 1, message.size()), message);
  EXPECT_EQ(ColourAt(1, 1), 12);
  // The operation starts over from the kind question, so all the keys are given again, with an 'x'
  // added to answer the message.
  RunUntilWait(lineops::kArithmetic, {Ch('B'), kEnter, kDown, kEnter, Ch('x')});
  const std::string title = "Subtract Lines A & B  <Esc>exit or any other key to proceed";
  EXPECT_EQ(TextAt(1, 1, title.size()), title);
  EXPECT_EQ(ColourAt(1, 1), 14);
  // The title "Subtract Lines A & B" is 20 characters long, so column 21 is the first one after
  // it, where the colour of the hint begins.
  EXPECT_EQ(ColourAt(1, 21), 7);

  *k_.store = store::SurveyStore{};
  Line("A", 'Q', {{0, 12, 3}});
  Line("B", 'Q', {{0, 2, 7}});
  // The first 'x' answers the message, the second confirms the subtraction and the last Enter
  // takes the default name.
  RunArithmetic({Ch('B'), kEnter, kDown, kEnter, Ch('x'), Ch('x'), kEnter});
  ASSERT_EQ(store().LineCount, 3);
  EXPECT_EQ(store().Line[3].LineComponent, 'Q');
  EXPECT_EQ(Points(3).front().Cond, 10.0f);
}

TEST_F(Arithmetic, PromptsOfEachKind) {
  struct Case {
    std::vector<Key> keys;
    std::string title, hint, confirmation;
  };
  const std::string kTwo = "Use Up/Dn keys and <ENTER> to select 2 lines, <Esc> exit";
  const std::string kOne = "Use Up/Dn keys and <ENTER> to select line, <Esc> exit";
  // The first case answers the kind question with Enter alone, which takes the default, S.
  const Case cases[] = {
      {{kEnter, kEnter, kDown, kEnter}, "Subtract(1-2)  ", kTwo,
       "Subtract Lines A & B"},
      {{Ch('b'), kEnter, kDown, kEnter}, "Subt.(1-2) & Add  ", kTwo,
       "Subt. A&B and SQRT(Q*Q+I*I)"},
      {{Ch('A'), kEnter}, "Add Q & I  ", kOne,
       "SQRT(Q*Q+I*I) of Line A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    *k_.store = store::SurveyStore{};
    Line("A", 'B', {{0, 1, 1}});
    Line("B", 'B', {{0, 1, 1}});
    // Holds only the first key, the answer to the kind question, so the run stops at the list of
    // lines with its title and hint showing.
    std::vector<Key> to_pick(c.keys.begin(), c.keys.begin() + 1);
    RunUntilWait(lineops::kArithmetic, to_pick);
    EXPECT_EQ(TextAt(1, 1, c.title.size() + c.hint.size()), c.title + c.hint);
    RunUntilWait(lineops::kArithmetic, c.keys);
    EXPECT_EQ(TextAt(1, 1, c.confirmation.size()), c.confirmation);
  }
  RunUntilWait(lineops::kArithmetic, {});
  const std::string question =
      "(S)ubtract, (A)dd components, (B)oth - 1 step, <Esc>exit (default is S):";
  EXPECT_EQ(TextAt(1, 1, question.size()), question);
}

TEST_F(Arithmetic, EscAndWrongKeysAddNothing) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    size_t low_tones;
  };
  const Case cases[] = {
      {"Esc at the kind", {kEsc}, 0},
      // Each wrong key is answered by the low tone and the question again; an
      // extended key is taken whole (Del's scan code would read as "S").
      {"wrong keys, then Esc", {Ch('q'), kF1, Key::Extended(83), kEsc}, 3},
      {"Esc while picking", {Ch('S'), kEnter, kEsc}, 0},
      {"Esc at the confirmation", {Ch('S'), kEnter, kDown, kEnter, kEsc}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *k_.store = store::SurveyStore{};
    pc_.speaker().ClearLog();
    Line("A", 'B', {{0, 1, 1}});
    Line("B", 'B', {{0, 1, 1}});
    PaintBackground();
    const std::vector<uint8_t> before = pc_.screen().framebuffer();
    RunArithmetic(c.keys);
    EXPECT_EQ(store().LineCount, 2);
    EXPECT_EQ(store().PanelTotal, 2);
    // With low_tones at 0 the list is empty, so the comparison also shows that Esc makes no sound.
    // With 3, each wrong key must have given the same tone, and nothing else may be in the log.
    const std::vector<std::pair<double, double>> low(c.low_tones, {100.0, 1.0});
    EXPECT_EQ(Tones(), low);
    const std::vector<uint8_t> after = pc_.screen().framebuffer();
    EXPECT_TRUE(std::equal(before.begin() + 8 * 640, before.end(), after.begin() + 8 * 640));
  }
}

TEST_F(Arithmetic, NameOfTheNewLine) {
  struct Case {
    const char* name;
    std::string line1;
    std::string typed;
    std::string expected, prompt_default;
  };
  const Case cases[] = {
      {"default", "A", "", "AX", "AX"},
      {"typed", "A", "DIFF", "DIFF", "AX"},
      {"ten characters cut to eight", "A", "ABCDEFGHIJ", "ABCDEFGH", "AX"},
      {"blanks only", "A", "   ", "AX", "AX"},
      {"seven characters", "ABCDEFG", "", "ABCDEFGX", "ABCDEFGX"},
      {"eight characters keep the name", "ABCDEFGH", "", "ABCDEFGH", "ABCDEFGH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *k_.store = store::SurveyStore{};
    Line(c.line1, 'B', {{0, 1, 1}});
    Line("B", 'B', {{0, 1, 1}});
    std::vector<Key> keys = {Ch('S'), kEnter, kDown, kEnter, Ch('x')};
    // This first run stops at the name prompt, to read the default it offers. The store is then
    // rebuilt and the operation runs again from the start, with the typed name and Enter added to
    // the same keys.
    RunUntilWait(lineops::kArithmetic, keys);
    const std::string prompt =
        "Enter name for line to be created (default is " + c.prompt_default + "):";
    EXPECT_EQ(TextAt(1, 1, prompt.size()), prompt);
    for (char ch : c.typed) keys.push_back(Ch(ch));
    keys.push_back(kEnter);
    *k_.store = store::SurveyStore{};
    Line(c.line1, 'B', {{0, 1, 1}});
    Line("B", 'B', {{0, 1, 1}});
    RunArithmetic(keys);
    ASSERT_EQ(store().LineCount, 3);
    EXPECT_EQ(store().Line[3].LineName, c.expected);
  }
}

TEST_F(Arithmetic, NewLineTakesLine1sFieldsAndAPanelOfItsOwn) {
  Line("A", 'B', {{0, 5, 1, 2}, {10, 6, 2, 1}, {20, 7, 3}}, 'H', '2');
  Line("B", 'B', {{0, 1, 1}, {10, 1, 1}, {20, 1, 1}}, 'V', '1');
  store::ProfileLine& a = store().Line[1];
  a.LineDirection = 2;
  a.LineTime = {0, 9, 5};
  a.LineDate = {0, 3, 7, 95};
  a.LineColour = {0, 12, 13};
  a.LineStyle = {0, -21846.0f, 30583.0f};
  a.LineHasMarkers = 1;
  RunArithmetic(kSubtractFirstTwo);
  ASSERT_EQ(store().LineCount, 3);
  const store::ProfileLine& n = store().Line[3];
  EXPECT_EQ(n.LineMode, 'H');
  EXPECT_EQ(n.LineOrient, '2');
  EXPECT_EQ(n.LineDirection, 2);
  EXPECT_EQ(n.LineTime, a.LineTime);
  EXPECT_EQ(n.LineDate, a.LineDate);
  EXPECT_EQ(n.LineColour, a.LineColour);
  EXPECT_EQ(n.LineStyle, a.LineStyle);
  EXPECT_EQ(n.LineHasMarkers, 1);
  EXPECT_EQ(n.LinePointRange[1], 7);
  EXPECT_EQ(n.LinePointRange[2], 9);
  EXPECT_EQ(store().PointCount, 9);
  // Segment and fiducial flags come with the readings.
  EXPECT_EQ(Points(3)[0].PointFlag, 2);
  EXPECT_EQ(Points(3)[1].PointFlag, 1);
  EXPECT_EQ(store().PanelTotal, 3);
  EXPECT_EQ(store().PanelCount, 3);
  EXPECT_EQ(GetTable(3), (Table{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
}

// With panels hidden by a selection the new line goes after all of them, so
// that it neither joins a hidden panel nor one still shown.
TEST_F(Arithmetic, NewPanelAfterPanelsASelectionHid) {
  for (int i = 0; i < 4; ++i) Line("L" + std::to_string(i + 1), 'B', {{0, 1, 1}, {10, 2, 2}});
  // Lines of panels 3 and 4 selected: two panels shown.
  SetTable({{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 2}});
  // PanelCount covers the panels shown, PanelTotal the hidden ones too. Numbering the new panel
  // from PanelCount would give 2 + 1 = 3, where an existing line already stands. From PanelTotal
  // it is 4 + 1 = 5, and both counts then go up by one.
  store().PanelCount = 2;
  RunArithmetic({Ch('S'), kDown, kDown, kEnter, kDown, kEnter, Ch('x'), kEnter});
  ASSERT_EQ(store().LineCount, 5);
  EXPECT_EQ(store().PanelCount, 3);
  EXPECT_EQ(store().PanelTotal, 5);
  EXPECT_EQ(GetTable(5), (Table{{-1, 0, 0, 0, 0},
                                {0, -1, 0, 0, 0},
                                {0, 0, 2, 0, 0},
                                {0, 0, 0, 2, 0},
                                {0, 0, 0, 0, 1}}));
}

TEST_F(Arithmetic, FullStoreRefusesBeforeAsking) {
  struct Case {
    const char* name;
    int lines, points;
    std::string message;
  };
  const Case cases[] = {
      {"lines", lineops::kMaxArithmeticLines, 100,
       "Not possible. 60 lines already exist, any key to proceed..."},
      {"points", 2, store::kMaxPoints,
       "Not possible. 6000 data points already exist, any key to proceed..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *k_.store = store::SurveyStore{};
    Line("A", 'B', {{0, 1, 1}});
    Line("B", 'B', {{0, 1, 1}});
    // Only the counters are raised; the lines and points they stand for are not filled in, so the
    // refusal has to come from the counts alone. In the second case LineCount is still 2, which
    // leaves the point limit as the reason.
    store().LineCount = static_cast<int16_t>(c.lines);
    store().PointCount = static_cast<int16_t>(c.points);
    // One key is enough, as it answers the refusal. If the kind question came first, 'x' would be
    // a wrong key there and the message would not appear.
    RunArithmetic({Ch('x')});
    EXPECT_EQ(TextAt(1, 1, c.message.size()), c.message);
    EXPECT_EQ(ColourAt(1, 1), 12);
    EXPECT_EQ(store().LineCount, c.lines);
    EXPECT_EQ(store().PointCount, c.points);
  }
}

TEST_F(Arithmetic, FullPointTableShortensTheLine) {
  Line("A", 'B', {{0, 5, 1}, Comment(), {10, 6, 2}, {20, 7, 3}});
  Line("B", 'B', {{0, 1, 1}, {10, 1, 1}, {20, 1, 1}});
  // Leaves three free points, while the copy of line A needs four. The new line gets the reading
  // at 0, the marker and the reading at 10 as points 5998 to 6000. The reading at 20 is dropped,
  // and the call still returns the new line's number, 3.
  const int16_t before = static_cast<int16_t>(store::kMaxPoints - 3);
  // Points 8..5997 hold other lines.
  store().PointCount = before;
  ASSERT_EQ(lineops::AppendArithmeticLine(store(), ArithmeticKind::kSubtract, 1, 2, "D"), 3);
  EXPECT_EQ(store().PointCount, store::kMaxPoints);
  const auto points = Points(3);
  ASSERT_EQ(points.size(), 3u);  // reading, marker, reading
  EXPECT_EQ(points[1].PointFlag, store::kCommentMarkerFlag);
  EXPECT_EQ(points[2].Station, 10.0f);

  // Nothing fits: no line.
  EXPECT_EQ(lineops::AppendArithmeticLine(store(), ArithmeticKind::kAdd, 1, 0, "E"), 0);
  EXPECT_EQ(store().LineCount, 3);
}

}  // namespace
}  // namespace lineopstest
