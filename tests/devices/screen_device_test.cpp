// "SCRN:" as an output device, and the Esc poll of loops that list.
#include <string>

#include "devices_fixture.h"
#include "platform/devices.h"
#include "platform/pc.h"

namespace devices_test {
namespace {

using platform::Key;
using platform::OpenMode;

// Reads the active page, so a test that changes pages gets the new one. Trailing blanks are cut
// and leading ones kept: an empty row gives "", and blanks printed at the end of a row cannot be
// told from cells never written.
std::string RowText(const platform::VirtualPC& pc, int row) {
  std::string text;
  const int page = pc.screen().active_page();
  for (int col = 1; col <= 80; ++col) text.push_back(static_cast<char>(pc.screen().cell(page, row, col).ch));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Channel 1 and the direct screen calls work on the same screen, so Locate and SetColour decide
// where and how the channel's next text appears. Each test gets a fresh PC.
class ScreenDevice : public ::testing::Test {
 protected:
  void SetUp() override { pc_.files().Open(1, "SCRN:", OpenMode::kOutput); }
  void Line(const std::string& text) { pc_.files().PrintLine(1, text); }
  platform::VirtualPC pc_;
};

TEST_F(ScreenDevice, LineEndsAtTheCursor) {
  pc_.screen().Locate(3, 5);
  // CR LF, a lone LF and a lone CR each end one line and return to column 1. Only "ab" starts at
  // column 5; "f" lands on row 6 and leaves the cursor in column 2.
  pc_.files().Print(1, "ab\r\ncd\ne\rf");
  EXPECT_EQ(RowText(pc_, 3), "    ab");
  EXPECT_EQ(RowText(pc_, 4), "cd");
  EXPECT_EQ(RowText(pc_, 5), "e");
  EXPECT_EQ(RowText(pc_, 6), "f");
  EXPECT_EQ(pc_.screen().cursor_row(), 6);
  EXPECT_EQ(pc_.screen().cursor_col(), 2);
}

TEST_F(ScreenDevice, WritesInTheCurrentColours) {
  pc_.screen().SetColour(15, 0);
  Line("LINE: L000N");
  pc_.screen().SetColour(7, 0);
  Line("x");
  const int page = pc_.screen().active_page();
  // The attribute is background times 16 plus foreground: 15 on 0 gives 0x0F.
  EXPECT_EQ(pc_.screen().cell(page, 1, 1).attr, 0x0F);
  EXPECT_EQ(pc_.screen().cell(page, 2, 1).attr, 0x07);
}

// Rows 1-24 scroll; row 25 keeps what the program wrote there, and the last
// line written stays on row 23 with the cursor on a fresh row 24.
TEST_F(ScreenDevice, WindowOfRows1To24Scrolls) {
  pc_.screen().Locate(25, 1);
  pc_.screen().SetColour(0, 7);
  pc_.screen().Print("status");
  pc_.screen().SetColour(7, 0);
  pc_.screen().Locate(1, 1);
  for (int i = 1; i <= 30; ++i) Line("line " + std::to_string(i));
  EXPECT_EQ(RowText(pc_, 1), "line 8");
  EXPECT_EQ(RowText(pc_, 23), "line 30");
  EXPECT_EQ(RowText(pc_, 24), "");
  EXPECT_EQ(RowText(pc_, 25), "status");
  EXPECT_EQ(pc_.screen().cell(pc_.screen().active_page(), 25, 1).attr, 0x70);
  EXPECT_EQ(pc_.screen().cursor_row(), 24);
  EXPECT_EQ(pc_.screen().cursor_col(), 1);
}

TEST_F(ScreenDevice, ScrollingKeepsEachCellsColours) {
  pc_.screen().Locate(2, 1);
  pc_.screen().SetColour(31, 1);  // blinking white on blue
  pc_.screen().Print("ab");
  pc_.screen().SetColour(4, 7);
  pc_.screen().Print("c");
  pc_.screen().SetColour(7, 0);
  pc_.screen().Locate(24, 1);
  Line("");  // scrolls once
  const int page = pc_.screen().active_page();
  EXPECT_EQ(RowText(pc_, 1), "abc");
  // Foreground 31 is 15 plus 16 for blinking, which sets the top bit: 0x80 + 0x10 + 0x0F = 0x9F.
  EXPECT_EQ(pc_.screen().cell(page, 1, 1).attr, 0x9F);
  EXPECT_EQ(pc_.screen().cell(page, 1, 3).attr, 0x74);
  EXPECT_EQ(pc_.screen().cell(page, 1, 4).attr, 0x07);
  EXPECT_EQ(RowText(pc_, 2), "");
}

TEST_F(ScreenDevice, FullRowAtTheBottomWrapsIntoTheWindow) {
  pc_.screen().Locate(24, 1);
  // The 81st character needs a new row, so the window scrolls and the full row moves up to 23
  // instead of "b" spilling onto row 25.
  pc_.files().Print(1, std::string(80, 'a') + "b");
  EXPECT_EQ(RowText(pc_, 23), std::string(80, 'a'));
  EXPECT_EQ(RowText(pc_, 24), "b");
  EXPECT_EQ(RowText(pc_, 25), "");
}

TEST_F(ScreenDevice, WritesOnTheActivePage) {
  pc_.screen().SetActivePage(3);
  pc_.screen().Clear();
  Line("on page 3");
  EXPECT_EQ(pc_.screen().cell(3, 1, 1).ch, 'o');
  EXPECT_EQ(pc_.screen().cell(0, 1, 1).ch, ' ');
}

// The poll looks only at the key at the front of the queue. An Esc typed behind other keys stays
// unreported until those have been read, and is removed when it is reported.
TEST(PollEsc, TakesOnlyAnEscAndKeepsOtherKeysInOrder) {
  platform::VirtualPC pc;
  EXPECT_FALSE(pc.PollEsc());  // nothing typed
  pc.keyboard().Push(Key::Char('x'));
  pc.keyboard().Push(Key::Extended(platform::kScanPgDn));
  pc.keyboard().Push(Key::Char(27));
  EXPECT_FALSE(pc.PollEsc());
  EXPECT_FALSE(pc.PollEsc());
  EXPECT_EQ(pc.WaitKey(), platform::Key::Char('x'));
  EXPECT_FALSE(pc.PollEsc());
  EXPECT_EQ(pc.WaitKey(), platform::Key::Extended(platform::kScanPgDn));
  EXPECT_TRUE(pc.PollEsc());
  EXPECT_TRUE(pc.keyboard().empty());
}

// Read by character, an extended key comes as a zero and then its scan code. A poll between the
// two must leave the second half waiting, or the reader would take "y" for the scan code.
TEST(PollEsc, HalfTakenExtendedKeyStaysWhole) {
  platform::VirtualPC pc;
  pc.keyboard().Push(Key::Extended(platform::kScanDown));
  pc.keyboard().Push(Key::Char('y'));
  EXPECT_EQ(pc.WaitChar(), '\0');
  EXPECT_FALSE(pc.PollEsc());
  EXPECT_EQ(pc.WaitChar(), static_cast<char>(platform::kScanDown));
  EXPECT_EQ(pc.WaitChar(), 'y');
}

}  // namespace
}  // namespace devices_test
