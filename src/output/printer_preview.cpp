/*
 * Turns a printer's byte stream into a grid of dots. Feed passes the bytes one at a time to a
 * state machine whose state, head position and line spacing last between calls, so a chunk may end
 * in the middle of an escape sequence or an image. Text and image bytes both end in SetDot, which
 * lengthens the grid as needed; its length is the page length that rows() reports. Render and Svg
 * read the grid without changing it.
 */
#include "output/printer_preview.h"

#include <algorithm>
#include <cmath>

#include "platform/fonts.h"
#include "svg/svg.h"

namespace output {

// The clamp gives 120 to 1920 dots, so rows() cannot divide by zero; 8 inches make 960.
PrinterPreview::PrinterPreview(char family, int paper_width)
    : family_(family), width_(std::max(1, 120 * std::clamp(paper_width, 1, 16))) {}

bool PrinterPreview::Dot(int column, int row) const {
  if (column < 0 || column >= width_ || row < 0 || row >= rows()) return false;
  return dots_[static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(column)] != 0;
}

void PrinterPreview::SetDot(int column, int row) {
  if (column < 0 || column >= width_ || row < 0 || row >= kMaxRows) return;
  // The grid grows by whole rows, which keeps its size a multiple of width_ as rows() needs: a dot
  // in row 10 of a 960-dot line makes it 11 * 960 = 10560 bytes.
  const size_t need = (static_cast<size_t>(row) + 1) * static_cast<size_t>(width_);
  if (dots_.size() < need) dots_.resize(need, 0);
  dots_[static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(column)] = 1;
}

// A character of the PC's 8 x 8 font spread over the character's width:
// 12 dots at 10 characters an inch, about 7 condensed (17.1 an inch).
void PrinterPreview::PrintChar(uint8_t c) {
  const double advance = condensed_ ? 120.0 / 17.1 : 12.0;
  // Rounding applies to the drawing position alone; x_ keeps its fraction, so condensed characters
  // of about 7.02 dots do not drift along a line.
  const int left = static_cast<int>(std::lround(x_));
  const int dots = static_cast<int>(std::lround(advance));
  if (c != ' ') {
    for (int r = 0; r < 8; ++r) {
      const uint8_t bits = platform::kFont8x8[static_cast<size_t>(c) * 8 + static_cast<size_t>(r)];
      for (int d = 0; d < dots; ++d) {
        // Repeats or drops font columns to fit: 12 dots take columns 0 0 1 2 2 3 4 4 5 6 6 7,
        // while 7 dots take 0 to 6 and leave out the last.
        const int col = d * 8 / dots;
        if (bits & (0x80 >> col)) SetDot(left + d, y_ + r);
      }
    }
  }
  x_ += advance;
}

void PrinterPreview::Byte(uint8_t b) {
  switch (state_) {
    case State::kText:
      switch (b) {
        case 27: state_ = State::kEsc; break;
        case 13: x_ = 0; break;
        case 10: y_ += spacing_; break;
        // Moves on even from the top of a form: rows 792 and 800 both lead to 1584.
        case 12: y_ = (y_ / 792 + 1) * 792; x_ = 0; break;  // 11-inch form
        case 15: condensed_ = true; break;
        case 18: condensed_ = false; break;
        default:
          if (b >= 32 && b < 127) PrintChar(b);
          break;
      }
      return;
    case State::kEsc:
      switch (b) {
        case 'A': state_ = State::kSpacing; return;
        case 'L': state_ = State::kCountLow; return;
        case '2':
          if (family_ == 'I') {
            spacing_ = pending_spacing_;
          } else {
            spacing_ = 12;
          }
          state_ = State::kText;
          return;
        case 'O':  // cancel skip-over-perforation: nothing to draw
        case '@':
          state_ = State::kText;
          return;
        default:
          state_ = State::kEscParam;
          return;
      }
    case State::kEscParam:
      state_ = State::kText;
      return;
    case State::kSpacing:
      if (family_ == 'I') {
        pending_spacing_ = b;
      } else {
        spacing_ = b;
      }
      state_ = State::kText;
      return;
    case State::kCountLow:
      count_ = b;
      state_ = State::kCountHigh;
      return;
    case State::kCountHigh:
      count_ += 256 * b;
      image_left_ = static_cast<int>(std::lround(x_));
      image_column_ = 0;
      // An empty image must skip kImage, which takes a byte before it checks the count. The count
      // comes low byte first: 192 then 3 is 192 + 768 = 960 columns.
      state_ = count_ > 0 ? State::kImage : State::kText;
      return;
    case State::kImage:
      // The top bit is the upper dot, so 0x81 marks rows y_ and y_ + 7. Values such as 10 or 27
      // are dots here, not controls.
      for (int bit = 0; bit < 8; ++bit)
        if (b & (0x80 >> bit)) SetDot(image_left_ + image_column_, y_ + bit);
      if (++image_column_ >= count_) {
        x_ = image_left_ + count_;
        state_ = State::kText;
      }
      return;
  }
}

void PrinterPreview::Feed(std::string_view bytes) {
  for (char c : bytes) Byte(static_cast<uint8_t>(c));
}

platform::PixelImage PrinterPreview::Render() const {
  const int dot_rows = std::max(rows(), 72);
  const int height = (dot_rows * 5 + 2) / 3;
  platform::PixelImage img(width_, height);
  for (size_t i = 0; i < img.rgba.size(); i += 4) {
    img.rgba[i] = img.rgba[i + 1] = img.rgba[i + 2] = 255;
    img.rgba[i + 3] = 255;
  }
  const int n = rows();
  for (int r = 0; r < n; ++r) {
    // Rows 0, 1 and 2 cover pixels 0, 1-2 and 3-4; each row starts where the one above ends, so
    // vertical lines have no breaks.
    const int top = r * 5 / 3;
    const int bottom = std::min((r + 1) * 5 / 3, height);  // exclusive
    const uint8_t* row = &dots_[static_cast<size_t>(r) * static_cast<size_t>(width_)];
    for (int c = 0; c < width_; ++c) {
      if (!row[c]) continue;
      for (int y = top; y < bottom; ++y) img.set_rgb(c, y, 0x000000);
    }
  }
  return img;
}

std::string PrinterPreview::Svg(int first_row, int row_count) const {
  first_row = std::max(0, first_row);
  if (row_count < 0) row_count = std::max(rows(), 72) - first_row;
  row_count = std::max(1, row_count);
  // User units of 1/360 inch: a dot column is 3 of them, a dot row 5.
  svg::Document doc(svg::Number(width_ / 120.0, 4) + "in", svg::Number(row_count / 72.0, 4) + "in",
                    width_ * 3.0, row_count * 5.0);
  doc.FilledRect(0, 0, width_ * 3.0, row_count * 5.0, 0xFFFFFF);
  const int end = std::min(rows(), first_row + row_count);
  std::vector<svg::Rect> band;
  for (int top = first_row; top < end; top += 8) {
    band.clear();
    for (int r = top; r < std::min(top + 8, end); ++r) {
      const uint8_t* row = &dots_[static_cast<size_t>(r) * static_cast<size_t>(width_)];
      for (int c = 0; c < width_;) {
        if (!row[c]) {
          ++c;
          continue;
        }
        // Dots 10 to 14 become one rectangle at x 30, 15 units wide.
        int stop = c;
        while (stop < width_ && row[stop]) ++stop;
        band.push_back({c * 3, (r - first_row) * 5, (stop - c) * 3, 5});
        c = stop;
      }
    }
    doc.Rects(band, 0x000000);
  }
  return doc.Finish();
}

}  // namespace output
