// The Printer Plot Menu run directly on a virtual PC: its page, prompts and
// refusals, "PRNT11.INI", the exits and "GO TO PLOT" on LPT1.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/scoped_env.h"
#include "common/temp_dir.h"
#include "korvel/korvel_state.h"
#include "output/printer_menu.h"
#include "output/printer_plot.h"
#include "output/printer_settings.h"
#include "platform/pc.h"
#include "printer_fixture.h"

namespace {

using platform::Key;
using printertest::AddLine;
using printertest::PlotRanges;

// Going through uint8_t keeps characters above 127 from turning into negative codes where char is
// signed.
Key Ch(char c) { return Key::Char(static_cast<uint8_t>(c)); }
const Key kEnter = Key::Char(13);
// Extended keys carry a scan code instead of a character; 80 is the PC's Down arrow.
const Key kDown = Key::Extended(80);

std::vector<Key> Type(const std::string& text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back(Ch(c));
  return keys;
}

// Each Run starts a new machine and replays the whole typed history on it, so state passes from
// one run to the next only through typed_, at_ and the files left on disk.
class PrinterMenu : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(temp_.Enter("korvel-printer-")); }
  void Boot() {
    pc_ = std::make_unique<platform::VirtualPC>(platform::Adapter::kVga,
                                                std::make_unique<platform::VirtualClock>());
    k_ = std::make_unique<korvel::Korvel>(*pc_);
    store::SurveyStore& s = *k_->store;
    PlotRanges(s);
    // One line in each of two panels gives the sums behind the default sizes: a panel counts 10
    // parts and a gap 1, so two of both make the 22 parts that the plot height is divided by.
    AddLine(s, "A", 'Q', {{0, 20}, {48, 80}, {96, 20}}, 1);
    AddLine(s, "B", 'Q', {{0, 50}, {96, 50}}, 2);
  }
  void TearDown() override { temp_.Leave(); }

  // Types the keys after those typed so far and runs the menu afresh with
  // all of them, until it leaves or waits with none left.  Files stay
  // between runs except what the printing wrote.
  void Run(const std::vector<Key>& keys) {
    typed_.insert(typed_.end(), keys.begin(), keys.end());
    // The replay repeats every printing asked for by earlier keys, so the old output must go
    // first; what is found afterwards was printed by this run.
    std::remove("out.prn");
    Boot();
    for (const Key& key : typed_) pc_->keyboard().Push(key);
    // Set only when the menu returns by itself. Running out of keys throws ScriptEnded, which
    // leaves it false, so a test can tell an exit from a menu still waiting.
    ended_ = false;
    try {
      output::PrinterPlotMenu(*k_, result_);
      ended_ = true;
    } catch (const platform::ScriptEnded&) {
    }
  }
  // Forgets the keys typed so far: the next run enters the menu anew.
  void Restart() {
    typed_.clear();
    // A newly entered menu has its highlight on item 1, so this must be reset together with the
    // typed keys or Item would count its steps from the wrong place.
    at_ = 1;
  }
  // Moves the highlight from where it is to item n (1-20) and presses Enter.
  std::vector<Key> Item(int n) {
    // Only Down is used, relying on the highlight wrapping from 20 to 1: from item 7 to item 3
    // takes (3 - 7 + 20) % 20 = 16 steps, and staying on the same item takes none, just Enter.
    // Adding 20 keeps the number positive before the cast.
    std::vector<Key> keys((static_cast<size_t>(n - at_ + 20)) % 20, kDown);
    keys.push_back(kEnter);
    at_ = n;
    return keys;
  }
  // Callers must pass a braced list. Its elements are evaluated from left to right, so several
  // Item calls in one list each start from the at_ left by the one before; plain function
  // arguments have no such order.
  static std::vector<Key> Cat(std::initializer_list<std::vector<Key>> parts) {
    std::vector<Key> keys;
    for (const auto& p : parts) keys.insert(keys.end(), p.begin(), p.end());
    return keys;
  }
  std::string Row(int row) const {
    std::string text;
    const auto cells = pc_->screen().VisibleCells();
    // The cells lie row after row, 80 to a row, while rows and columns count from 1: row 2, column
    // 1 is cell 80.
    for (int col = 1; col <= 80; ++col) text += static_cast<char>(cells[static_cast<size_t>((row - 1) * 80 + col - 1)].ch);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  // The text inside the frame from the column on, blanks around it dropped.
  std::string Field(int row, int col) const {
    // Row has dropped its trailing blanks, so a row that ends before the column makes substr throw
    // and the test fails.
    std::string t = Row(row).substr(static_cast<size_t>(col - 1));
    // 0xBA is the frame's double vertical line; without one the text runs on to the end of the
    // row.
    t = t.substr(0, t.find('\xBA'));
    // For an all-blank field the search gives npos and the erase empties the text.
    t.erase(0, t.find_first_not_of(' '));
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  }
  bool RowHas(int row, const std::string& text) const { return Row(row).find(text) != std::string::npos; }
  static std::string File(const std::string& name) { return testcommon::ReadBytes(name); }

  testcommon::TempDir temp_;
  std::unique_ptr<platform::VirtualPC> pc_;
  std::unique_ptr<korvel::Korvel> k_;
  std::vector<Key> typed_;
  int at_ = 1;
  // Not reset between runs, so it means something only once ended_ is true.
  int result_ = 0;
  bool ended_ = false;
  testcommon::ScopedEnv lpt1_{"KORVEL_LPT1", std::string("file:out.prn")};
};

TEST_F(PrinterMenu, PageWithoutSettingsFileShowsTheDefaults) {
  // With no keys the menu draws its page and stops at its first wait, which leaves the page on the
  // screen to be read.
  Run({});
  EXPECT_TRUE(RowHas(2, "***  KORVEL   Printer Plot Menu  ***"));
  EXPECT_TRUE(RowHas(5, "Number of profile lines : 2"));
  EXPECT_TRUE(RowHas(7, "Number of panels        : 2"));
  EXPECT_TRUE(RowHas(5, "Length       : 0, 96"));
  EXPECT_TRUE(RowHas(11, "Width of plot     : 8"));
  EXPECT_TRUE(RowHas(12, "Height of plot    : 7.1"));
  // 7.1 / 22 x 10 and 7.1 / 22; margins (8 - 8) / 2 and (10 - 7.1) / 2.
  EXPECT_TRUE(RowHas(13, "Height of panel   : 3.227273"));
  EXPECT_TRUE(RowHas(14, "Height of gap     : .3227273"));
  EXPECT_TRUE(RowHas(15, "Left margin       : 0"));
  EXPECT_TRUE(RowHas(16, "Top  margin       : 1.45"));
  EXPECT_TRUE(RowHas(18, "Comments          : None"));
  EXPECT_TRUE(RowHas(11, "Title position   : T / P / N"));
  EXPECT_TRUE(RowHas(17, "Printer          : Epson / 8"));
  EXPECT_TRUE(RowHas(24, "Use arrow keys to select mode"));
}

TEST_F(PrinterMenu, WidthPromptRefusesZeroAndMoreThanThePaperAndTakesCentimetres) {
  // The zero is asked again at once, so the 9 follows directly; the 9 brings up a message that
  // waits for a key, which the next run supplies.
  Run(Cat({Item(2), Type("0"), {kEnter}, Type("9"), {kEnter}}));
  EXPECT_EQ(Field(22, 3), "MAXIMUM WIDTH OF THE PAPER FOR SELECTED PRINTER IS 8 INCHES");
  EXPECT_TRUE(RowHas(23, "press any key to proceed..."));
  // A negative number is taken as centimetres: 15.24 / 2.54 = 6.
  Run(Cat({{Ch(' ')}, Type("-15.24"), {kEnter}}));  // 6 inches
  EXPECT_TRUE(RowHas(11, "Width of plot     : 6"));
  EXPECT_TRUE(RowHas(15, "Left margin       : 1"));
  // The log belongs to the machine built for the last run. The replay makes both refusals again
  // there, so they count as two and not once per run.
  const auto& log = pc_->speaker().log();
  int refusals = 0;
  for (const auto& tone : log) refusals += tone.hz == 150;
  EXPECT_EQ(refusals, 2);  // the zero and the 9
}

TEST_F(PrinterMenu, SizesOfThePanelsAndTheTopMargin) {
  // Height 11 with 2 panels: panels of 5, gaps of .5, top margin 0.
  Run(Cat({Item(7), Type("3"), {kEnter}, Item(3), Type("11"), {kEnter}}));
  EXPECT_TRUE(RowHas(12, "Height of plot    : 11"));
  EXPECT_TRUE(RowHas(13, "Height of panel   : 5"));
  EXPECT_TRUE(RowHas(14, "Height of gap     : .5"));
  // Centring on 10 inches would give (10 - 11) / 2 = -.5; the margin stops at 0.
  EXPECT_TRUE(RowHas(16, "Top  margin       : 0"));
  // Panel 4 and gap 1: height 2 x 4 + 2 x 1.
  Run(Cat({Item(4), Type("4"), {kEnter}, Item(5), Type("1"), {kEnter}}));
  EXPECT_TRUE(RowHas(12, "Height of plot    : 10"));
}

TEST_F(PrinterMenu, PrinterAndPaperWidth) {
  // Okimate on paper 6 while the plot is 8 wide: kept with a warning.
  Run(Cat({Item(18), {Ch('o')}, Type("6"), {kEnter}}));
  EXPECT_TRUE(RowHas(22, "CURRENT WIDTH OF THE PLOT LARGER THAN THE PRINTER PAPER WIDTH !"));
  Run({Ch(' ')});
  EXPECT_TRUE(RowHas(17, "Printer          : Okimate / 6"));
  // The next width of 7 is refused against the paper of 6.
  Run(Cat({Item(2), Type("7"), {kEnter}}));
  EXPECT_TRUE(RowHas(22, "PRINTER IS 6 INCHES"));
}

TEST_F(PrinterMenu, PaperWidthsThatCannotBeUsedAreRefused) {
  struct Case {
    std::string typed;
    std::string message;
  };
  for (const Case& c : {Case{"0", "Can't be width 0, press any key to continue..."},
                        Case{"17", "The widest paper is 16 inches, press any key to continue..."}}) {
    SCOPED_TRACE(c.typed);
    // The first Enter answers the printer question and keeps Epson. There is no Restart in this
    // loop, so the second case replays the first and Item(18) is then Enter alone.
    Run(Cat({Item(18), {kEnter}, Type(c.typed), {kEnter}}));
    EXPECT_TRUE(RowHas(23, c.message));
    Run(Cat({{Ch(' ')}, {kEnter}}));  // an empty line gives 8
    EXPECT_TRUE(RowHas(17, "Printer          : Epson / 8"));
  }
}

TEST_F(PrinterMenu, OneKeyAnswers) {
  // N for the position settles the other two answers as well, with no further keys.
  Run(Cat({Item(12), {Ch('n')}}));
  EXPECT_TRUE(RowHas(11, "Title position   : N / N / N"));
  // The x and the q are no valid answers and are passed over; b, r and c are taken in turn.
  Run(Cat({Item(12), {Ch('x')}, {Ch('b')}, {Ch('q')}, {Ch('r')}, {Ch('c')}}));
  EXPECT_TRUE(RowHas(11, "Title position   : B / R / C"));
  Run(Cat({Item(9), {Ch('y')}, Item(13), {Ch('y')}, Item(14), {Ch('h')}, Item(16), {Ch('n')}}));
  EXPECT_TRUE(RowHas(18, "Comments          : Mark"));
  EXPECT_TRUE(RowHas(12, "Line names       : Y"));
  EXPECT_TRUE(RowHas(13, "Labels position  : H"));
  EXPECT_TRUE(RowHas(15, "Panel box        : N"));
  struct Unit {
    char key;
    std::string text;
  };
  // Upper and lower case are different answers here: m gives "m" but M gives "metres".
  for (const Unit& u : {Unit{'m', "m"}, Unit{'M', "metres"}, Unit{'K', "km"}, Unit{'F', "feet"},
                        Unit{'y', "yd"}, Unit{'I', "miles"}, Unit{'x', "None"}}) {
    Run(Cat({Item(15), {Ch(u.key)}}));
    // The whole field is compared, since a search for "m" would also be met by "metres" and
    // "miles".
    EXPECT_EQ(Field(14, 48), "Horiz. axis unit : " + u.text) << u.key;
  }
}

TEST_F(PrinterMenu, MenuUnitsShowTheSizesInCentimetresAtTheNextShowing) {
  Run(Cat({Item(17), {Ch('c')}}));
  EXPECT_TRUE(RowHas(16, "Menu units       : centimeters"));
  EXPECT_TRUE(RowHas(11, "Width of plot     : 8"));  // not yet shown again
  Run(Cat({Item(10)}));
  ASSERT_TRUE(ended_);
  // The typed keys end in an exit, so without this a replay would leave the menu again before
  // reaching any new key. The new entry takes the units from the saved file: 8 x 2.54 = 20.32.
  Restart();
  Run({});
  EXPECT_TRUE(RowHas(11, "Width of plot     : 20.32"));
  // Typing -20.32 gives 8 inches, shown as 20.32 cm.
  Run(Cat({Item(2), Type("-20.32"), {kEnter}}));
  EXPECT_TRUE(RowHas(11, "Width of plot     : 20.32"));
  EXPECT_TRUE(RowHas(15, "Left margin       : 0"));
}

TEST_F(PrinterMenu, ExitsSaveTheSettingsAndGiveTheirResults) {
  struct Case {
    int item;
    int result;
    int resume;
  };
  for (const Case& c : {Case{10, 6, 1}, Case{19, 1, 0}, Case{20, 2, 0}}) {
    SCOPED_TRACE(c.item);
    Restart();
    // Without the file the menu starts from its defaults, and the text checked below can only have
    // been written by this exit.
    std::remove("PRNT11.INI");
    Run(Item(c.item));
    ASSERT_TRUE(ended_);
    EXPECT_EQ(result_, c.result);
    EXPECT_EQ(k_->ResumeFlag, c.resume);
    // The first line is exactly 47 bytes with its CR LF: values in zones of 14 columns, with the
    // width second, the height third and the paper width fourth.
    EXPECT_EQ(File("PRNT11.INI").substr(0, 47),
              " 2             8             7.1           8 \r\n");
    EXPECT_EQ(Row(2), "");
  }
}

TEST_F(PrinterMenu, GoToPlotPrintsOnLpt1ShowsThePreviewAndComesBack) {
  Run({kEnter});
  const std::string printed = File("out.prn");
  ASSERT_FALSE(printed.empty());
  output::PrinterMenuSettings m = output::EnterPrinterSettings(pc_->files(), *k_->store);
  // This shows that the menu sends what PrintPlot makes from the saved settings; the content of
  // the stream itself is not judged here.
  EXPECT_EQ(printed, printertest::Stream(*k_->store, output::ToPlotSettings(m)));
  ASSERT_TRUE(pc_->screen().graphics());
  EXPECT_TRUE(RowHas(1, "Print preview"));
  Run({Key::Char(27)});
  EXPECT_FALSE(pc_->screen().graphics());
  EXPECT_TRUE(RowHas(2, "Printer Plot Menu"));
  // "V" shows the page without printing it.
  Run({Key::Char(27), Ch('v')});
  EXPECT_TRUE(RowHas(1, "Print preview"));
  EXPECT_EQ(File("out.prn"), printed);  // the one printing of this run
}

TEST_F(PrinterMenu, PrinterErrorIsShownAndTheMenuComesBack) {
  struct Case {
    std::string setting;
    std::string message;
  };
  for (const Case& c : {Case{"device:/nonexistent/lp0", "Device timeout. Check printer connection."},
                        Case{"command:false", "Device fault. Check printer"}}) {
    SCOPED_TRACE(c.setting);
    testcommon::ScopedEnv lpt1{"KORVEL_LPT1", c.setting};
    // Keys from the previous case would otherwise be replayed against this printer setting.
    Restart();
    Run({kEnter});
    // The message window's text line, between its side lines.
    const std::string row = Row(17);
    const size_t left = row.find('\xB3'), right = row.rfind('\xB3');
    // If the window is missing both searches give npos, and this stops the test before substr is
    // given a bad position.
    ASSERT_LT(left, right);
    std::string text = row.substr(left + 1, right - left - 1);
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    EXPECT_EQ(text, c.message);
    Run({Ch(' ')});
    EXPECT_FALSE(pc_->screen().graphics());  // no preview of a failed printing
    EXPECT_TRUE(RowHas(2, "Printer Plot Menu"));
    EXPECT_FALSE(RowHas(22, "Printing..."));
    EXPECT_EQ(Row(10).substr(6, 10), "GO TO PLOT");
  }
}

TEST_F(PrinterMenu, PaperWiderThanTheRasterFromASettingsFileIsNotPrinted) {
  // The file is written directly because the prompt refuses a paper width above 16. The temporary
  // stream closes at the end of the statement, so the file is complete before the menu reads it,
  // and binary mode keeps each CR LF as written.
  std::ofstream("PRNT11.INI", std::ios::binary)
      << " 2  8  7.1  20\r\n 3  .3  0  1\r\nm\r\n\r\n\r\nT\r\nP\r\nN\r\nN\r\nO\r\n\r\nI\r\nN\r\nN\r\nN\r\nE\r\n";
  Run({kEnter});
  EXPECT_TRUE(RowHas(17, "Paper width must be 1 to 16 inches (item Printer)"));
  EXPECT_EQ(File("out.prn"), "");
  Run({Ch(' ')});
  // The refusal leaves the setting as it was read; 20 is not replaced by a usable width.
  EXPECT_TRUE(RowHas(17, "Printer          : Epson / 20"));
}

}  // namespace
