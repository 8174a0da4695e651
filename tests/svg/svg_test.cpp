// The SVG writer: numbers, colours, the document frame, and a picture of
// square pixels that comes back pixel for pixel from its rectangles.
#include <gtest/gtest.h>

#include <string>

#include "common/svg_check.h"
#include "svg/svg.h"

namespace {

using namespace testcommon;

TEST(SvgNumber, ShortFixedForm) {
  struct Case {
    double v;
    int decimals;
    const char* want;
  };
  const Case cases[] = {
      {12, 2, "12"},        {0.5, 2, "0.5"},      {-3.25, 2, "-3.25"}, {1.005, 2, "1"},
      {2.999, 2, "3"},      {-0.001, 2, "0"},     {100, 2, "100"},     {7.5295, 4, "7.5295"},
      {1e9, 2, "1000000000"}, {1.0 / 0.0, 2, "0"}, {0.0 / 0.0, 2, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(svg::Number(c.v, c.decimals), c.want) << c.v;
}

TEST(SvgColour, SixHexDigits) {
  EXPECT_EQ(svg::Colour(0x000000), "#000000");
  EXPECT_EQ(svg::Colour(0xAA5500), "#aa5500");
  EXPECT_EQ(svg::Colour(0xFFFFFF), "#ffffff");
}

TEST(SvgDocument, FrameGroupsAndShapes) {
  svg::Document doc("2in", "1in", 200, 100);
  doc.OpenGroup("fill=\"none\"");
  doc.OpenGroup("");
  doc.Polyline({{1, 2}});  // one point: no line
  doc.Polyline({{1, 2}, {3.5f, -4}});
  doc.Rects({}, 0);        // no rectangles: no path
  doc.Rects({{1, 2, 3, 4}}, 0x00AA00);
  const std::string text = doc.Finish();  // both groups closed
  EXPECT_TRUE(WellFormedXmlText(text)) << text;
  EXPECT_EQ(SvgRootAttribute(text, "width"), "2in");
  EXPECT_EQ(SvgRootAttribute(text, "viewBox"), "0 0 200 100");
  const auto lines = SvgPolylines(text);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].points, (std::vector<std::pair<double, double>>{{1, 2}, {3.5, -4}}));
  const auto paths = SvgPaths(text);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0].fill, "#00aa00");
  EXPECT_EQ(paths[0].rects, (std::vector<SvgRect>{{1, 2, 3, 4}}));
  EXPECT_TRUE(doc.Finish().find("<svg") == std::string::npos) << "a finished document starts empty";
}

// Paints the rectangles of the picture's paths over its ground.
platform::PixelImage Repaint(const std::string& text, int w, int h) {
  platform::PixelImage img(w, h);
  // The ground: the first rectangle, over the whole picture.
  const size_t rect = text.find("<rect x=\"0\" y=\"0\" width=\"");
  EXPECT_NE(rect, std::string::npos);
  const size_t fill = text.find(" fill=\"#", rect);
  EXPECT_NE(fill, std::string::npos);
  const uint32_t g = static_cast<uint32_t>(std::stoul(text.substr(fill + 8, 6), nullptr, 16));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.set_rgb(x, y, g);
  for (const SvgPath& p : SvgPaths(text)) {
    const uint32_t c = static_cast<uint32_t>(std::stoul(p.fill.substr(1), nullptr, 16));
    for (const SvgRect& r : p.rects) {
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0 && r.x + r.width <= w &&
                  r.y + r.height <= h)
          << r.x << "," << r.y << " " << r.width << "x" << r.height;
      for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
          EXPECT_EQ(img.rgb(x, y), g) << "rectangles overlap at " << x << "," << y;
          img.set_rgb(x, y, c);
        }
    }
  }
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

// Runs that go on unchanged, runs that change width or colour in the next
// row, a single pixel, the last column and row, and a colour that is the
// ground of the picture under others.
TEST(PixelImageSvg, RectanglesGiveBackEveryPixel) {
  platform::PixelImage img(9, 7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) img.set_rgb(x, y, 0x0000AA);
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  for (int y = 1; y < 4; ++y)
    for (int x = 2; x < 6; ++x) img.set_rgb(x, y, 0xFFFFFF);  // a block: one rectangle
  for (int x = 2; x < 7; ++x) img.set_rgb(x, 4, 0xFFFFFF);    // wider below it
  img.set_rgb(3, 2, 0xAA0000);                                 // a hole in the block
  img.set_rgb(8, 6, 0x55FF55);                                 // the last pixel
  for (int y = 0; y < 7; ++y) img.set_rgb(0, y, 0xFFFFFF);     // a column
  const std::string text = svg::PixelImageSvg(img);
  EXPECT_TRUE(WellFormedXmlText(text)) << text;
  EXPECT_EQ(SvgRootAttribute(text, "width"), "9");
  EXPECT_EQ(SvgRootAttribute(text, "height"), "7");
  EXPECT_EQ(Repaint(text, 9, 7), img);
  // The column of white and the block's unchanged rows are one rectangle each.
  const auto paths = SvgPaths(text);
  size_t white = 0;
  for (const auto& p : paths)
    if (p.fill == "#ffffff") white = p.rects.size();
  EXPECT_LE(white, 6u);
}

TEST(PixelImageSvg, EmptyPictureIsStillADocument) {
  EXPECT_TRUE(WellFormedXmlText(svg::PixelImageSvg(platform::PixelImage())));
}

}  // namespace
