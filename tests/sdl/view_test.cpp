// The window's picture: layout in the window, blinking, and the pixels
// against the platform's own rendering (what --png writes).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/sdl/sdl_view.h"
#include "platform/render.h"

namespace frontend {
namespace {

using platform::Screen;

TEST(WindowLayout, PlacementTable) {
  struct Case {
    const char* what;
    int src_w, src_h, out_w, out_h;
    Placement want;
  };
  const std::vector<Case> cases = {
      // Scale 1: text and every mode at one block per pixel, 200 lines doubled.
      {"text in 640x480", 640, 400, 640, 480, {0, 40, 640, 400}},
      {"VGA in 640x480", 640, 480, 640, 480, {0, 0, 640, 480}},
      {"EGA in 640x480", 640, 350, 640, 480, {0, 65, 640, 350}},
      {"CGA in 640x480", 640, 200, 640, 480, {0, 40, 640, 400}},
      // Scale 2.
      {"text in 1280x960", 640, 400, 1280, 960, {0, 80, 1280, 800}},
      {"VGA in 1280x960", 640, 480, 1280, 960, {0, 0, 1280, 960}},
      {"EGA in 1280x960", 640, 350, 1280, 960, {0, 130, 1280, 700}},
      {"CGA in 1280x960", 640, 200, 1280, 960, {0, 80, 1280, 800}},
      // Room for a taller block: the shape nearer 4:3 is taken.
      {"EGA in 1280x1080", 640, 350, 1280, 1080, {0, 15, 1280, 1050}},
      {"CGA in 1280x1000", 640, 200, 1280, 1000, {0, 0, 1280, 1000}},
      {"text in 1920x1440", 640, 400, 1920, 1440, {0, 120, 1920, 1200}},
      // A wide window: limited by the height, centred across.
      {"VGA in 1920x600", 640, 480, 1920, 600, {640, 60, 640, 480}},
      // Too small for one block per pixel: shrunk in the same shape.
      {"text in 320x240", 640, 400, 320, 240, {0, 20, 320, 200}},
      {"CGA in 640x300", 640, 200, 640, 300, {80, 0, 480, 300}},
      {"nothing to show", 0, 0, 640, 480, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlacePicture(c.src_w, c.src_h, c.out_w, c.out_h), c.want) << c.what;
  }
}

TEST(WindowLayout, FittingScale) {
  EXPECT_EQ(FittingScale(1024, 768), 1);
  EXPECT_EQ(FittingScale(1280, 960), 2);
  EXPECT_EQ(FittingScale(2560, 1380), 2);
  EXPECT_EQ(FittingScale(3840, 2100), 4);
  EXPECT_EQ(FittingScale(300, 200), 1);  // never below 1
  // A 1280x1024 desktop with a 24-pixel panel, and a window frame with a
  // 30-pixel title bar: 1280x960 still fits.
  EXPECT_EQ(FittingScale(1280, 1000), 2);
  EXPECT_EQ(FittingScale(1280, 1000, 0, 30), 2);
  EXPECT_EQ(FittingScale(1280, 1000, 4, 30), 1);  // side borders no longer fit
}

TEST(WindowBlink, PhasesAndWakeUps) {
  EXPECT_EQ(BlinkPhaseAt(0), (BlinkPhase{true, true}));
  EXPECT_EQ(BlinkPhaseAt(kCursorBlinkMs), (BlinkPhase{true, false}));
  EXPECT_EQ(BlinkPhaseAt(kTextBlinkMs), (BlinkPhase{false, true}));  // 229 ms: past 2 cursor periods
  EXPECT_EQ(BlinkPhaseAt(2 * kTextBlinkMs), (BlinkPhase{true, true}));  // 458 ms: 4 cursor periods
  // The wait ends at the next change of what blinks, never later.
  EXPECT_EQ(MsToNextBlink(10, false, false), 0u);
  EXPECT_EQ(MsToNextBlink(10, true, false), kTextBlinkMs - 10);
  EXPECT_EQ(MsToNextBlink(10, false, true), kCursorBlinkMs - 10);
  EXPECT_EQ(MsToNextBlink(10, true, true), kCursorBlinkMs - 10);
  EXPECT_EQ(MsToNextBlink(kTextBlinkMs, true, false), kTextBlinkMs);
}

platform::PixelImage ToImage(const Frame& f) {
  platform::PixelImage image(f.width, f.height);
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) image.set_rgb(x, y, f.argb[static_cast<size_t>(y) * f.width + x] & 0xFFFFFF);
  return image;
}

// A text screen with every colour pair, blinking cells, all 256 glyphs and
// the cursor shown, on a page other than 0.
Screen BusyTextScreen() {
  Screen s;
  s.SetActivePage(2);
  s.SetVisiblePage(2);
  for (int i = 0; i < 256; ++i) {
    s.SetColour(i % 32, (i / 32) % 8);
    s.Locate(1 + i / 80, 1 + i % 80);
    s.Print(std::string(1, static_cast<char>(i)));
  }
  s.SetColour(31, 1);  // blinking white on blue
  s.Locate(10, 5);
  s.Print("BLINK");
  s.Locate(12, 7);
  s.SetCursorVisible(true);
  return s;
}

TEST(WindowPicture, TextMatchesTheRenderedPage) {
  const Screen s = BusyTextScreen();
  Frame frame;
  PaintFrame(s, BlinkPhase{true, true}, frame);
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 400);
  EXPECT_EQ(ToImage(frame), platform::RenderScreen(s, true));
  // Without the cursor it is what --png writes.
  PaintFrame(s, BlinkPhase{true, false}, frame);
  EXPECT_EQ(ToImage(frame), platform::RenderScreen(s, false));
}

TEST(WindowPicture, BlinkingCellsHideTheirCharacters) {
  const Screen s = BusyTextScreen();
  Frame on;
  Frame off;
  PaintFrame(s, BlinkPhase{true, false}, on);
  PaintFrame(s, BlinkPhase{false, false}, off);
  const uint32_t blue = 0xFF0000AA;
  // The "BLINK" cells (row 10, columns 5-9) are plain background when hidden.
  bool had_foreground = false;
  for (int y = 9 * 16; y < 10 * 16; ++y)
    for (int x = 4 * 8; x < 9 * 8; ++x) {
      EXPECT_EQ(off.argb[static_cast<size_t>(y) * 640 + x], blue) << x << "," << y;
      had_foreground |= on.argb[static_cast<size_t>(y) * 640 + x] != blue;
    }
  EXPECT_TRUE(had_foreground);
  // Cells that do not blink look the same in both phases.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 640; ++x) {
      const size_t i = static_cast<size_t>(y) * 640 + x;
      if ((s.cell(2, 1, 1 + x / 8).attr & 0x80) == 0) {
        ASSERT_EQ(on.argb[i], off.argb[i]) << x << "," << y;
      }
    }
  EXPECT_TRUE(BlinkUsed(s).text);
  EXPECT_TRUE(BlinkUsed(s).cursor);
}

TEST(WindowPicture, GraphicsModesMatchTheFramebuffer) {
  for (const int mode : {12, 9, 2}) {
    Screen s;
    ASSERT_TRUE(s.SetMode(mode));
    for (int c = 0; c < 16; ++c) s.Box(c * 40, 0, c * 40 + 39, 50, c, true);
    s.Line(0, 0, s.width() - 1, s.height() - 1, 14);
    s.Locate(5, 3);
    s.Print("Text");
    Frame frame;
    PaintFrame(s, BlinkPhase{false, false}, frame);
    SCOPED_TRACE(mode);
    EXPECT_EQ(frame.width, 640);
    EXPECT_EQ(frame.height, s.height());
    EXPECT_EQ(ToImage(frame), platform::RenderScreen(s));
    // Nothing blinks in a graphics mode.
    EXPECT_FALSE(BlinkUsed(s).text);
    EXPECT_FALSE(BlinkUsed(s).cursor);
  }
}

TEST(WindowPicture, QuestionBoxSitsInTheMiddle) {
  for (const int mode : {0, 2}) {
    Screen s;
    ASSERT_TRUE(s.SetMode(mode));
    Frame frame;
    PaintFrame(s, BlinkPhase{}, frame);
    const std::vector<uint32_t> before = frame.argb;
    PaintQuestion(frame, {"Close?", "Enter: close"});  // 12 + 4 cells wide, 4 rows high
    const int left = (frame.width - 16 * 8) / 2;
    const int top = (frame.height - 4 * 16) / 2;
    SCOPED_TRACE(mode);
    int changed_outside = 0;
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) {
        const size_t i = static_cast<size_t>(y) * frame.width + x;
        const bool inside = x >= left && x < left + 16 * 8 && y >= top && y < top + 4 * 16;
        if (!inside) changed_outside += frame.argb[i] != before[i];
      }
    EXPECT_EQ(changed_outside, 0);
    // Red background at the box's inner corner, white frame line through the
    // top row's middle.
    EXPECT_EQ(frame.argb[static_cast<size_t>(top + 16) * frame.width + left + 8], 0xFFAA0000u);
    EXPECT_EQ(frame.argb[static_cast<size_t>(top + 7) * frame.width + left + 60], 0xFFFFFFFFu);
  }
}

}  // namespace
}  // namespace frontend
