/*
 * Prints the plot into the preview interpreter in place of a printer and lets the user scroll
 * through the result. The page is rendered and scaled once, before the key loop; after that a key
 * changes only the offset into the scaled copy, which is drawn again on every turn. The full-size
 * picture is kept beside it for the PNG file. Each turn also gives the screen a function that
 * makes an SVG of the visible rows from the original dots.
 */
#include "output/printer_preview_screen.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/png.h"

namespace output {
namespace {

class PreviewSink : public PrinterSink {
 public:
  // The preview is held by reference and must outlive the sink.
  explicit PreviewSink(PrinterPreview& preview) : preview_(preview) {}
  void Send(std::string_view bytes) override { preview_.Feed(bytes); }

 private:
  PrinterPreview& preview_;
};

constexpr int kTop = 10;  // first pixel row of the page (row 1 holds the keys)

// The page scaled to the screen's width; a screen pixel is ink when any page
// pixel under it is, so single dot lines stay visible.
struct ScaledPage {
  int width = 0, height = 0;
  std::vector<uint8_t> ink;
};

ScaledPage Scale(const platform::PixelImage& page, int screen_width) {
  ScaledPage out;
  // At most 1, so a page narrower than the screen keeps its size.
  const double f = std::min(1.0, static_cast<double>(screen_width) / page.width);
  out.width = std::max(1, static_cast<int>(page.width * f));
  out.height = std::max(1, static_cast<int>(page.height * f));
  out.ink.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
  for (int y = 0; y < page.height; ++y) {
    // The limit matters when the scaled height was cut to a whole number: 151 rows at 2/3 give 100
    // rows, yet row 150 maps to index 100.
    const int sy = std::min(out.height - 1, static_cast<int>(y * f));
    for (int x = 0; x < page.width; ++x) {
      if (page.rgb(x, y) != 0x000000) continue;
      const int sx = std::min(out.width - 1, static_cast<int>(x * f));
      out.ink[static_cast<size_t>(sy) * static_cast<size_t>(out.width) + static_cast<size_t>(sx)] = 1;
    }
  }
  return out;
}

void Draw(platform::Screen& scr, const ScaledPage& page, int offset, std::string_view note) {
  scr.Clear();
  const int paper = 15, ink = 0;
  const int visible = scr.height() - kTop;
  const int left = (scr.width() - page.width) / 2;
  // Rows below the page's end stay as Clear left them.
  for (int y = 0; y < visible && y + offset < page.height; ++y) {
    const uint8_t* row = &page.ink[static_cast<size_t>(y + offset) * static_cast<size_t>(page.width)];
    for (int x = 0; x < page.width; ++x) scr.PSet(left + x, kTop + y, row[x] ? ink : paper);
  }
  scr.SetColour(15, 0);
  scr.Locate(1, 1);
  scr.Print(note.empty() ? std::string_view(
                               "Print preview  PgDn/PgUp scroll  W writes PREVIEW.PNG  Esc returns")
                         : note);
}

}  // namespace

PrinterPreview PreviewPrinted(const store::SurveyStore& s, const PrinterPlotSettings& set) {
  PrinterPreview preview(set.family, set.paper_width);
  PreviewSink sink(preview);
  PrintPlot(s, set, sink);
  return preview;
}

platform::PixelImage PreviewPage(const store::SurveyStore& s, const PrinterPlotSettings& set) {
  return PreviewPrinted(s, set).Render();
}

void ShowPrinterPreview(korvel::Korvel& k, const store::SurveyStore& s,
                        const PrinterPlotSettings& set) {
  platform::Screen& scr = k.pc.screen();
  const int mode = k.display.screen_mode;
  // Mode 0 is text, so it counts as having no graphics mode; a failed SetMode ends here too, and
  // text mode is set before the message.
  if (mode == 0 || !scr.SetMode(mode)) {
    scr.SetMode(0);
    k.ui.ShowMessage(1, 0, 3, std::string_view("No graphic mode for the print preview"),
                     std::string_view(), 10, 15);
    return;
  }
  // Shared because the picture function given to the screen holds it too and needs the dots
  // whenever it is called.
  auto printed = std::make_shared<const PrinterPreview>(PreviewPrinted(s, set));
  const platform::PixelImage page = printed->Render();
  const ScaledPage scaled = Scale(page, scr.width());
  // Screen rows to dot rows: the page picture is scaled by f, and a dot row
  // is 5/3 of its pixels.
  const double f = std::min(1.0, static_cast<double>(scr.width()) / page.width);
  const int visible = scr.height() - kTop;
  // The largest offset: 880 scaled rows with 470 visible give 410, and a page that fits gives 0,
  // which turns scrolling off.
  const int last = std::max(0, scaled.height - visible);
  int offset = 0;
  std::string note;
  for (;;) {
    Draw(scr, scaled, offset, note);
    note.clear();
    // The dots of the rows the screen shows, for a picture of the screen.
    const int first = static_cast<int>(std::floor(offset / f * 3.0 / 5.0));
    // Rounding down at the top and up at the bottom includes rows that are partly visible. With f
    // = 1, offset 500 and 470 visible rows, the picture covers dot rows 300 up to, but not
    // including, 582.
    const int end = std::min(std::max(printed->rows(), 72),
                             static_cast<int>(std::ceil((offset + visible) / f * 3.0 / 5.0)));
    scr.SetVectorPicture([printed, first, end] { return printed->Svg(first, end - first); });
    const platform::Key key = k.pc.WaitKey();
    if (key.is(platform::kEsc) || key.is(platform::kEnter)) break;
    if (key.upper() == 'W') {
      const bool ok = platform::WritePng(platform::Files::HostPath(kPreviewFileName), page);
      // Writes the full-size page, whatever part is on screen. The note lasts for one draw, and
      // the key that ends it is also obeyed: Esc leaves at once.
      note = ok ? "The page is written to PREVIEW.PNG, any key..."
                : "PREVIEW.PNG could not be written, any key...";
      continue;
    }
    if (!key.extended()) continue;
    if (key.is_scan(platform::kScanPgDn)) offset += visible;
    else if (key.is_scan(platform::kScanPgUp)) offset -= visible;
    else if (key.is_scan(platform::kScanDown)) offset += 40;
    else if (key.is_scan(platform::kScanUp)) offset -= 40;
    else if (key.is_scan(platform::kScanHome)) offset = 0;
    else if (key.is_scan(platform::kScanEnd)) offset = last;
    // The steps above may overshoot either end; this brings them back.
    offset = std::clamp(offset, 0, last);
  }
  scr.SetVectorPicture(nullptr);  // the page is let go with the screen
  scr.SetMode(0);
}

}  // namespace output
