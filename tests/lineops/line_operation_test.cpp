// Select, merge and the parameter dialog, driven by keys through
// LineOperation, checked on the panel table and the codes handed back.
#include <gtest/gtest.h>

#include "lineops_fixture.h"

namespace lineopstest {
namespace {

// Four lines, each in its own panel, all shown.
const Table kFourPanels = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// One run of an operation on the panel table. A cell is 0 where the line is not in the panel, 1
// for a plain member, 2 for a member picked in Select, and -1 for a member of a panel left out of
// the plot. Both tables need one column per line, since Setup makes a line for each column and
// GetTable reads back LineCount columns.
struct TableCase {
  const char* name;
  Table before;
  int16_t panel_count;  // -1: all panels shown
  std::vector<Key> keys;
  Table after;
  int16_t panel_count_after;
  int16_t code_after;
};

class PanelTableTest : public LineOpsTest {
 protected:
  void Check(int16_t code, const TableCase& c) {
    SCOPED_TRACE(c.name);
    *k_.store = store::SurveyStore{};
    Setup(c.before, c.panel_count);
    // Run also fails when keys are left over, so a key list must end exactly where the operation
    // returns.
    EXPECT_EQ(Run(code, c.keys), c.code_after);
    // Taking the row count from the expected table means that panels emptied by a merge are
    // compared too, as rows of zeros.
    EXPECT_EQ(GetTable(static_cast<int>(c.after.size())), c.after);
    EXPECT_EQ(store().PanelCount, c.panel_count_after);
  }
};

TEST_F(PanelTableTest, Select) {
  const int16_t kSel = lineops::kSelect;
  const TableCase cases[] = {
      {"E with one line of panel 3", kFourPanels, -1, {kDown, kDown, kEnter, Ch('E')},
       {{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, -1}}, 1, kSel},
      {"E with lines of panels 4 and 2", kFourPanels, -1,
       {kDown, kDown, kDown, kEnter, kUp, kUp, kEnter, Ch('e')},
       {{-1, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 2}}, 2, kSel},
      {"E counts a panel once", {{1, 1, 0}, {0, 0, 1}}, -1, {kEnter, kDown, kEnter, Ch('E')},
       {{2, 2, 0}, {0, 0, -1}}, 1, kSel},
      {"E without a line", kFourPanels, -1, {kDown, Ch('E')}, kFourPanels, 4,
       lineops::kNoLineSelected},
      {"A shows every panel again",
       {{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, -1}}, 1, {Ch('A')},
       {{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, -1}}, 4, lineops::kRebuildPanels},
      {"I reverses the panels", {{1, 0, 0}, {0, 2, 1}, {0, 0, 0}}, 3, {Ch('i')},
       {{0, 0, 0}, {0, 1, 1}, {1, 0, 0}}, 3, kSel},
      {"I leaves hidden panels marked", {{1, 0, 0}, {0, 1, 0}, {0, 0, 2}}, 2, {Ch('I')},
       {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, 2, kSel},
      {"Esc changes nothing", kFourPanels, -1, {kEnter, kEsc}, kFourPanels, 4, kSel},
      // The plot cannot divide its area by no panel: the table is rebuilt.
      {"I with no panel shown", {{1, 0}, {0, 1}}, 0, {Ch('I')}, {{-1, 0}, {0, -1}}, 0,
       lineops::kRebuildPanels},
  };
  for (const TableCase& c : cases) Check(kSel, c);
}

TEST_F(PanelTableTest, Merge) {
  const int16_t kMrg = lineops::kMerge;
  // The target panel keeps its number and the untouched panels fill the numbers around it in their
  // old order. Merging panel 1 into 3 therefore moves old 2 to 1 and old 4 to 2, leaves row 4
  // empty and lowers the count from 4 to 3.
  const TableCase cases[] = {
      // Panel 1 holds both lines, old 2 -> 2, old 4 -> 3.
      {"E of panels 1 and 3 of four", kFourPanels, -1, {kEnter, kDown, kDown, kEnter, Ch('E')},
       {{1, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}}, 3, kMrg},
      // The first picked line's panel is the target.
      {"E into panel 3", kFourPanels, -1, {kDown, kDown, kEnter, kUp, kUp, kEnter, Ch('e')},
       {{0, 1, 0, 0}, {0, 0, 0, 1}, {1, 0, 1, 0}, {0, 0, 0, 0}}, 3, kMrg},
      // Into panel 4: old panel 3, left empty, keeps its number.
      {"E of the last two panels", kFourPanels, -1, {kDown, kDown, kDown, kEnter, kUp, kEnter,
                                                    Ch('E')},
       {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 1}}, 3, kMrg},
      // A picked line takes the later lines of its panel along.
      {"E takes the rest of a panel", {{1, 1, 0, 0}, {0, 0, 1, 1}}, -1,
       {kEnter, kDown, kDown, kEnter, Ch('E')}, {{1, 1, 1, 1}, {0, 0, 0, 0}}, 1, kMrg},
      {"E with two lines of one panel keeps the panels shown", {{1, 1, 0}, {0, 0, 1}}, -1,
       {kEnter, kDown, kEnter, Ch('E')}, {{1, 1, 0}, {0, 0, 1}}, 2, kMrg},
      {"E of all lines of the only panel", {{1, 1, 1}}, -1,
       {kEnter, kDown, kEnter, kDown, kEnter, Ch('E')}, {{1, 1, 1}}, 1, kMrg},
      {"E with one line", kFourPanels, -1, {kEnter, Ch('E')}, kFourPanels, 4,
       lineops::kTooFewLinesSelected},
      {"A puts every line into panel 1", kFourPanels, -1, {Ch('a')},
       {{1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 1, kMrg},
      {"U shows every panel again", {{1, 1, 1, 0}, {0, 0, 0, -1}}, 1, {Ch('U')},
       {{-1, -1, -1, 0}, {0, 0, 0, -1}}, 2, lineops::kRebuildPanels},
      {"Esc changes nothing", kFourPanels, -1, {kEnter, kDown, kEnter, kEsc}, kFourPanels, 4,
       kMrg},
  };
  for (const TableCase& c : cases) Check(kMrg, c);
}

TEST_F(LineOpsTest, MergeWithHiddenPanelsAsksForAllPanels) {
  const Table selected = {{-1, 0, 0}, {0, 2, 0}, {0, 0, 2}};
  Setup(selected, 2);
  RunUntilWait(lineops::kMerge, {kDown, kEnter, kDown, kEnter, Ch('E')});
  const std::string message = "Display all panels (Undo in F7, or All in F6), any key to continue";
  // The extra blank checks that no rest of the longer prompt runs on behind the message.
  EXPECT_EQ(TextAt(1, 1, message.size() + 1), message + " ");

  // RunUntilWait does not check that its keys were used up, so the queue is emptied before the
  // next script.
  pc_.keyboard().Clear();
  // Both ways of merging are refused. The rounds share one store without a reset, which works only
  // because a refused merge leaves table and count alone; the final blank is the "any key".
  for (char key : {'E', 'A'}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(Run(lineops::kMerge, {kDown, kEnter, kDown, kEnter, Ch(key), Ch(' ')}),
              lineops::kMerge);
    EXPECT_EQ(GetTable(3), selected);
    EXPECT_EQ(store().PanelCount, 2);
  }
}

// ---------------------------------------------------------------- parameters

TEST_F(LineOpsTest, ParametersRenameTheLine) {
  struct Case {
    const char* name;
    std::vector<Key> answer;  // after the question
    std::string line_name;
  };
  // The first key answers the question and is not typed into the name, so x then Z gives "Z". The
  // name field holds eight characters and returns on the eighth without Enter; an Enter added to
  // that case would be left over and fail it.
  const Case cases[] = {
      {"N and a name", {Ch('n'), Ch('N'), Ch('E'), Ch('W'), kEnter}, "NEW"},
      {"Enter is N", {kEnter, Ch('A'), Ch('b'), kEnter}, "Ab"},
      {"any other key is N", {Ch('x'), Ch('Z'), kEnter}, "Z"},
      {"Enter keeps the name", {Ch('N'), kEnter}, "L2"},
      {"Esc keeps the name", {Ch('N'), Ch('Q'), kEsc}, "L2"},
      {"an extended key asks again", {Ch('N'), Ch('Q'), kF1, Ch('R'), kEnter}, "R"},
      {"a full field ends by itself", {Ch('N'), Ch('A'), Ch('B'), Ch('C'), Ch('D'), Ch('E'),
                                       Ch('F'), Ch('G'), Ch('H')}, "ABCDEFGH"},
      {"trailing blanks are dropped", {Ch('N'), Ch('K'), Ch(' '), kEnter}, "K"},
      {"Esc at the question", {kEsc}, "L2"},
      // Deliberate: the question reads one character, so an extended key
      // counts as N and its scan code (F1: 59, ";") is typed into the name.
      {"an extended key at the question", {kF1, kEnter}, ";"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *k_.store = store::SurveyStore{};
    Setup({{1, 0}, {0, 1}});
    std::vector<Key> keys = {kDown, kEnter};
    keys.insert(keys.end(), c.answer.begin(), c.answer.end());
    EXPECT_EQ(Run(lineops::kParameters, keys), lineops::kParameters);
    EXPECT_EQ(store().Line[2].LineName, c.line_name);
    // The neighbouring line must keep its name, which shows that the pick and not the first line
    // was renamed.
    EXPECT_EQ(store().Line[1].LineName, "L1");
  }
}

TEST_F(LineOpsTest, ParametersShowTheLineAndTheQuestions) {
  Setup({{1, 0}, {0, 1}});
  // Eight characters fill the name field, so the line's description takes 20 columns and the
  // question starts at column 21.
  store().Line[2].LineName = "PROFILE7";
  RunUntilWait(lineops::kParameters, {kDown, kEnter});
  EXPECT_EQ(TextAt(1, 1, 20), "Line PROFILE7 B/V/1 ");
  EXPECT_EQ(ColourAt(1, 1), 14);
  const std::string question = "(N)ame, (M)ode or (O)rient., <Esc>exit (default is N):";
  EXPECT_EQ(TextAt(1, 21, question.size()), question);
  EXPECT_EQ(ColourAt(1, 21), 7);
  // Row 5 is the second line of the list; the order number stands 23 columns right of the mark, 53
  // + 23 = 76.
  EXPECT_EQ(TextAt(5, 76, 2), " 1");

  pc_.keyboard().Clear();
  RunUntilWait(lineops::kParameters, {kDown, kEnter, Ch('m')});
  const std::string mode = "Mode (V)ertical or (H)orizontal (default is H):";
  // The first question has 54 characters and this one 47, so the blanks up to 58 prove that its
  // tail was wiped.
  EXPECT_EQ(TextAt(1, 21, 58), mode + std::string(58 - mode.size(), ' '));

  pc_.keyboard().Clear();
  RunUntilWait(lineops::kParameters, {kDown, kEnter, Ch('N'), Ch('X')});
  const std::string name = "New line name (default is PROFILE7):";
  // The typed X is followed by the underscore that marks the cursor.
  EXPECT_EQ(TextAt(1, 21, name.size() + 3), name + " X_");
}

TEST_F(LineOpsTest, ParametersChangeModeAndOrientation) {
  struct Case {
    const char* name;
    char mode, orient;                // the line's before
    char mode_sel, orient_sel;        // plot settings before
    std::vector<Key> answer;
    char mode_after, orient_after;
    char mode_sel_after, orient_sel_after;
    std::vector<std::pair<double, double>> tones;
  };
  // Enter takes the other value, V to H or 1 to 2. If the plot setting would then leave the line
  // out, it widens to B, as when a V line becomes H while only V is plotted; a setting that
  // already covers the new value stays. A wrong answer sounds one tone and returns to the first
  // question, which is why M is typed again before V.
  const Case cases[] = {
      {"V line while V is plotted", 'V', '1', 'V', 'B', {Ch('M'), kEnter}, 'H', '1', 'B', 'B', {}},
      {"V line answered V", 'V', '1', 'V', 'B', {Ch('m'), Ch('v')}, 'V', '1', 'V', 'B', {}},
      {"H line to V while H is plotted", 'H', '1', 'H', '1', {Ch('M'), Ch('V')}, 'V', '1', 'B',
       '1', {}},
      {"both modes plotted", 'V', '1', 'B', 'B', {Ch('M'), Ch('H')}, 'H', '1', 'B', 'B', {}},
      {"orientation 1 to its default", 'V', '1', 'V', '1', {Ch('O'), kEnter}, 'V', '2', 'V', 'B',
       {}},
      {"orientation 2 answered 1", 'V', '2', 'V', '1', {Ch('o'), Ch('1')}, 'V', '1', 'V', '1', {}},
      {"a wrong answer asks again", 'V', '1', 'V', 'B', {Ch('M'), Ch('X'), Ch('M'), Ch('V')}, 'V',
       '1', 'V', 'B', {{100, 1}}},
      {"a wrong answer, then Esc", 'V', '1', 'V', 'B', {Ch('O'), Ch('3'), kEsc}, 'V', '1', 'V',
       'B', {{100, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *k_.store = store::SurveyStore{};
    // The speaker log outlives a case, so tones of an earlier one would be counted here.
    pc_.speaker().ClearLog();
    Setup({{1}});
    // Set after Setup, because AddLine writes V and 1 into every new line.
    store().Line[1].LineMode = c.mode;
    store().Line[1].LineOrient = c.orient;
    store().PlotModeSel = c.mode_sel;
    store().PlotOrientSel = c.orient_sel;
    std::vector<Key> keys = {kEnter};
    keys.insert(keys.end(), c.answer.begin(), c.answer.end());
    EXPECT_EQ(Run(lineops::kParameters, keys), lineops::kParameters);
    EXPECT_EQ(store().Line[1].LineMode, c.mode_after);
    EXPECT_EQ(store().Line[1].LineOrient, c.orient_after);
    EXPECT_EQ(store().PlotModeSel, c.mode_sel_after);
    EXPECT_EQ(store().PlotOrientSel, c.orient_sel_after);
    EXPECT_EQ(Tones(), c.tones);
    EXPECT_EQ(store().Line[1].LineName, "L1");
  }
}

}  // namespace
}  // namespace lineopstest
