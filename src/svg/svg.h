#pragma once
// SVG pictures as text: the document frame, numbers in a short fixed form,
// colours, and the shapes the programs' pictures are made of (polylines and
// paths of rectangles).  Nothing here writes a file: the caller hands the
// text to the files layer.
//
// All three pictures are made with it: the screen (the framebuffer or text
// page as rectangles of runs of one colour), what the pen plotter draws and
// the printer's page.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render.h"

namespace svg {

// A number with at most `decimals` decimals, trailing zeros and a trailing
// point dropped, no exponent ("12", "0.5", "-3.25"); -0 is "0".  Values
// that are not finite are written as 0.
std::string Number(double v, int decimals = 2);

// "#rrggbb" of 0xRRGGBB.
std::string Colour(uint32_t rgb);

struct Point {
  float x, y;
};

// A rectangle in user units.
struct Rect {
  int x, y, width, height;
};

// One document: open it with its size and viewBox, add shapes, take the
// text with Finish().
class Document {
 public:
  // width and height as they go into the attributes ("640", "10.25in");
  // the viewBox 0 0 view_width view_height in user units.
  Document(std::string_view width, std::string_view height, double view_width, double view_height);

  // <g ATTRIBUTES> ... </g>; attributes as written (`fill="none"`).
  void OpenGroup(std::string_view attributes);
  void CloseGroup();
  // A filled rectangle.
  void FilledRect(double x, double y, double width, double height, uint32_t rgb);
  // An open polyline through the points (nothing for fewer than two).
  void Polyline(const std::vector<Point>& points);
  // One path of rectangles, all filled with the colour (nothing for none).
  void Rects(const std::vector<Rect>& rects, uint32_t rgb);
  // The document's text, groups still open closed.  The document is empty
  // afterwards.
  std::string Finish();

 private:
  std::string text_;
  int open_groups_ = 0;
};

// A picture of square pixels (the screen as --png shows it) as rectangles
// of runs of one colour, one path per colour: width x height user units
// and pixels, exact when rasterised at its own size.
std::string PixelImageSvg(const platform::PixelImage& image);

}  // namespace svg
