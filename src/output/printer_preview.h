#pragma once
// What a 9-pin printer would put on paper for the bytes the printer plot
// sends: an interpreter of that part of the Epson and IBM Proprinter
// languages (ESC "L" double-density bit images, ESC "A" n and ESC "2" line
// spacing, line feeds, carriage returns, condensed print on 15 and off on
// 18, printable text), fed as the bytes come, and the page as a picture.
// Other escape sequences are passed over with one parameter byte.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render.h"

namespace output {

class PrinterPreview {
 public:
  // family: 'E' (ESC "2" sets 1/6 inch) or 'I' (ESC "2" makes the spacing
  // of the last ESC "A" n effective).  The line is paper_width inches of
  // 120 dots; dots beyond it are lost.
  PrinterPreview(char family, int paper_width);

  // The page ends after 50 inches: a picture of a longer one would take
  // more memory than it is worth.
  static constexpr int kMaxRows = 50 * 72;

  void Feed(std::string_view bytes);

  int line_dots() const { return width_; }
  // Dot rows (72 an inch) from the top of the page down to the last row
  // that holds a dot or text.
  int rows() const { return static_cast<int>(dots_.size() / static_cast<size_t>(width_)); }
  bool Dot(int column, int row) const;  // column from 0, row from 0

  // The page at 120 dots an inch both ways (a dot row is 5/3 pixels high):
  // black dots on white paper, at least one inch high.
  platform::PixelImage Render() const;

  // The page as an SVG picture, its size the paper's in inches (the line's
  // width; as tall as Render(), at least one inch): every dot a rectangle
  // 1/120 inch wide and 1/72 inch high at its place on the dot grid (dots
  // side by side in a row joined into one), one path for every 8 dot rows.
  // first_row and row_count pick a band of the page (the whole page by
  // default); rows past the last dot are blank paper.
  std::string Svg(int first_row = 0, int row_count = -1) const;

 private:
  void SetDot(int column, int row);
  void PrintChar(uint8_t c);
  void Byte(uint8_t b);

  char family_;
  int width_;
  std::vector<uint8_t> dots_;  // rows() x width_, 1 for a dot
  double x_ = 0;               // head position in dots
  int y_ = 0;                  // paper position in dot rows
  int spacing_ = 12;           // line feed in 1/72 inch
  int pending_spacing_ = 12;   // IBM: ESC "A" n waits for ESC "2"
  bool condensed_ = false;
  // Escape state.
  enum class State { kText, kEsc, kEscParam, kSpacing, kCountLow, kCountHigh, kImage };
  State state_ = State::kText;
  int count_ = 0;
  int image_left_ = 0;
  int image_column_ = 0;
};

}  // namespace output
