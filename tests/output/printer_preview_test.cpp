// The preview interpreter: what a 9-pin printer does with the bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <utility>

#include "common/svg_check.h"
#include "common/temp_dir.h"
#include "output/printer_preview.h"

namespace {

using output::PrinterPreview;

std::string Image(std::initializer_list<uint8_t> columns) {
  std::string s = "\x1bL";
  s += static_cast<char>(columns.size() % 256);
  s += static_cast<char>(columns.size() / 256);
  for (uint8_t c : columns) s += static_cast<char>(c);
  return s;
}

TEST(PrinterPreview, BitImageColumnsPutTheTopPinInBitSeven) {
  PrinterPreview p('E', 8);
  p.Feed(Image({0x80, 0x01, 0x0D}) + "\r\n");
  EXPECT_TRUE(p.Dot(0, 0));
  EXPECT_FALSE(p.Dot(0, 1));
  EXPECT_TRUE(p.Dot(1, 7));
  // A 13 inside the image is data, not a carriage return.
  EXPECT_TRUE(p.Dot(2, 4) && p.Dot(2, 5) && p.Dot(2, 7));
  EXPECT_FALSE(p.Dot(3, 0));
}

TEST(PrinterPreview, LineSpacingOfEachFamily) {
  // ESC "A" 24 then ESC "2": Epson takes 24/72 at once and ESC "2" sets
  // 1/6 inch (12/72); the IBM Proprinter takes the 24/72 only with ESC "2".
  struct Case {
    char family;
    std::string bytes;
    int row;  // where the image after one line feed lands
  };
  const Case cases[] = {
      {'E', "\x1b" "A\x18\n", 24},
      {'I', "\x1b" "A\x18\n", 12},  // not effective yet: 1/6 inch
      {'E', "\x1b" "A\x18\x1b" "2\n", 12},
      {'I', "\x1b" "A\x18\x1b" "2\n", 24},
      {'E', "\x1b" "A\x08\n\n\n", 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.family) + " " + std::to_string(c.row));
    PrinterPreview p(c.family, 8);
    p.Feed(c.bytes + Image({0x80}));
    EXPECT_TRUE(p.Dot(0, c.row));
    EXPECT_EQ(p.rows(), c.row + 1);
  }
}

TEST(PrinterPreview, TextAdvancesTwelveDotsOrSevenCondensedAndCarriageReturnGoesBack) {
  PrinterPreview p('E', 8);
  p.Feed("\x12  " + Image({0x80}));  // two characters at 10 an inch
  EXPECT_TRUE(p.Dot(24, 0));
  PrinterPreview q('E', 8);
  q.Feed("\x0f  \x12" + Image({0x80}));  // condensed: 2 x 120 / 17.1
  EXPECT_TRUE(q.Dot(14, 0));
  PrinterPreview r('E', 8);
  r.Feed("ab\r" + Image({0x80}));
  EXPECT_TRUE(r.Dot(0, 0));
  // A printed character leaves dots in its cell.
  PrinterPreview t('E', 8);
  t.Feed("H");
  int dots = 0;
  for (int x = 0; x < 12; ++x)
    for (int y = 0; y < 8; ++y) dots += t.Dot(x, y);
  EXPECT_GT(dots, 10);
  EXPECT_FALSE(t.Dot(12, 3));
}

TEST(PrinterPreview, DotsBeyondThePaperAreLostAndThePageIsAPicture) {
  PrinterPreview p('E', 1);  // 120 dots
  p.Feed(std::string(9, ' ') + Image({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                       0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_TRUE(p.Dot(119, 0));
  EXPECT_FALSE(p.Dot(120, 0));
  const platform::PixelImage img = p.Render();
  EXPECT_EQ(img.width, 120);
  EXPECT_EQ(img.height, 120);  // at least an inch
  EXPECT_EQ(img.rgb(119, 0), 0x000000u);
  EXPECT_EQ(img.rgb(107, 0), 0xFFFFFFu);
  // Dot row 7 lies on pixel rows 11 and 12 (5/3 pixels a row).
  EXPECT_EQ(img.rgb(119, 12), 0x000000u);
  EXPECT_EQ(img.rgb(119, 14), 0xFFFFFFu);
}

TEST(PrinterPreview, PageEndsAfterFiftyInches) {
  PrinterPreview p('E', 1);
  std::string feeds;
  for (int i = 0; i < 60; ++i) feeds += "\x1b" "A\x48\n";  // 60 inches
  p.Feed(feeds + Image({0xFF}));
  EXPECT_EQ(p.rows(), 0);
  p.Feed("\x1b" "A\x48\n");
  EXPECT_LE(p.Render().height, PrinterPreview::kMaxRows * 5 / 3 + 1);
  PrinterPreview q('E', 1);
  q.Feed(std::string(49, '\n') + std::string(49, '\n') + Image({0x01}));  // 98 x 12 rows
  EXPECT_TRUE(q.Dot(0, 98 * 12 + 7));
}

// The dots an SVG page shows: its rectangles (1/360 inch units, a dot 3
// wide and 5 high) taken back to dot columns and rows, and its paths.
struct SvgDots {
  std::set<std::pair<int, int>> dots;  // column, row
  size_t paths = 0;
};
SvgDots DotsOf(const std::string& text) {
  SvgDots out;
  for (const testcommon::SvgPath& p : testcommon::SvgPaths(text)) {
    EXPECT_EQ(p.fill, "#000000");
    ++out.paths;
    for (const testcommon::SvgRect& r : p.rects) {
      EXPECT_TRUE(r.x % 3 == 0 && r.width % 3 == 0 && r.y % 5 == 0 && r.height == 5)
          << "off the dot grid: " << r.x << "," << r.y << " " << r.width << "x" << r.height;
      for (int c = r.x / 3; c < (r.x + r.width) / 3; ++c) out.dots.insert({c, r.y / 5});
    }
  }
  return out;
}

// The printer plot sends a column byte of 13 (dots on rows 5, 6 and 8:
// weights 8, 4 and 1) as 15, so the page shows rows 5 to 8 there; the next
// band, 8/72 inch down, a full column.  One path per band of 8 dot rows,
// on paper of the line's width in inches (at least one inch high).
TEST(PrinterPreviewSvg, TheDotsOfTheBytesOnTheDotGrid) {
  PrinterPreview p('E', 1);
  p.Feed(std::string("\x1b" "A\x08") + Image({15, 0x80, 0x01}) + "\r\n" + Image({0xFF}) + "\r\n");
  const std::string text = p.Svg();
  EXPECT_TRUE(testcommon::WellFormedXmlText(text)) << text;
  EXPECT_EQ(testcommon::SvgRootAttribute(text, "width"), "1in");
  EXPECT_EQ(testcommon::SvgRootAttribute(text, "height"), "1in");
  EXPECT_EQ(testcommon::SvgRootAttribute(text, "viewBox"), "0 0 360 360");
  const SvgDots got = DotsOf(text);
  std::set<std::pair<int, int>> want = {{0, 4}, {0, 5}, {0, 6}, {0, 7}, {1, 0}, {2, 7}};
  for (int r = 8; r < 16; ++r) want.insert({0, r});
  EXPECT_EQ(got.dots, want);
  EXPECT_EQ(got.paths, 2u);

  // Rasterised at 360 pixels an inch every dot is 3 x 5 pixels exactly.
  testcommon::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(dir.Enter("printer_svg_"));
  { std::ofstream("page.svg") << text; }
  platform::PixelImage raster;
  ASSERT_TRUE(testcommon::RasteriseSvg("page.svg", raster, 360)) << "rsvg-convert (librsvg2-bin) is needed";
  dir.Leave();
  ASSERT_EQ(raster.width, 360);
  ASSERT_EQ(raster.height, 360);
  int differ = 0;
  for (int y = 0; y < 360; ++y)
    for (int x = 0; x < 360; ++x)
      differ += (raster.rgb(x, y) == 0x000000) != want.count({x / 3, y / 5});
  EXPECT_EQ(differ, 0);

  // The second band alone: its rows from the top, the paper as high as it.
  const std::string band = p.Svg(8, 8);
  EXPECT_EQ(testcommon::SvgRootAttribute(band, "height"), "0.1111in");
  EXPECT_EQ(testcommon::SvgRootAttribute(band, "viewBox"), "0 0 360 40");
  std::set<std::pair<int, int>> second;
  for (int r = 0; r < 8; ++r) second.insert({0, r});
  EXPECT_EQ(DotsOf(band).dots, second);
}

// Dots side by side are one rectangle, and the page is as long as its dots.
TEST(PrinterPreviewSvg, RowsOfDotsJoinAndALongPageKeepsItsLength) {
  PrinterPreview p('E', 2);
  p.Feed(std::string(12, '\n') + Image({0x80, 0x80, 0x80, 0, 0x80}) + "\r" + std::string(12, '\n') +
         Image({0x01}));
  const std::string text = p.Svg();
  EXPECT_EQ(testcommon::SvgRootAttribute(text, "width"), "2in");
  EXPECT_EQ(testcommon::SvgRootAttribute(text, "height"), "4.1111in");  // 2 x 12 x 12 rows + 8
  const auto paths = testcommon::SvgPaths(text);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0].rects, (std::vector<testcommon::SvgRect>{{0, 720, 9, 5}, {12, 720, 3, 5}}));
  PrinterPreview q('E', 1);
  q.Feed(std::string(20, '\n') + Image({0x01}));  // the dot on row 247: 248 rows
  EXPECT_EQ(testcommon::SvgRootAttribute(q.Svg(), "height"), "3.4444in");
}

}  // namespace
