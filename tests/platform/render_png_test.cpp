// Screen pictures and PNG files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "platform/png.h"
#include "platform/render.h"

namespace platform {
namespace {

// Draws on screens, turns them into pixel images with RenderScreen and compares single pixels with
// colours worked out from the font table and the palette. The PNG tests then pass images through
// WritePng and ReadPng and check both the pixels that come back and what stays on disk. Files go
// into the test framework's temporary folder under names that carry the process id, so test
// processes running side by side don't overwrite each other's files.
std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "kp_platform_" + std::to_string(getpid()) + "_" + name;
}

TEST(Palette, PcColours) {
  EXPECT_EQ(PaletteRgb(0), 0x000000u);
  EXPECT_EQ(PaletteRgb(1), 0x0000AAu);
  EXPECT_EQ(PaletteRgb(6), 0xAA5500u);  // brown
  EXPECT_EQ(PaletteRgb(7), 0xAAAAAAu);
  EXPECT_EQ(PaletteRgb(8), 0x555555u);
  EXPECT_EQ(PaletteRgb(14), 0xFFFF55u);
  EXPECT_EQ(PaletteRgb(15), 0xFFFFFFu);
}

TEST(Render, Dimensions) {
  struct Case {
    int mode, w, h;
  };
  // Text mode is 80 columns of 8 pixels by 25 rows of 16, which gives 640x400; the graphics modes
  // keep their own pixel size.
  for (const Case& c : {Case{0, 640, 400}, Case{12, 640, 480}, Case{9, 640, 350}, Case{2, 640, 200}}) {
    Screen s;
    ASSERT_TRUE(s.SetMode(c.mode));
    const PixelImage img = RenderScreen(s);
    EXPECT_EQ(img.width, c.w) << c.mode;
    EXPECT_EQ(img.height, c.h) << c.mode;
    EXPECT_EQ(img.rgba.size(), static_cast<size_t>(c.w * c.h * 4));
  }
}

TEST(Render, TextCellsUseTheFontAndTheAttribute) {
  Screen s;
  s.SetColour(30, 1);  // blinking yellow on blue: shown steady
  s.Locate(2, 3);
  s.Print("A");
  const PixelImage img = RenderScreen(s);
  // Rows and columns count from 1, so row 2, column 3 has its top-left pixel at (16, 16).
  const int x0 = 2 * 8, y0 = 1 * 16;
  for (int r = 0; r < 16; ++r)
    for (int b = 0; b < 8; ++b) {
      // The font holds 16 bytes for each character, one a pixel row, with the leftmost pixel in
      // the highest bit.
      const bool on = kFont8x16['A' * 16 + r] & (0x80 >> b);
      EXPECT_EQ(img.rgb(x0 + b, y0 + r), on ? 0xFFFF55u : 0x0000AAu) << r << "," << b;
    }
  EXPECT_EQ(img.rgb(0, 0), 0x000000u);
  // The fourth byte of a pixel is its alpha, which must be fully opaque.
  EXPECT_EQ(img.rgba[3], 0xFF);
}

TEST(Render, ShowsTheVisiblePage) {
  Screen s;
  s.SetActivePage(1);
  s.SetColour(0, 7);
  s.Clear();
  // Clearing page 1 to grey must not show yet, because page 0 is still the visible one.
  EXPECT_EQ(RenderScreen(s).rgb(5, 5), 0x000000u);
  s.SetVisiblePage(1);
  EXPECT_EQ(RenderScreen(s).rgb(5, 5), 0xAAAAAAu);
}

TEST(Render, CursorUnderline) {
  Screen s;
  s.Locate(1, 1);
  s.SetCursorVisible(true);
  // The underline is in pixel row 15, the last of the cell. The second argument can leave it out
  // even while the screen's cursor is switched on.
  EXPECT_EQ(RenderScreen(s, true).rgb(0, 15), 0xAAAAAAu);
  EXPECT_EQ(RenderScreen(s, false).rgb(0, 15), 0x000000u);
}

TEST(Render, GraphicsPalettesAndModeTwoWhite) {
  Screen s;
  ASSERT_TRUE(s.SetMode(12));
  s.PSet(10, 10, 4);
  EXPECT_EQ(RenderScreen(s).rgb(10, 10), 0xAA0000u);
  Screen c(Adapter::kCga);
  ASSERT_TRUE(c.SetMode(2));
  c.PSet(10, 10, 1);
  const PixelImage img = RenderScreen(c);
  // Mode 2 stores this pixel as 1, but the picture shows it white and not in the blue of palette
  // entry 1.
  EXPECT_EQ(img.rgb(10, 10), 0xFFFFFFu);
  EXPECT_EQ(img.rgb(11, 10), 0x000000u);
}

TEST(Png, WriteAndReadBack) {
  Screen s;
  ASSERT_TRUE(s.SetMode(9));
  s.Box(10, 10, 100, 50, 13, true);
  s.Line(0, 0, 639, 349, 14, 0xF0F0);
  s.Locate(20, 10);
  s.Print("\xC9\xCD\xBB Hello");
  const PixelImage img = RenderScreen(s);
  const std::string path = TempPath("roundtrip.png");
  ASSERT_TRUE(WritePng(path, img));
  PixelImage back;
  ASSERT_TRUE(ReadPng(path, back));
  EXPECT_EQ(back.width, 640);
  EXPECT_EQ(back.height, 350);
  EXPECT_TRUE(back == img);
  std::remove(path.c_str());
}

TEST(Png, FailuresAreReported) {
  PixelImage img(4, 4);
  EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", img));
  PixelImage bad;
  bad.width = 3;
  bad.height = 3;  // no pixels
  EXPECT_FALSE(WritePng(TempPath("bad.png"), bad));
  // A failed read must leave the caller's image as it was, hence a size that can be recognised
  // afterwards.
  PixelImage untouched(2, 2);
  EXPECT_FALSE(ReadPng("/nonexistent-dir/x.png", untouched));
  EXPECT_EQ(untouched.width, 2);
  const std::string not_png = TempPath("not.png");
  {
    std::FILE* f = std::fopen(not_png.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("hello", f);
    std::fclose(f);
  }
  EXPECT_FALSE(ReadPng(not_png, untouched));
  std::remove(not_png.c_str());
}

// A picture takes its name only whole: an older file is replaced in one
// step, and a write that cannot be put in place (a folder of that name)
// leaves the folder and no hidden file behind.
TEST(Png, ReplacesAnOlderFileWholeAndLeavesNothingBehind) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(TempPath("png-replace"));
  fs::remove_all(dir);
  // A folder already holds the name taken.png, so a finished picture can't be moved into its
  // place.
  fs::create_directories(dir / "taken.png");
  {
    std::FILE* f = std::fopen((dir / "old.png").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("an older file", f);
    std::fclose(f);
  }
  PixelImage img(3, 2);
  img.rgba[0] = 200;
  ASSERT_TRUE(WritePng((dir / "old.png").string(), img));
  PixelImage back;
  ASSERT_TRUE(ReadPng((dir / "old.png").string(), back));
  EXPECT_TRUE(back == img);
  EXPECT_FALSE(WritePng((dir / "taken.png").string(), img));
  EXPECT_TRUE(fs::is_directory(dir / "taken.png"));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // Directory order is unspecified, so the names are sorted before the comparison. Hidden files
  // are listed too, and a leftover would make the list longer.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"old.png", "taken.png"}));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace platform
