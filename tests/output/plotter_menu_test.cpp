// The Plotter Menu run on a virtual PC: its page, the size items and their
// units, the pen question, the exits and their results, plots into files,
// to a printer port mapped to a file and to a serial plotter (a fake one
// that answers the buffer query), Esc, errors and the preview.
#include <deque>
#include <filesystem>
#include <string>

#include "platform/errors.h"
#include "platform/render.h"
#include "plotter_fixture.h"

namespace plottertest {
namespace {

using outputtest::ScopedEnv;

// The answer to a prompt: the characters of the text, then Enter, so Line("0") is two keys.
std::vector<Key> Line(const std::string& text) { return Keys({Type(text), {kEnter}}); }

// Two lines in two panels: A (V, 1) and B (H, 2), conductivity only.
void TwoPanels(store::SurveyStore& s) {
  // Eleven stations from 0 to 100 with readings from 20 to 30, the same points for both lines. The
  // ranges set below must match them, as nothing here computes the ranges from the points.
  std::vector<testcommon::Pt> pts;
  for (int i = 0; i <= 10; ++i) pts.push_back({10.0f * static_cast<float>(i), 20.0f + static_cast<float>(i), 1});
  outputtest::AddLine(s, "A", 'Q', 'V', '1', pts);
  outputtest::AddLine(s, "B", 'Q', 'H', '2', pts);
  // The inphase minimum lies above its maximum, which leaves that range empty: both lines are
  // added with component Q.
  s.CondMin = 20, s.CondMax = 30, s.InphMin = 9000, s.InphMax = -9000;
  s.StationMin = 0, s.StationMax = 100;
}

// With no keys the menu draws its page and ends at its first wait, so RunMenu is false and the
// screen stays as drawn for the checks.
TEST_F(PlotterMenuTest, PageShowsTheStoreTheRangesAndTheSettings) {
  Init();
  EXPECT_FALSE(RunMenu({}));
  EXPECT_TRUE(RowHas(2, "  KORVEL Plotter Menu  "));
  EXPECT_TRUE(RowHas(4, "Number of line profiles : 8"));
  EXPECT_TRUE(RowHas(5, "Number of data points   : 324"));
  EXPECT_TRUE(RowHas(4, "Length       : 0 , 200"));
  EXPECT_EQ(Row(8).substr(6, 10), "GO TO PLOT");
  // Row counts from 1 and the cell array from 0: 7 * 80 + 6 is the cell of the "G" that the line
  // above reads at offset 6 of row 8.
  EXPECT_EQ(pc_->screen().VisibleCells()[7 * 80 + 6].attr, 0x70);  // highlighted
  EXPECT_EQ(Row(9).substr(6, 22), "Width of plot     : 9 ");
  EXPECT_EQ(Row(8).substr(47, 24), "Output Port      : COM1 ");
  EXPECT_EQ(Row(20).substr(47, 11), "End program");
  EXPECT_EQ(pc_->screen().visible_page(), 0);
}

TEST_F(PlotterMenuTest, SizeAnswersAreInchesOrNegativeCentimetresAndTheMenuShowsItsUnit) {
  Init(TwoPanels);
  ScreenPlotSettings(*k_->store);
  ASSERT_EQ(k_->store->PanelCount, 2);
  // -25.4 cm is 10 inches; the left margin follows.
  EXPECT_FALSE(RunMenu(Keys({MenuItem(2), Line("-25.4")})));
  // A negative answer is in centimetres: 25.4 / 2.54 = 10 inches. The left margin is half of what
  // 10.25 inches leave over, (10.25 - 10) / 2 = .125.
  EXPECT_EQ(Row(9).substr(6, 24), "Width of plot     : 10  ");
  EXPECT_EQ(Row(13).substr(6, 26), "Left margin       : .125  ");
  // Centimetres as menu unit: the same sizes in cm.
  EXPECT_FALSE(Replay(
      Keys({MenuItem(2), Line("-25.4"), {Key::Extended(72)}, MenuItem(24), {Key::Char('C')}})));
  // The Up key (72) before MenuItem(24) goes back from item 2 to item 1, where MenuItem starts
  // counting. The 10 inches then show as 10 * 2.54 = 25.4.
  EXPECT_TRUE(RowHas(9, "Width of plot     : 25.4 "));
  EXPECT_TRUE(RowHas(18, "Menu units       : Centimetres"));
}

TEST_F(PlotterMenuTest, HeightPanelAndGapItemsKeepTheirSumAndTheMargin) {
  Init(TwoPanels);
  // Panel height 3 and gap .2 with 2 panels: height 6.4, top margin as it
  // was (.25).
  EXPECT_FALSE(RunMenu(Keys({MenuItem(4), Line("3"), {kDown, kEnter}, Line(".2")})));
  // Each panel brings a gap with it: 2 * 3 + 2 * .2 = 6.4. The top margin stays at .25, the value
  // for the default height of 7; centring the new height would give (7.5 - 6.4) / 2 = .55.
  EXPECT_TRUE(RowHas(10, "Height of plot    : 6.4 "));
  EXPECT_TRUE(RowHas(11, "Height of panel   : 3 "));
  EXPECT_TRUE(RowHas(12, "Height of gap     : .2 "));
  EXPECT_TRUE(RowHas(14, "Top margin        : .25 "));
}

TEST_F(PlotterMenuTest, ZeroWidthIsRefusedWithTheWrongInputMessage) {
  Init();
  // The keys end while the message waits for one, so message and tones can be checked at that
  // point. To see the next step, the test replays the same keys in a fresh program with one more
  // key added.
  EXPECT_FALSE(RunMenu(Keys({MenuItem(2), Line("0")})));
  EXPECT_EQ(Row(24).substr(19, 40), "    Wrong input, any key to proceed...  ");
  EXPECT_TRUE(Heard(700, 1));
  EXPECT_TRUE(Heard(300, 2));
  // After a key the prompt comes again.
  EXPECT_FALSE(Replay(Keys({MenuItem(2), Line("0"), {Key::Char('x')}})));
  EXPECT_TRUE(RowHas(23, "Enter width of the plot :"));
}

// One answer to the pen question and what the settings hold afterwards for entry 1, conductivity.
// For a refused answer, pen and type are the values from before it.
struct PenCase {
  const char* answer;
  int pen, type;  // stored after the answer (type 7: solid)
  bool wrong;
};

class PenQuestion : public PlotterMenuTest, public ::testing::WithParamInterface<PenCase> {};

TEST_P(PenQuestion, AnswerSetsPenAndLineTypeOrIsRefused) {
  const PenCase c = GetParam();
  // Set before Init because Init calls it, after the screen plot settings that it changes. Each
  // Replay goes through Init again, so the selection holds for those runs too.
  adjust_ = [](store::SurveyStore& s) {
    s.PlotComponentSel = 'Q';
    s.PlotModeSel = 'V';
    s.PlotOrientSel = '1';
  };
  Init(TwoPanels);
  // Types of line S: one question, for conductivity, mode V, orientation 1.
  const std::vector<Key> ask = Keys({{kRight}, MenuItem(5), {Key::Char('s')}});
  // From item 18 to item 13 and Enter.
  const std::vector<Key> kToReturnToPlot = Keys(
      {{Key::Extended(75)}, std::vector<Key>(8, kDown), {kEnter}});
  // After Right the highlight is on item 14, and the four Downs of MenuItem(5) take it to item 18.
  // On the way back, Left gives item 5 and eight Downs give item 13.
  EXPECT_FALSE(RunMenu(ask));
  EXPECT_TRUE(RowHas(22, "Current configuration is  PEN: 1  and LINE TYPE: 1"));
  EXPECT_TRUE(RowHas(23, "New PEN & LINE TYPE for Conductivity, Mode V, Pos 1 (default above) :"));
  EXPECT_FALSE(Replay(Keys({ask, Line(c.answer)})));
  if (c.wrong) {
    EXPECT_EQ(Row(24).substr(19, 40), "    Wrong input, any key to proceed...  ");
    // A key, then the question again; Enter keeps what was there.
    EXPECT_FALSE(Replay(Keys({ask, Line(c.answer), {Key::Char('x')}})));
    EXPECT_TRUE(RowHas(23, "New PEN & LINE TYPE for Conductivity"));
    // Replay is true just when the menu ended by itself, which shows that the empty answer was
    // accepted and the exit reached.
    EXPECT_TRUE(Replay(Keys({ask, Line(c.answer), {Key::Char('x'), kEnter}, kToReturnToPlot})));
  } else {
    // Back to the menu; RETURN TO SCREEN PLOT saves the settings.
    EXPECT_TRUE(Replay(Keys({ask, Line(c.answer), kToReturnToPlot})));
  }
  // The menu keeps its settings to itself, so they are read back from PLOT11.INI, which the exit
  // has written.
  const output::PlotterSettings saved = output::EnterPlotterSettings(pc_->files(), *k_->store);
  EXPECT_EQ(saved.PlotterPen[1][1], c.pen);
  EXPECT_EQ(saved.PlotterLineType[1][1], c.type);
  EXPECT_EQ(saved.LineTypes, "S");
}

// "3,1" stores type 7, as the typed 1 stands for the solid line. "25,2" is accepted for its type,
// while the pen stays 1. "3,8" is refused as a whole: pen 3 is not stored either.
INSTANTIATE_TEST_SUITE_P(Answers, PenQuestion,
                         ::testing::Values(PenCase{"3,1", 3, 7, false}, PenCase{"25,2", 1, 2, false},
                                           PenCase{"3,8", 1, 7, true}));

TEST_F(PlotterMenuTest, ExitsSaveTheSettingsAndGiveTheirResults) {
  struct Case {
    std::vector<Key> keys;
    int result;
    int resume;
  };
  // End program has to stay the last case, because the blank title row is checked after the loop,
  // on the screen that the last run left.
  const Case cases[] = {
      {MenuItem(13), 6, 1},
      {MenuItem(25), 1, 0},
      {MenuItem(26), 2, 0},
  };
  for (const Case& c : cases) {
    Init();
    // The cases share one directory. Without this, the file saved by an earlier case would satisfy
    // the check on a later one.
    std::filesystem::remove("PLOT11.INI");
    EXPECT_TRUE(RunMenu(c.keys));
    EXPECT_EQ(result_, c.result);
    EXPECT_EQ(k_->ResumeFlag, c.resume);
    EXPECT_TRUE(std::filesystem::exists("PLOT11.INI"));
  }
  EXPECT_EQ(Row(2).find_first_not_of(' '), std::string::npos);  // End program clears
}

TEST_F(PlotterMenuTest, LengthUnitKeepsTheCaseOfItsKey) {
  for (auto [key, shown] : {std::pair{'m', "m "}, std::pair{'M', "metres"}, std::pair{'k', "km"},
                            std::pair{'F', "feet"}, std::pair{'x', "None"}}) {
    Init();
    // MenuItem(9) is eight Downs, which lead from item 14 to item 22, shown in row 16.
    EXPECT_FALSE(RunMenu(Keys({{kRight}, MenuItem(9), {Key::Char(static_cast<uint8_t>(key))}})));
    // The blank in "m " matters: a bare "m" would also be found in "metres", and the two cases of
    // the key could not be told apart.
    EXPECT_TRUE(RowHas(16, std::string("Length axis unit : ") + shown)) << key;
  }
}

TEST_F(PlotterMenuTest, TwoPlotsToOneFileAreBothInItAndEscStopsAFilePlotCleanly) {
  Init();
  const std::string one = Stream(*k_->store, FirstVisit(*k_->store));
  // The name typed in small letters reaches the same file as the one in capitals, and the second
  // plot is added after the first. The highlight is back on GO TO PLOT after a plot, so a single
  // Enter starts the next.
  EXPECT_FALSE(RunMenu(Keys({{kEnter}, Line("out.plt"), {kEnter}, Line("OUT.PLT")})));
  EXPECT_EQ(testcommon::ReadBytes("OUT.PLT"), one + one);
  EXPECT_TRUE(RowHas(8, "GO TO PLOT"));

  // Plots are added to an existing file, so the two whole plots must go before the size of the
  // stopped one is measured.
  std::filesystem::remove("OUT.PLT");
  Init();
  EXPECT_FALSE(Replay(Keys({{kEnter}, Line("OUT.PLT"), {kEsc}})));
  const std::string stopped = testcommon::ReadBytes("OUT.PLT");
  // Esc is typed ahead and is found early in the plot. Even so the stream has to finish with the
  // 14 bytes that move to 0,0 and put the pen away.
  EXPECT_LT(stopped.size(), one.size() / 10);
  EXPECT_EQ(stopped.substr(stopped.size() - 14), "PA 0,0; SP0;\r\n");
  // Esc at the file name goes back to the menu without a plot.
  std::filesystem::remove("OUT.PLT");
  EXPECT_FALSE(Replay(Keys({{kEnter, kEsc}})));
  EXPECT_FALSE(std::filesystem::exists("OUT.PLT"));
}

TEST_F(PlotterMenuTest, PlotToLpt1GoesWhereThePortIsMappedAndSoftwareHandshakingWaitsForNothing) {
  Init();
  // Overrides the fixture's unset KORVEL_LPT1 until the test ends.
  ScopedEnv lpt("KORVEL_LPT1", "file:plotter.prn");
  const std::vector<Key> port_and_software =
      Keys({{kRight}, {kEnter, Key::Char('3')}, {kDown, kEnter, Key::Char('S')}});
  EXPECT_FALSE(RunMenu(Keys({port_and_software, {Key::Extended(75), Key::Extended(72)}})));
  EXPECT_TRUE(RowHas(8, "Output Port      : LPT1"));
  EXPECT_TRUE(RowHas(9, "Handshaking      : Software"));
  Init();
  // From item 15, Left gives item 2 and Up item 1. The first Enter chooses GO TO PLOT; the second
  // leaves the file name empty, which sends the plot to the output port.
  EXPECT_FALSE(Replay(Keys({port_and_software, {Key::Extended(75), Key::Extended(72), kEnter, kEnter}})));
  const std::string bytes = testcommon::ReadBytes("plotter.prn");
  EXPECT_EQ(bytes.substr(0, 5), "IN;SI");
  EXPECT_EQ(bytes.find('\x1b'), std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.size() - 14), "PA 0,0; SP0;\r\n");
}

TEST_F(PlotterMenuTest, ErrorDuringThePlotShowsItsMessageAndTheMenuComesBack) {
  Init();
  ScopedEnv lpt("KORVEL_LPT1", "file:/nonexistent-korvel-dir/plot.prn");
  const std::vector<Key> to_lpt1 =
      Keys({{kRight}, {kEnter, Key::Char('3')}, {Key::Extended(75), kEnter, kEnter}});
  EXPECT_FALSE(RunMenu(to_lpt1));
  EXPECT_TRUE(RowHas(17, "An unexpected error has occurred"));
  // The failed plot must not leave file number 1 open.
  EXPECT_FALSE(pc_->files().IsOpen(1));
  Init();
  EXPECT_FALSE(Replay(Keys({to_lpt1, {Key::Char('x')}})));
  EXPECT_TRUE(RowHas(2, "KORVEL Plotter Menu"));
  EXPECT_EQ(Row(17).find("unexpected"), std::string::npos);
}

// A serial plotter: takes everything, answers ESC ".B;" with the next
// number of `answers` (none left: silence).
class FakePlotter : public platform::Channel {
 public:
  // Both references belong to FakePorts, so what was received can still be read after the program
  // has closed and destroyed the channel.
  FakePlotter(std::string& received, std::deque<std::string>& answers)
      : received_(received), answers_(answers) {}
  void Write(std::string_view bytes) override {
    received_.append(bytes);
    // The query is found just when it arrives whole in one Write, and one Write uses up one answer
    // at most.
    if (bytes.find("\x1b.B;") != std::string_view::npos && !answers_.empty()) {
      for (char c : answers_.front()) queue_.push_back(c);
      answers_.pop_front();
    }
  }
  int ReadByte() override {
    if (queue_.empty()) return -1;
    // Without the cast a byte of 0xFF could come out as -1, which here means that nothing is
    // waiting.
    const int b = static_cast<unsigned char>(queue_.front());
    queue_.pop_front();
    return b;
  }
  void Unread(uint8_t b) override { queue_.push_front(static_cast<char>(b)); }
  bool AtEnd() override { return queue_.empty(); }
  int64_t Length() override { return static_cast<int64_t>(queue_.size()); }
  void Close() override {}

 private:
  std::string& received_;
  std::deque<std::string>& answers_;
  std::deque<char> queue_;
};

// Hands out fake plotters for serial ports and keeps their traffic. It has to outlive the channels
// it opens, and each test block takes it off the files with set_devices(nullptr) before it goes
// out of scope.
class FakePorts : public platform::DeviceProvider {
 public:
  std::unique_ptr<platform::Channel> OpenSerial(int port, std::string_view settings) override {
    opened = "COM" + std::to_string(port) + ":" + std::string(settings);
    return std::make_unique<FakePlotter>(received, answers);
  }
  std::unique_ptr<platform::Channel> OpenPrinter(int) override { return nullptr; }
  std::string opened, received;
  std::deque<std::string> answers;
};

TEST_F(PlotterMenuTest, SerialPlotterWithSoftwareHandshakingIsAskedBeforeEveryCommandLine) {
  const std::vector<Key> software_plot =
      Keys({{kRight, kDown, kEnter, Key::Char('s')}, {Key::Extended(75), Key::Extended(72), kEnter, kEnter}});
  {
    Init();
    FakePorts ports;
    // More answers than the plot has lines, so that the plotter does not fall silent midway. The
    // first one also has a CR LF before its number.
    for (int i = 0; i < 100000; ++i) ports.answers.push_back(i == 0 ? "\r\n 50\r" : "1024\r");
    pc_->files().set_devices(&ports);
    EXPECT_FALSE(RunMenu(software_plot));
    EXPECT_EQ(ports.opened, "COM1:9600,S,7,1,RS,CS65535,DS,CD");
    // "IN;SI" goes first; the first answer (50 bytes free) is asked again
    // before the first pen is selected.
    const size_t in_end = ports.received.find("\r\n") + 2;
    // 17 bytes: two queries of 6 (ESC, ".B;", CR LF) and the 5 of "SP 1 ".
    EXPECT_EQ(ports.received.substr(in_end, 17), "\x1b.B;\r\n\x1b.B;\r\nSP 1 ");
    EXPECT_EQ(ports.received.substr(ports.received.size() - 20), "\x1b.B;\r\nPA 0,0; SP0;\r\n");
    // Without the queries the stream is the one a file gets.
    std::string plain = ports.received;
    for (size_t at; (at = plain.find("\x1b.B;\r\n")) != std::string::npos;) plain.erase(at, 6);
    output::PlotterSettings ps = FirstVisit(*k_->store);
    EXPECT_EQ(plain, Stream(*k_->store, ps));
    pc_->files().set_devices(nullptr);
  }
  {
    // A plotter that never answers: after the time limit the timeout
    // message, and no closing line.
    Init();
    FakePorts ports;
    pc_->files().set_devices(&ports);
    EXPECT_FALSE(RunMenu(software_plot));
    EXPECT_TRUE(RowHas(17, "Device timeout. Check plotter connection."));
    // The query is sent once and not repeated during the wait.
    EXPECT_EQ(ports.received.substr(ports.received.find("\r\n") + 2), "\x1b.B;\r\n");
    EXPECT_FALSE(pc_->files().IsOpen(1));
    pc_->files().set_devices(nullptr);
  }
  {
    // Hardware handshaking: no query.
    Init();
    FakePorts ports;
    pc_->files().set_devices(&ports);
    EXPECT_FALSE(RunMenu({kEnter, kEnter}));
    EXPECT_EQ(ports.received.find('\x1b'), std::string::npos);
    EXPECT_EQ(ports.received.substr(ports.received.size() - 14), "PA 0,0; SP0;\r\n");
    pc_->files().set_devices(nullptr);
  }
}

TEST_F(PlotterMenuTest, TitleWithoutRoomGivesItsMessageAndThePlotGoesOn) {
  Init();
  output::PlotterSettings ps = output::DefaultPlotterSettings(k_->store->PanelCount);
  ps.Title = "SITE 1";
  ps.TopMarginIn = 0;
  // Saved with the store's own panel count, since a file for another count has its margins
  // computed afresh and the top margin of 0 would be lost.
  output::SavePlotterSettings(pc_->files(), ps, k_->store->PanelCount);
  EXPECT_FALSE(RunMenu(Keys({{kEnter}, Line("T.PLT")})));
  EXPECT_TRUE(RowHas(23, "There is no room for title,  any key to continue..."));
  EXPECT_TRUE(Heard(200, 1));
  EXPECT_TRUE(Heard(140, 3));
  EXPECT_FALSE(Replay(Keys({{kEnter}, Line("T.PLT"), {Key::Char('x')}})));
  const std::string bytes = testcommon::ReadBytes("T.PLT");
  EXPECT_EQ(bytes.substr(bytes.size() - 14), "PA 0,0; SP0;\r\n");
}

TEST_F(PlotterMenuTest, PreviewShowsWhatThePlotterWouldDrawAndComesBack) {
  Init();
  EXPECT_FALSE(RunMenu({Key::Char('v')}));
  // Stops here in any other mode, where comparing the picture would tell nothing.
  ASSERT_EQ(pc_->screen().mode(), 12);
  testcommon::ExpectGoldenImage(GoldenPath("plotter_preview.png"),
                                platform::RenderScreen(pc_->screen()));
  EXPECT_FALSE(Replay({Key::Char('v'), Key::Char('x')}));
  EXPECT_EQ(pc_->screen().mode(), 0);
  EXPECT_TRUE(RowHas(2, "KORVEL Plotter Menu"));
}

}  // namespace
}  // namespace plottertest
