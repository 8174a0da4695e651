// The line operations' window: layout, list, prompt line and picking.
#include "lineops/line_window.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "drawing/drawing_rules.h"
#include "lineops/line_operation.h"
#include "ui/numtext.h"

namespace lineops {
namespace {

// Draws a boxed list of the lines that stand in some panel over the graphics screen and lets the
// user pick from it by keyboard. The window is sized from the store's line count, then the pixels
// beneath it are saved, and only then is the list drawn. List positions, called places, start at 1
// and run down one list column before the next; drawing and picking both turn them into rows and
// columns through the same layout. PickLines hands back store line numbers, not places. The caller
// has to call Close to get the screen back.
constexpr int kHeaderRow = 3;
constexpr std::string_view kHeader = "Panel  Line     C/M/O";
// Equals the 26 text columns of 8 pixels that TextColumn steps by, so the two have to change
// together or the dividers drift away from the text.
constexpr int kListColumnWidth = 208;  // pixels per list column
constexpr int kSampleOffset = 16;      // pixels from the text column's left edge
constexpr int kSampleLength = 24;      // pixels
// Lands in column 22 after the entry's start, just past the codes, which begin at 16 and take five
// characters.
constexpr int kNumberOffset = 23;      // columns from the mark to the order number

int RoundUpDiv(int n, int d) { return (n + d - 1) / d; }

// Keeps the panel index inside the table whatever total is stored; slot 0 exists but the loops
// here start at 1.
int LastPanel(const store::SurveyStore& s) {
  return std::clamp<int>(s.PanelTotal, 0, store::kLineSlots - 1);
}

int LastLine(const store::SurveyStore& s) {
  return std::clamp<int>(s.LineCount, 0, store::kLineSlots - 1);
}

std::string Codes(const store::ProfileLine& line) {
  std::string codes;
  codes += line.LineComponent;
  codes += '/';
  codes += line.LineMode;
  codes += '/';
  codes += line.LineOrient;
  return codes;
}

}  // namespace

WindowLayout LayOutWindow(int line_count, int graphic_text_rows) {
  WindowLayout w;
  const int n = std::max(line_count, 0);
  // With 25 text rows 20 are free: 20 lines make one column, 21 make two columns of 11 rows, and
  // 41 make three of 14.
  const int free_rows = graphic_text_rows - 5;
  if (n <= free_rows) {
    w.columns = 1;
    w.rows = n;
    w.first_text_column = 54;
  } else if (n <= 2 * free_rows) {  // n / 2 <= free rows
    w.columns = 2;
    w.rows = RoundUpDiv(n, 2);
    w.first_text_column = 28;
  } else {
    w.columns = 3;
    w.rows = RoundUpDiv(n, 3);
    w.first_text_column = 4;
  }
  // For 30 lines in two columns of 15 rows, x0 is 197, x1 is 617, the box ends at pixel row 148
  // and the saved area at 152.
  w.x0 = 8 * (w.first_text_column - 3) - 3;
  w.x1 = kListColumnWidth * w.columns + w.x0 + 4;
  w.top = 12;
  w.bottom = 8 * w.rows + 28;
  w.area_bottom = 8 * w.rows + 32;
  return w;
}

std::vector<ListedLine> ListedLines(const store::SurveyStore& s) {
  std::vector<ListedLine> listed;
  for (int line = 1; line <= LastLine(s); ++line) {
    for (int panel = 1; panel <= LastPanel(s); ++panel) {
      // Entries of -1 count as well as shown ones. Stopping at the first hit gives the lowest
      // panel and keeps a line from being listed twice.
      if (s.PanelMember[panel][line] != 0) {
        listed.push_back({line, panel});
        break;
      }
    }
  }
  return listed;
}

uint16_t StylePattern(float style) { return drawing::StylePattern(style); }

// ------------------------------------------------------------------ window

LineWindow::LineWindow(korvel::Korvel& k)
    : k_(k), layout_(LayOutWindow(k.store->LineCount, k.GraphicTextRows)),
      listed_(ListedLines(*k.store)) {
  platform::Screen& scr = k_.pc.screen();
  saved_foreground_ = scr.foreground();
  // Has to come before Draw, or Close would put back a picture of the window itself.
  saved_ = scr.Get(layout_.x0, layout_.top, layout_.x1, layout_.area_bottom);
  Draw();
}

void LineWindow::Close() {
  // A second call would paste the old pixels over whatever has been drawn since the first.
  if (closed_) return;
  closed_ = true;
  platform::Screen& scr = k_.pc.screen();
  scr.Put(layout_.x0, layout_.top, saved_, platform::PutMode::kPset);
  scr.SetForeground(saved_foreground_);
}

int LineWindow::PlaceColumn(int place) const {
  // An empty store gives a layout with no rows, which would make the divisions here and in
  // PlaceRow divide by zero.
  if (layout_.rows < 1) return 1;
  return (place - 1) / layout_.rows + 1;
}

int LineWindow::PlaceRow(int place) const {
  if (layout_.rows < 1) return kFirstListRow;
  return kFirstListRow + (place - 1) % layout_.rows;
}

int LineWindow::CentreTextColumn() const {
  const double centre = (layout_.x1 - layout_.x0) / 2.0 + layout_.x0;
  // Turns the middle pixel into a text column and steps back 8, about half of the 15-character
  // message. With sides at 197 and 617 the middle is 407, which gives 42.875 before rounding.
  return drawing::Nearest(centre / 8.0 - 8.0);
}

void LineWindow::Draw() {
  platform::Screen& scr = k_.pc.screen();
  const WindowLayout& w = layout_;
  // The filled box wipes the plot under the window; the outline, dividers and text then go on top
  // of it.
  scr.Box(w.x0, w.top, w.x1, w.bottom, 0, true);
  scr.Box(w.x0, w.top, w.x1, w.bottom, 7, false);
  for (int j = 1; j < w.columns; ++j) {
    const int x = kListColumnWidth * j + w.x0 + 3;
    scr.Line(x, w.top, x, w.bottom, 7);
  }
  // One list column at a time: its header, then its lines.  Every column of
  // the window gets its header, even one the listed lines do not reach.
  const int listed = static_cast<int>(listed_.size());
  for (int j = 1; j <= w.columns; ++j) {
    scr.SetForeground(kTitleColour);
    scr.Locate(kHeaderRow, w.TextColumn(j));
    scr.Print(kHeader);
    scr.SetForeground(kTextColour);
    // With 15 rows, list column 2 starts at place 16. The window is sized for the whole store, so
    // the listed lines may run out before the last column is full.
    const int first = (j - 1) * w.rows + 1;
    for (int place = first; place < first + w.rows && place <= listed; ++place) {
      DrawEntry(place);
    }
  }
}

void LineWindow::DrawEntry(int place) {
  platform::Screen& scr = k_.pc.screen();
  const store::SurveyStore& s = *k_.store;
  const ListedLine& entry = listed_[static_cast<size_t>(place - 1)];
  const store::ProfileLine& line = s.Line[static_cast<size_t>(entry.line)];
  const int row = PlaceRow(place);
  const int column = layout_.TextColumn(PlaceColumn(place));

  scr.Locate(row, column);
  scr.Print(ui::FormatPattern("##", entry.panel));

  // A piece of each plotted curve, as it is drawn in the panels.
  const int raise = s.PanelMember[entry.panel][entry.line] > 1 ? 8 : 0;
  // Text column c starts at pixel 8 * (c - 1), so the sample begins two columns into the entry,
  // right after the two-digit panel number.
  const int x = 8 * (column - 1) + kSampleOffset;
  const int y = 8 * row - 5;
  if (line.LineComponent != 'I' && s.PlotComponentSel != 'I') {
    // An entry above 1 is a highlighted line and is drawn 8 colours higher, so colour 2 becomes
    // 10. A line that is neither 'I' nor 'Q' can show both samples, two pixel rows apart.
    scr.Line(x, y, x + kSampleLength - 1, y, line.LineColour[1] + raise,
             StylePattern(line.LineStyle[1]));
  }
  if (line.LineComponent != 'Q' && s.PlotComponentSel != 'Q') {
    scr.Line(x, y + 2, x + kSampleLength - 1, y + 2, line.LineColour[2] + raise,
             StylePattern(line.LineStyle[2]));
  }

  scr.Locate(row, column + 7);
  scr.Print(line.LineName);
  scr.Locate(row, column + 16);
  scr.Print(Codes(line));
}

void ShowPickPrompt(korvel::Korvel& k, std::string_view title, std::string_view hint) {
  platform::Screen& scr = k.pc.screen();
  k.ui.ClearRow(1, 1);
  scr.SetForeground(kTitleColour);
  scr.Print(title);
  scr.SetForeground(kTextColour);
  scr.Print(hint);
}

char ReadAnswerKey(korvel::Korvel& k) {
  const std::string key = k.ui.ReadKey();
  if (key[0] == '\0') {
    k.ui.ReadKey();  // the scan code
    return '\0';
  }
  // The cast matters because toupper is undefined for negative values, which a plain char above
  // 127 may hold.
  return static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
}

// ----------------------------------------------------------------- picking

Picked PickLines(korvel::Korvel& k, const LineWindow& window, int16_t code, int max_entries) {
  platform::Screen& scr = k.pc.screen();
  const WindowLayout& w = window.layout();
  const auto& listed = window.listed();
  const int count = static_cast<int>(listed.size());
  // The mark moves only over listed lines: the last list column is the one
  // that holds the last listed line.
  const int last_column = count > 0 ? window.PlaceColumn(count) : 1;

  int column = 1;
  int row = kFirstListRow;
  // Column, row and place describe one position and have to move together: place is (column - 1) *
  // rows + row - kFirstListRow + 1.
  int place = 1;
  std::vector<int> places;

  auto mark_column = [&] { return w.TextColumn(column) - 1; };
  // Reads the current row and column when called, so the old mark has to be blanked before they
  // change and the new one drawn after.
  auto show_mark = [&](std::string_view mark) {
    scr.SetForeground(kMarkColour);
    scr.Locate(row, mark_column());
    scr.Print(mark);
  };
  show_mark("*");

  Picked picked;
  for (;;) {
    const platform::Key key = k.pc.WaitKey();
    if (key.extended()) {
      const uint8_t scan = key.scan;
      if (scan == platform::kScanDown) {
        // Also covers an empty list, where place 1 has no line under it.
        if (place + 1 > count) {
          k.pc.Tone(1000, 1);  // no line further on
        } else if (row + 1 > w.LastListRow()) {
          if (column >= last_column) {
            k.pc.Tone(1000, 1);
          } else {
            show_mark(" ");
            ++column;
            row = kFirstListRow;
            ++place;
            show_mark("*");
          }
        } else {
          show_mark(" ");
          ++row;
          ++place;
          show_mark("*");
        }
      } else if (scan == platform::kScanUp) {
        // Going up from the top of a column lands on the last row of the one before. With 15 rows,
        // place 16 in row 4 becomes place 15 in row 18.
        if (row - 1 < kFirstListRow) {
          if (column == 1) {
            k.pc.Tone(100, 4);
          } else {
            show_mark(" ");
            --column;
            row = w.LastListRow();
            --place;
            show_mark("*");
          }
        } else {
          show_mark(" ");
          --row;
          --place;
          show_mark("*");
        }
      }
      continue;
    }

    const char ch = key.upper();
    if (ch == platform::kEsc) {
      picked.key = platform::kEsc;
      return picked;
    }
    if (ch == platform::kEnter) {
      if (place > count) continue;  // nothing listed under the mark
      // A line can be picked only once, and there is no key to take a pick back; Esc drops them
      // all.
      if (std::find(places.begin(), places.end(), place) != places.end()) {
        k.pc.Tone(200, 1);
        continue;
      }
      places.push_back(place);
      scr.SetForeground(kMarkColour);
      scr.Locate(row, mark_column() + kNumberOffset);
      scr.Print(ui::FormatPattern("##", static_cast<double>(places.size())));
      // Leaves the key at 0, which tells the caller that the limit ended picking and not a letter.
      if (max_entries > 0 && static_cast<int>(places.size()) >= max_entries) break;
      continue;
    }
    // A break inside the switch leaves only the switch, so this flag carries the decision out to
    // the loop.
    bool ends = false;
    switch (code) {
      case kSave:
        if (ch == 'A') {
          picked.key = 'A';
          // Takes the lines straight from the store, so those in no panel are included and earlier
          // picks are ignored.
          for (int line = 1; line <= k.store->LineCount; ++line) picked.lines.push_back(line);
          return picked;
        }
        ends = ch == 'S';
        break;
      case kSelect:
        ends = ch == 'E' || ch == 'A' || ch == 'I';
        break;
      case kMerge:
        ends = ch == 'E' || ch == 'A' || ch == 'U';
        break;
      default:
        break;
    }
    if (ends) {
      picked.key = ch;
      break;
    }
  }
  // Places become store numbers here, in the order picked. MergeEnd relies on that order, since
  // the first line decides the target panel.
  for (int p : places) picked.lines.push_back(listed[static_cast<size_t>(p - 1)].line);
  return picked;
}

}  // namespace lineops
