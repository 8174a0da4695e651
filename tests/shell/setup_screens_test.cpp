/*
 * Opens the three setup dialogs from the main menu, for profile colours (item 12), video mode
 * (item 13) and the mercury switch (item 6), and answers them with keys. Each answer is checked
 * twice, in the program's settings and in what the screen then shows. The dialogs share state: the
 * video choice changes the attributes the other two are drawn with, and the colours end up in
 * KORVEL.INI.
 */
#include "shell_fixture.h"

namespace shelltest {
namespace {

using platform::Adapter;

// First column of the 16 characters wide line drawn beside each entry in that entry's own colour.
// Entry n stands on row 9 + n.
constexpr int kSampleCol = 43;

TEST_F(ShellTest, SelectColoursShowsEntriesAndSamples) {
  Start();
  Run(Item(12));
  EXPECT_EQ(Text(10, 20, 22), " Conductivity   VD   1");
  EXPECT_EQ(Text(17, 20, 22), "  Inphase       HD   2");
  EXPECT_EQ(Text(9, 23, 31), "Component  Mode Orient.  Colour");
  EXPECT_NE(Row(8).find(" S e l e c t   P r o f i l e   C o l o u r s "), std::string::npos);
  EXPECT_EQ(Text(10, kSampleCol, 16), std::string(16, '\xC4'));
  EXPECT_EQ(Attr(10, kSampleCol), 0x04);  // profile colour 1 on black
  EXPECT_EQ(Attr(11, kSampleCol), 0x03);
  EXPECT_EQ(Attr(10, 20), 0x70);  // entry 1 highlighted
  EXPECT_EQ(Attr(9, 23), 0x08);
  EXPECT_EQ(pc_->screen().visible_page(), 3);
  // Item 12 was written again in normal colours before the dialog opened.
  EXPECT_EQ(pc_->screen().cell(0, 18, 48).attr, 0x07);
}

// Entry 2 starts with colour 3. The first Space gives 4, the next four give 5, 6, 7 and 1, and the
// last two give 2 and 3. Colour 0 is skipped, as it would be invisible on black.
TEST_F(ShellTest, SpaceSevenTimesBringsTheColourBack) {
  Start();
  Run(Item(12));
  Run({kDown, Ch(' ')});
  EXPECT_EQ(k_->ProfileColour[2], 4);
  EXPECT_EQ(Attr(11, kSampleCol), 0x04);
  Run({Ch(' '), Ch(' '), Ch(' '), Ch(' ')});
  EXPECT_EQ(k_->ProfileColour[2], 1);  // after 7 comes 1
  Run({Ch(' '), Ch(' ')});
  EXPECT_EQ(k_->ProfileColour[2], 3);
}

TEST_F(ShellTest, F1SetsTheDialogDefaultsAndEscReturnsToItemOne) {
  Start();
  Run(Item(12));
  Run({kF1});
  // These are not the defaults used when there is no settings file: entries 2 and 4 are exchanged,
  // 2 and 3 here against 3 and 2 there.
  const std::array<int16_t, 8> want{4, 2, 1, 3, 7, 6, 2, 5};
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(k_->ProfileColour[i], want[i - 1]) << i;
  EXPECT_EQ(Attr(13, kSampleCol), 0x03);
  Run({kEsc});
  EXPECT_EQ(pc_->screen().visible_page(), 0);
  EXPECT_EQ(k_->MenuSel, 1);
  EXPECT_EQ(Attr(14, 8), 0x70);
  EXPECT_EQ(Attr(18, 48), 0x07);
  Run(Item(7));
  // Four numbers of 5 bytes each make 20, just enough to take in the two entries that differ.
  EXPECT_EQ(ReadFile("KORVEL.INI").substr(0, 20), " 4 \r\n 2 \r\n 1 \r\n 3 \r\n");
}

TEST_F(ShellTest, ColourDialogInCgaModeOnlyShowsItsMessage) {
  Start(Adapter::kCga);
  Run(Item(12));
  EXPECT_NE(Row(13).find("Colours not allowed in CGA mode"), std::string::npos);
  Run({Ch(' ')});
  EXPECT_EQ(pc_->screen().visible_page(), 0);
  EXPECT_EQ(k_->ProfileColour[1], 4);  // the key only closed the message
  EXPECT_EQ(k_->MenuSel, 1);
}

// message is true when the entry asks for more than the adapter can do. mode and text then
// describe the mode used instead, while the colour choice is kept: entry 2 on an EGA adapter gives
// mode 9 in mono.
struct VideoCase {
  Adapter adapter;
  int entry;  // 1..7
  int mode, colour;
  const char* text;
  bool message;
  const char* colour_text;
};

class VideoSetup : public ShellTest, public ::testing::WithParamInterface<VideoCase> {};

TEST_P(VideoSetup, ChoiceSetsModeColourAndText) {
  const VideoCase c = GetParam();
  Start(c.adapter);
  Run(Item(13));
  EXPECT_NE(Row(12).find("S e l e c t   V i d e o   M o d e"), std::string::npos);
  EXPECT_EQ(Attr(14, 29), 0x17);  // entry 1: 7 on 1
  std::vector<Key> keys;
  for (int i = 1; i < c.entry; ++i) keys.push_back(kDown);
  keys.push_back(kEsc);  // Esc cannot leave the dialog
  keys.push_back(kEnter);
  Run(keys);
  // The message waits for a key of its own, so the menu can be checked only after one more Run.
  // Its second line names the mode that is really used.
  if (c.message) {
    EXPECT_NE(Row(18).find("The highest possible resolution of the graphic adapter"),
              std::string::npos);
    EXPECT_NE(Row(19).find(c.text), std::string::npos);
    Run({Ch(' ')});
  }
  EXPECT_EQ(k_->display.screen_mode, c.mode);
  EXPECT_EQ(k_->display.colour_display, c.colour);
  // After a choice the menu has three spaces and a capital X here, unlike the text shown at start,
  // so the two cannot share one expected string.
  EXPECT_EQ(Text(10, 26, 15), c.text);
  EXPECT_EQ(Text(11, 26, 6), c.colour_text);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, VideoSetup,
    ::testing::Values(VideoCase{Adapter::kVga, 1, 12, 1, "VGA   640 X 480", false, "Colour"},
                      VideoCase{Adapter::kVga, 4, 9, 0, "EGA   640 X 350", false, "Mono  "},
                      VideoCase{Adapter::kVga, 7, 0, 0, "No Graphic Mode", false, "Mono  "},
                      VideoCase{Adapter::kEga, 2, 9, 0, "EGA   640 X 350", true, "Mono  "},
                      VideoCase{Adapter::kCga, 3, 2, 1, "CGA   640 X 200", true, "Colour"}));

TEST_F(ShellTest, VideoChoiceSetsTheGraphicsSettings) {
  Start();
  Run(Item(13));
  Run({kDown, kDown, kDown, kDown, kEnter});  // CGA colour
  EXPECT_EQ(k_->GraphicTextRows, 25);
  EXPECT_EQ(k_->GraphicMaxY, 184);
  EXPECT_EQ(k_->GraphicColourScale, 1);
}

// initial is the setting offered as the default, which Enter keeps. N in either case gives N, and
// X shows that an unrelated key counts as yes. shown is padded to 8 characters so that Auto fully
// covers Not Auto.
struct MercuryCase {
  const char* initial;
  Key key;
  const char* setting;
  const char* shown;
};

class MercurySwitch : public ShellTest, public ::testing::WithParamInterface<MercuryCase> {};

TEST_P(MercurySwitch, AnswerSetsTheSetting) {
  const MercuryCase c = GetParam();
  Start(Adapter::kVga, [&c](korvel::Korvel& k) { k.MercurySwitch = c.initial; });
  Run(Item(6));
  EXPECT_NE(Row(17).find("Current parameter is given as a default parameters."), std::string::npos);
  EXPECT_NE(Row(19).find(std::string("Mercury Switch Indication (Y)es or (N)ot  (default is ") +
                         c.initial + ") : "),
            std::string::npos);
  Run({c.key});
  EXPECT_EQ(k_->MercurySwitch, c.setting);
  EXPECT_EQ(Text(9, 26, 8), c.shown);
  // Unlike the colour dialog, which returns to item 1, this one leaves the highlight on its own
  // item, on row 19.
  EXPECT_EQ(k_->MenuSel, 6);  // still highlighted
  EXPECT_EQ(Attr(19, 8), 0x70);
}

INSTANTIATE_TEST_SUITE_P(Answers, MercurySwitch,
                         ::testing::Values(MercuryCase{"Y", Ch('n'), "N", "Not Auto"},
                                           MercuryCase{"Y", Ch('N'), "N", "Not Auto"},
                                           MercuryCase{"N", Ch('X'), "Y", "Auto    "},
                                           MercuryCase{"N", kEnter, "N", "Not Auto"},
                                           MercuryCase{"Y", kEnter, "Y", "Auto    "}));

// The display is switched to mono first because the dialogs look at that setting when they draw.
// Only the colour samples keep their real attribute, since they exist to show it.
TEST_F(ShellTest, MonochromeDisplayTurnsDialogColoursIntoNormalAndReversed) {
  Start();
  Run(Item(13));
  Run({kDown, kEnter});  // VGA mono
  Run(Item(12));
  EXPECT_EQ(Attr(9, 23), 0x07);           // 8 on 0 becomes normal
  EXPECT_EQ(Attr(10, kSampleCol), 0x04);  // samples are set directly
  Run({kEsc});
  Run(Item(6));
  EXPECT_EQ(Attr(17, 10), 0x70);  // 1 on 7 becomes reversed
}

}  // namespace
}  // namespace shelltest
