/*
 * Pages through a text file in a window on screen page 3, reading it forward once through a single
 * channel. The entry function builds a viewer and runs it: headings are drawn, the file is opened
 * and a first page is filled, then keys drive further reads. The lines on display are also kept in
 * memory, because moving them up means printing them again. Esc closes the file at once, while
 * running out of lines leads to a closing message first.
 */
#include "output/contour_viewer.h"

#include "ui/numtext.h"

namespace output {
namespace {

constexpr int kFirstRow = 6;
constexpr int kLastRow = 23;
constexpr int kTextCol = 18;
constexpr int kWidth = 44;  // the blanked part of a row

class Viewer {
 public:
  explicit Viewer(korvel::Korvel& k) : k_(k), files_(k.pc.files()) {}

  void Run(const std::string& name, int points, char component) {
    ui::Toolkit& ui = k_.ui;
    platform::Screen& scr = k_.pc.screen();
    scr.CopyPage(0, 3);
    scr.SetActivePage(3);
    scr.SetVisiblePage(3);
    ui.SetColour(0, 7);
    ui.DrawFrame(3, 17, 25, 63);
    ui.SetColour(1, 7);
    for (int row : {4, 5, 24}) Blank(row);
    // The count is the caller's, not taken from the file, so GEOSOFT header lines take up rows
    // without being counted.
    ui.PrintCentred("File " + name + "     " + ui::NumText(int32_t{points}) + " data points", 4);
    scr.Locate(5, 25);
    scr.Print(component == 'Q'   ? "X          Y        Q/P"
              : component == 'I' ? "X          Y        I/P"
                                 : "X          Y        Q/P       I/P");
    ui.PrintCentred("<PgDn> or " + std::string(1, '\x19') + " scroll, <Esc> exit", 24);
    ui.SetColour(0, 7);

    files_.Open(kViewerChannel, name, platform::OpenMode::kInput);
    // A file of fewer than 18 lines skips the key loop and goes straight to the end message.
    if (Fill(kFirstRow)) {
      for (;;) {
        const platform::Key key = k_.pc.WaitKey();
        if (key.is(platform::kEsc)) {
          files_.Close(kViewerChannel);
          return;
        }
        if (!key.extended()) continue;
        const uint8_t scan = key.scan;
        if (scan == platform::kScanPgDn) {
          for (int row = kFirstRow; row <= kLastRow; ++row) Blank(row);
          if (!Fill(kFirstRow)) break;
        } else if (scan == platform::kScanDown) {
          // Tested before scrolling, so the last lines stay in view under the end message; PgDn at
          // the end blanks them instead.
          if (files_.Eof(kViewerChannel)) break;
          ScrollUp();
          Show(kLastRow, files_.ReadLine(kViewerChannel));
        }
      }
    }
    // The end of the file.
    ui.SetColour(1, 7);
    Blank(24);
    ui.PrintCentred(std::string_view("End of file, any key to continue"), 24);
    ui.WaitAnyKey();
    ui.SetColour(7, 0);
    files_.Close(kViewerChannel);
  }

 private:
  void Blank(int row) {
    k_.pc.screen().Locate(row, kTextCol);
    k_.pc.screen().Print(std::string(kWidth, ' '));
  }

  // A line of the file in its row; a longer line is cut at the window's edge.
  void Show(int row, const std::string& text) {
    Blank(row);
    k_.pc.screen().Locate(row, kTextCol);
    k_.pc.screen().Print(std::string_view(text).substr(0, kWidth));
    shown_[row - kFirstRow] = text;
  }

  void ScrollUp() {
    // Runs from the top down, since each row takes the text of the row below before that one is
    // overwritten.
    for (int row = kFirstRow; row < kLastRow; ++row) Show(row, shown_[row - kFirstRow + 1]);
  }

  // Fills the rows from `row` to the last; false when the file ended first
  // (the rows left are then blanked).
  bool Fill(int row) {
    for (; row <= kLastRow; ++row) {
      if (files_.Eof(kViewerChannel)) {
        // Carries on with the same `row`: after 5 lines, rows 11 to 23 are blanked.
        for (; row <= kLastRow; ++row) Blank(row);
        return false;
      }
      Show(row, files_.ReadLine(kViewerChannel));
    }
    return true;
  }

  korvel::Korvel& k_;
  platform::Files& files_;
  std::string shown_[kLastRow - kFirstRow + 1];
};

}  // namespace

void ViewContourFile(korvel::Korvel& k, const std::string& name, int points, char component) {
  Viewer(k).Run(name, points, component);
}

}  // namespace output
