// Leaving the edit mode: the spline through the tags, the default name,
// the save question with Replace and Save as, the line limits, the point
// table's end and the inphase follow-up.
#include <cmath>
#include <string>
#include <vector>

#include "edit_fixture.h"
#include "plot/spline.h"

namespace plottest {
namespace {

using plot::Tag;

TEST(Spline, ThroughThreeTagsOfAStraightLineIsThatLine) {
  // The sample points take in all three tags and points inside both intervals, so a wrong end
  // slope shows as well as a wrong middle one.
  const plot::AkimaSpline y({{0, 0}, {10, 10}, {20, 20}});
  for (float x : {0.0f, 2.5f, 7.0f, 10.0f, 13.3f, 20.0f}) EXPECT_FLOAT_EQ(y(x), x) << x;
}

TEST(Spline, PassesThroughEveryTagAndIsFlatBetweenEqualOnes) {
  // The tags are unevenly spaced, from 5 to 14 stations apart, so a spline that assumed equal
  // steps would miss some of them.
  const std::vector<Tag> tags{{0, 1}, {5, 3}, {12, 4}, {20, 9}, {26, 9.5f}, {40, 20}};
  const plot::AkimaSpline y(tags);
  for (const Tag& t : tags) EXPECT_NEAR(y(t.station), t.value, 1e-4) << t.station;
  // Akima's slopes: three equal values in a row keep the curve flat there.
  const plot::AkimaSpline flat({{0, 0}, {10, 5}, {20, 5}, {30, 5}, {40, 0}});
  // The slopes between the tags are 0.5, 0, 0 and -0.5. At station 10 the slope 0.5 on the left is
  // weighted by the difference of the two slopes on the right, which is 0, so the tangent there is
  // 0. A plain cubic spline would swing past 5 between 10 and 20.
  for (float x : {12.0f, 15.0f, 18.0f}) EXPECT_FLOAT_EQ(flat(x), 5) << x;
}

TEST(Spline, TagsInAnyOrderGiveTheSortedSet) {
  std::vector<Tag> tags{{20, 5}, {0, 1}, {35, 2}, {10, 7}, {5, 0}};
  plot::SortTags(tags);
  const std::vector<float> stations{tags[0].station, tags[1].station, tags[2].station,
                                    tags[3].station, tags[4].station};
  EXPECT_EQ(stations, (std::vector<float>{0, 5, 10, 20, 35}));
  EXPECT_EQ(tags[3].value, 5);  // values travel with their stations
}

// A name ending in a dash and a letter loses both before the search, so L10-A leads to L10-B and
// not to L10-A-A. The letters are tried in order against the names in the store: with A and B
// taken, L10 gets C. A lone dash has no letter after it and stays whole, giving --A.
TEST(DefaultName, DropsALastLetterAndTakesTheFirstFree) {
  struct Case {
    std::vector<std::string> lines;
    std::string name, expected;
  };
  for (const Case& c : {
           Case{{"L10"}, "L10", "L10-A"},
           Case{{"L10", "L10-A"}, "L10-A", "L10-B"},
           Case{{"L10", "L10-A", "L10-B"}, "L10", "L10-C"},
           Case{{"X"}, "X", "X-A"},
           Case{{"-"}, "-", "--A"},
           Case{{"ABCDEFGH"}, "ABCDEFGH", "ABCDEF-A"},  // kept to 8 characters
       }) {
    store::SurveyStore s;
    // Lines are numbered from 1, so the count is raised before it is used as the index and slot 0
    // stays unused.
    for (const std::string& n : c.lines) s.Line[static_cast<size_t>(++s.LineCount)].LineName = n;
    EXPECT_EQ(plot::DefaultNewName(s, c.name), c.expected) << c.name;
  }
}

class SaveEdit : public EditTest {
 protected:
  // One line A of 11 readings, stations 0..100, values 50.
  void OneLine(char component = 'Q') {
    Start();
    std::vector<Pt> points;
    for (int i = 0; i <= 10; ++i) points.push_back({10.0f * static_cast<float>(i), 50, 5});
    AddLine(S(), "A", component, 'V', '1', points);
    Plot();
  }
  // Tags at the cursor after moving `rights` points right each time.
  void TagAfter(std::initializer_list<int> rights) {
    // Enter sets the tag and also moves the cursor on to the next reading. From station 0, {2, 2}
    // therefore tags 20, goes on to 30, and two steps later tags 50.
    for (int n : rights) {
      for (int i = 0; i < n; ++i) Type({kRight});
      Type({kEnter});
    }
  }
};

// The spline is offered from three tags on, so with two the save question comes straight after
// Esc. R works there although the prompt does not name it.
TEST_F(SaveEdit, TwoTagsNoSplineQuestionAndRStillReplaces) {
  OneLine();
  Type({kUp});          // point 1 becomes 51
  TagAfter({2, 2});     // tags at 20 and 40; the cursor ends on 50
  Type({kEsc, Ch('r')});
  WatchRow1();
  EXPECT_TRUE(Edit());
  EXPECT_FALSE(Seen("Apply Qubic Spline?"));
  EXPECT_TRUE(Seen("(S)ave as A-A or (T)ype name, <Esc>quit (default is S):"));
  EXPECT_FALSE(Seen("(R)eplace"));
  EXPECT_EQ(S().LineCount, 1);
  // Station 0 lies before the first tag and still gets its new value: Replace writes the edited
  // readings back to the line and is not limited to the span between the tags.
  EXPECT_EQ(S().Point[1].Cond, 51);
}

TEST_F(SaveEdit, SaveAsCoversTheStationsBetweenTwoTags) {
  OneLine();
  TagAfter({2, 2});  // tags at 20 and 50
  Type({kEsc, Ch('s')});
  EXPECT_TRUE(Edit());
  ASSERT_EQ(S().LineCount, 2);
  EXPECT_EQ(S().Line[2].LineName, "A-A");
  // Both tagged stations belong to the new line. Its four readings are appended behind the eleven
  // of line A, which makes the 15 points below.
  EXPECT_EQ(Stations(2), (std::vector<float>{20, 30, 40, 50}));
  EXPECT_EQ(S().PointCount, 15);
  // Both lines are members of the first panel only.
  EXPECT_EQ(S().PanelMember[1][2], 1);
  EXPECT_EQ(S().PanelMember[1][1], 1);
}

TEST_F(SaveEdit, ThreeTagsAndTheSplineThenReplace) {
  OneLine();
  // Tags at 0 (value 0), 50 (value 50) and 100 (value 100): a straight line.
  Type({Ch('5'), kDown, kDown, kDown, kDown, kDown, kEnter});
  // After the key 5 each press changes the value by 10, so five presses down took station 0 from
  // 50 to 0. Enter left the cursor on 10; four steps right reach 50, which is tagged unchanged,
  // and the next four lead from 60 to 100.
  for (int i = 0; i < 4; ++i) Type({kRight});
  Type({kEnter});
  for (int i = 0; i < 4; ++i) Type({kRight});
  Type({kUp, kUp, kUp, kUp, kUp, kEnter, kEsc});
  Type({Ch('y')});
  Then([&] { At(1, 1, "(S)ave as A-A or (T)ype name, <Esc>quit (default is S):"); }, Ch('R'));
  WatchRow1();
  EXPECT_TRUE(Edit());
  EXPECT_TRUE(Seen("Apply Qubic Spline? (Y)es or (N)o, <Esc> quit editing (default is N):"));
  const std::vector<float> c = Conds(1);
  // The readings between the tags were still 50 and were never edited by hand, so their values on
  // the straight line can only come from the spline.
  for (int i = 0; i <= 10; ++i) EXPECT_NEAR(c[static_cast<size_t>(i)], 10.0f * i, 1e-3) << i;
}

TEST_F(SaveEdit, TagsMadeOutOfOrderGiveTheSplineOfTheSortedSet) {
  OneLine();
  Type({Ch('5')});
  for (int i = 0; i < 4; ++i) Type({kRight});
  Type({kUp, kEnter});  // (40, 60); the cursor goes on to 50
  // The cursor stands on 50 after the tag at 40, so five steps are needed to get back to station
  // 0.
  for (int i = 0; i < 5; ++i) Type({kLeft});
  Type({kDown, kEnter});  // (0, 40)
  // Enter at 0 moved the cursor to 10, and one step right makes it 20. The key 4 sets the step
  // back to 1, so five presses down give 45 and not 0.
  Type({kRight, Ch('4'), kDown, kDown, kDown, kDown, kDown, kEnter});  // (20, 45)
  Type({kEsc, Ch('y'), Ch('r')});
  EXPECT_TRUE(Edit());
  const plot::AkimaSpline y({{0, 40}, {20, 45}, {40, 60}});
  const std::vector<float> c = Conds(1);
  // The comparison is exact because both sides evaluate the same spline; tags passed on in the
  // order they were made would not give these values.
  for (int i = 0; i <= 4; ++i)
    EXPECT_EQ(c[static_cast<size_t>(i)], y(10.0f * static_cast<float>(i))) << i;
  EXPECT_EQ(c[5], 50);  // outside the tags
}

TEST_F(SaveEdit, EscAtTheSplineQuestionSavesNothing) {
  OneLine();
  Type({kUp});
  // Tags at 0, 20 and 40, just enough to bring up the spline question. The second Esc below
  // answers it and also drops the change made at station 0, which until then was not in the store.
  TagAfter({0, 1, 1});
  Type({kEsc, kEsc});
  EXPECT_TRUE(Edit());
  EXPECT_EQ(S().Point[1].Cond, 50);
  EXPECT_EQ(S().LineCount, 1);
}

TEST_F(SaveEdit, TypedNameAndEscAtTheNameGoesBackToTheQuestion) {
  OneLine();
  Type({kEsc, Ch('t'), kEsc});  // Esc at the name: the question again
  Type({Ch('T')});
  Type("NEW");
  Type({kEnter});
  WatchRow1();
  EXPECT_TRUE(Edit());
  EXPECT_TRUE(Seen("Enter name for new profile (default is A-A):"));
  ASSERT_EQ(S().LineCount, 2);
  EXPECT_EQ(S().Line[2].LineName, "NEW");
  EXPECT_EQ(Stations(2).size(), 11u);  // no tags: the plot range
}

TEST_F(SaveEdit, LineLimits) {
  struct Case {
    int lines_before;
    const char* message;
    int lines_after;
  };
  for (const Case& c : {Case{49, "This will be the last 50th curve created, any key to continue...", 50},
                        Case{50, "Not possible. 50 curves already exist, any key to continue...", 50}}) {
    OneLine();
    // Line A counts as the first, so 48 more lines make 49 and the save creates the 50th, with a
    // notice. With 50 present the save is refused and the count stays.
    for (int i = 2; i <= c.lines_before; ++i)
      AddLine(S(), "Z" + std::to_string(i), 'Q', 'V', '1', {{0, 1, 1}});
    S().PanelMember[1][1] = 1;
    Type({kEnter, kEsc, Ch('s'), Ch('x'), kEsc});
    WatchRow1();
    EXPECT_TRUE(Edit());
    EXPECT_TRUE(Seen(c.message)) << c.lines_before;
    EXPECT_TRUE(Heard(200, 2));
    EXPECT_EQ(S().LineCount, c.lines_after);
  }
}

TEST_F(SaveEdit, ThePointTableEndCutsTheNewLine) {
  OneLine();
  // Only the count is raised; line A keeps points 1 to 11. The new line starts behind the count,
  // at 5998, and the first three of its eleven stations fill the table up to 6000.
  S().PointCount = 5997;  // room for three more points
  Type({kEsc, Ch('s'), Ch('x')});
  WatchRow1();
  EXPECT_TRUE(Edit());
  EXPECT_TRUE(Seen("Over 6000 data points, line is not complete, any key to proceed..."));
  ASSERT_EQ(S().LineCount, 2);
  EXPECT_EQ(S().Line[2].LinePointRange[1], 5998);
  EXPECT_EQ(S().Line[2].LinePointRange[2], 6000);
  EXPECT_EQ(Stations(2), (std::vector<float>{0, 10, 20}));
}

// With no room for even one point, no line may be added, as it would have a point range without
// points.
TEST_F(SaveEdit, AFullPointTableMakesNoEmptyLine) {
  OneLine();
  S().PointCount = 6000;
  Type({kEsc, Ch('s'), Ch('x'), kEsc});
  EXPECT_TRUE(Edit());
  EXPECT_EQ(S().LineCount, 1);
}

TEST_F(SaveEdit, InphaseFollowUpOnTheNewLine) {
  OneLine('B');
  for (int i = 1; i <= 11; ++i) S().Point[static_cast<size_t>(i)].Inph = 5;
  Type({Ch('c')});                 // the component question
  Type({kUp, kEsc, Ch('s')});      // conductivity +1 at station 0, saved as A-A
  Then([&] { At(1, 1, "Edit Inphase component ?  (Y)es or (N)o (default is N):"); }, Ch('y'));
  // These keys act on the line just saved, not on line A, and its inphase is changed in place: 5
  // becomes 3 at station 10 and no third line appears.
  Type({kRight, kDown, kDown, kEsc});  // inphase -2 at station 10
  EXPECT_TRUE(Edit());
  ASSERT_EQ(S().LineCount, 2);
  const store::ProfileLine& l = S().Line[2];
  ASSERT_EQ(l.LinePointRange[2] - l.LinePointRange[1], 10);
  EXPECT_EQ(S().Point[static_cast<size_t>(l.LinePointRange[1])].Cond, 51);
  EXPECT_EQ(S().Point[static_cast<size_t>(l.LinePointRange[1])].Inph, 5);
  EXPECT_EQ(S().Point[static_cast<size_t>(l.LinePointRange[1] + 1)].Inph, 3);
  // The edited line itself is untouched.
  EXPECT_EQ(S().Point[1].Cond, 50);
  EXPECT_EQ(S().Point[2].Inph, 5);
}

TEST_F(SaveEdit, CommentMarkersAreCopiedWithTheirNumbers) {
  Start();
  AddLine(S(), "A", 'B', 'V', '1', {{0, 50, 5}, {10, 50, 5}, {10, 0, 0, -1}, {20, 50, 5}});
  Plot('Q');
  // The line has both components, so the inphase question follows the save and n declines it.
  Type({kEsc, Ch('s'), Ch('n')});
  EXPECT_TRUE(Edit());
  ASSERT_EQ(S().LineCount, 2);
  const int first = S().Line[2].LinePointRange[1];
  EXPECT_EQ(S().Point[static_cast<size_t>(first + 2)].PointFlag, -1);
  EXPECT_EQ(S().Point[static_cast<size_t>(first + 2)].Cond, 10001);
  EXPECT_EQ(S().Point[static_cast<size_t>(first + 2)].Inph, 10001);
  // Only conductivity is plotted here, yet the copy carries the inphase values too.
  EXPECT_EQ(S().Point[static_cast<size_t>(first + 3)].Inph, 5);
}

}  // namespace
}  // namespace plottest
