/*
 * Draws on the screen of a VirtualPC, turns it into text with ScreenDumpText and AttrDumpText, and
 * compares the result row by row. One dump holds the characters as UTF-8, the other two hex digits
 * for the attribute of each cell, so column n starts at offset 2(n-1) of an attribute row. The
 * sound tests check the text of single events first, then a recorder set as the speaker's sink.
 */
#include "frontend/headless/dumps.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "frontend/headless/sound_log.h"

namespace frontend {
namespace {

// Splits at line feeds. A final line feed adds no empty entry, while a last line without one gets
// a marker, so that comparing it with the expected row fails.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start) + "<no line end>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Characters (not bytes) of a UTF-8 line.
std::size_t CharCount(const std::string& s) {
  std::size_t n = 0;
  // UTF-8 continuation bytes have the top bits 10 and are skipped: "╔" is three bytes but counts
  // as one.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

TEST(Dumps, TextModeShowsTheVisiblePageWithTrailingBlanks) {
  platform::VirtualPC pc;
  platform::Screen& s = pc.screen();
  s.Locate(1, 1);
  s.Print("Hi");
  s.Locate(2, 1);
  // The length is given because the text starts with a NUL, where a plain C string would end at
  // once.
  s.Print(std::string("\0\x01\x7f", 3));  // the PC's glyphs for control codes
  s.SetColour(0, 7);
  s.Locate(3, 10);
  s.Print("\xC9\xCD\x84");  // ╔═ä
  s.SetColour(31, 1);      // blinking white on blue
  s.Locate(25, 79);
  s.Print("Z");
  // Writing on a page that is not shown changes nothing in the dumps.
  s.SetActivePage(1);
  s.Locate(1, 1);
  s.Print("hidden");
  s.SetActivePage(0);

  const std::vector<std::string> rows = Lines(ScreenDumpText(pc));
  ASSERT_EQ(rows.size(), 25u);
  for (const std::string& row : rows) EXPECT_EQ(CharCount(row), 80u) << row;
  EXPECT_EQ(rows[0], "Hi" + Blanks(78));
  // The NUL shows as a blank, so three cells and 77 blanks make the 80.
  EXPECT_EQ(rows[1], " ☺⌂" + Blanks(77));
  EXPECT_EQ(rows[2], Blanks(9) + "╔═ä" + Blanks(68));
  EXPECT_EQ(rows[24], Blanks(78) + "Z ");

  const std::vector<std::string> attrs = Lines(AttrDumpText(pc));
  ASSERT_EQ(attrs.size(), 25u);
  for (const std::string& row : attrs) EXPECT_EQ(row.size(), 160u);
  EXPECT_EQ(attrs[0].substr(0, 4), "0707");
  // Offset 16 is column 9: one untouched 07, three cells of colour 0 on 7 (70), and 07 again at
  // column 13.
  EXPECT_EQ(attrs[2].substr(16, 10), "0770707007");
  // Offset 154 is column 78. Colour 31 is 15 plus 16 for blinking, so on background 1 the byte is
  // 80 + 10 + 0f = 9f in hex.
  EXPECT_EQ(attrs[24].substr(154), "079f07");
}

TEST(Dumps, TextModeFollowsTheVisiblePage) {
  platform::VirtualPC pc;
  platform::Screen& s = pc.screen();
  s.SetActivePage(2);
  s.SetColour(15, 4);
  s.Locate(1, 1);
  s.Print("page two");
  s.SetVisiblePage(2);
  EXPECT_EQ(Lines(ScreenDumpText(pc))[0], "page two" + Blanks(72));
  EXPECT_EQ(Lines(AttrDumpText(pc))[0].substr(0, 4), "4f4f");
}

TEST(Dumps, GraphicsModesShowTheCharactersWrittenAndTheirColour) {
  struct Case {
    platform::Adapter adapter;
    int mode;
    std::size_t rows;
    std::string yellow;  // the attribute of a yellow character
  };
  // The two-colour mode has only colour 1 for every visible colour.
  for (const Case& c : {Case{platform::Adapter::kVga, 12, 60, "0e"}, Case{platform::Adapter::kEga, 9, 43, "0e"},
                        Case{platform::Adapter::kCga, 2, 25, "01"}}) {
    platform::VirtualPC pc(c.adapter);
    platform::Screen& s = pc.screen();
    ASSERT_TRUE(s.SetMode(c.mode));
    s.SetColour(14, 0);
    s.Locate(2, 5);
    s.Print("Plot");
    s.SetColour(1, 0);
    // The last row differs with the mode, so this also shows that the dump reaches its end.
    s.Locate(static_cast<int>(c.rows), 1);
    s.Print("x");

    const std::vector<std::string> rows = Lines(ScreenDumpText(pc));
    ASSERT_EQ(rows.size(), c.rows) << c.mode;
    EXPECT_EQ(rows[0], Blanks(80));
    EXPECT_EQ(rows[1], Blanks(4) + "Plot" + Blanks(72));
    EXPECT_EQ(rows.back(), "x" + Blanks(79));

    const std::vector<std::string> attrs = Lines(AttrDumpText(pc));
    ASSERT_EQ(attrs.size(), c.rows);
    for (const std::string& row : attrs) EXPECT_EQ(row.size(), 160u);
    // Written cells: the foreground on background 0; the rest "00".
    EXPECT_EQ(attrs[0], std::string(160, '0'));
    // Offset 6 is column 4: the unwritten cells on both sides of "Plot" are checked together with
    // its four letters.
    EXPECT_EQ(attrs[1].substr(6, 12), "00" + c.yellow + c.yellow + c.yellow + c.yellow + "00") << c.mode;
    EXPECT_EQ(attrs.back().substr(0, 4), "0100") << c.mode;
  }
}

TEST(SoundLog, OneLinePerSound) {
  struct Case {
    platform::SoundEvent event;
    std::string line;
  };
  platform::SoundEvent tone;
  tone.kind = platform::SoundEvent::kTone;
  tone.hz = 100;
  tone.ticks = 1;
  platform::SoundEvent short_tone = tone;
  short_tone.hz = 37.5;
  short_tone.ticks = 0.5;
  platform::SoundEvent beep;
  beep.kind = platform::SoundEvent::kBeep;
  platform::SoundEvent tune;
  tune.kind = platform::SoundEvent::kTune;
  tune.tune = "L16T200CEGC";
  const std::vector<Case> cases = {
      {tone, "tone 100 Hz 1 tick"},
      {short_tone, "tone 37.5 Hz 0.5 ticks"},
      {beep, "beep"},
      {tune, "play L16T200CEGC"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatSoundEvent(c.event), c.line);
}

TEST(SoundLog, RecordsWhatTheSpeakerMakesAndPassesItOn) {
  struct Counter : platform::SoundSink {
    int played = 0;
    void Play(const platform::SoundEvent&) override { ++played; }
  } counter;
  // The recorder stands between the speaker and the counter: it keeps the line and hands the event
  // on, so both must see three sounds.
  SoundRecorder recorder(&counter);
  platform::VirtualPC pc(platform::Adapter::kVga, std::make_unique<platform::VirtualClock>());
  pc.speaker().set_sink(&recorder);
  pc.Tone(100, 1);
  pc.Beep();
  pc.Play("CDE");
  EXPECT_EQ(recorder.Text(), "tone 100 Hz 1 tick\nbeep\nplay CDE\n");
  EXPECT_EQ(counter.played, 3);
}

}  // namespace
}  // namespace frontend
