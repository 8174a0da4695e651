/*
 * Turns the visible screen of a virtual PC into text, attribute digits, a PNG or an SVG, and
 * writes such results to files. The two text dumps read the same grid of visible cells and cut it
 * into rows of kTextCols; the pictures come from the rendered screen, or for SVG from a vector
 * picture when the screen has one.
 */
#include "frontend/headless/dumps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/host_file.h"
#include "platform/png.h"
#include "platform/render.h"
#include "svg/svg.h"

namespace frontend {

namespace {

using platform::Cell;

// Characters on the graphics screen carry only a foreground colour.
uint8_t GraphicsCellAttr(const Cell& cell) { return cell.attr & 0x0F; }

// In text mode the attribute stays whole; on a graphics screen the high four bits are dropped, so
// 8E is dumped as 0E.
uint8_t DumpAttr(const platform::Screen& screen, const Cell& cell) {
  if (!screen.graphics()) return cell.attr;
  return GraphicsCellAttr(cell);
}

}  // namespace

std::string ScreenDumpText(const platform::VirtualPC& pc) {
  const std::vector<Cell> cells = pc.screen().VisibleCells();
  const std::size_t cols = platform::kTextCols;
  std::string out;
  std::string row;
  // Only whole rows are taken; cells left over after the last full row are not written.
  for (std::size_t start = 0; start + cols <= cells.size(); start += cols) {
    row.clear();
    for (std::size_t i = start; i < start + cols; ++i) row += static_cast<char>(cells[i].ch);
    out += platform::Cp437ToUtf8(row);  // the character 0 shows as a blank
    out += '\n';
  }
  return out;
}

std::string AttrDumpText(const platform::VirtualPC& pc) {
  static constexpr char kHex[] = "0123456789abcdef";
  const platform::Screen& screen = pc.screen();
  const std::vector<Cell> cells = screen.VisibleCells();
  const int cols = platform::kTextCols;
  std::string out;
  // Two digits a cell and one line end a row: 80 x 25 cells need 4000 + 25 characters.
  out.reserve(cells.size() * 2 + cells.size() / cols);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const uint8_t attr = DumpAttr(screen, cells[i]);
    out += kHex[attr >> 4];
    out += kHex[attr & 0x0F];
    if ((i + 1) % cols == 0) out += '\n';
  }
  return out;
}

bool WriteTextFile(const std::string& path, const std::string& text, bool append) {
  std::FILE* f = std::fopen(path.c_str(), append ? "ab" : "wb");
  if (!f) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose can change errno, so the value from a failed write is put back below. The close is
  // checked too, because buffered text may reach the disk only then.
  const int write_errno = errno;
  const bool closed = std::fclose(f) == 0;
  if (!written) errno = write_errno;
  return written && closed;
}

bool WriteScreenPng(const platform::VirtualPC& pc, const std::string& path) {
  return platform::WritePng(path, platform::RenderScreen(pc.screen()));
}

std::string ScreenSvgText(const platform::VirtualPC& pc) {
  std::string text = pc.screen().VectorPicture();
  if (text.empty()) text = svg::PixelImageSvg(platform::RenderScreen(pc.screen()));
  return text;
}

bool WriteScreenSvg(const platform::VirtualPC& pc, const std::string& path) {
  return platform::ReplaceHostFile(path, ScreenSvgText(pc));
}

}  // namespace frontend
