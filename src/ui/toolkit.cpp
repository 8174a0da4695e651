// The screen and input routines of both programs.  Every key wait here is a
// blocking wait of the virtual PC: the routines have nothing else to do while
// they wait, and the headless driver ends a scripted run at such a wait.
#include "ui/toolkit.h"

#include <cstdint>

namespace ui {
namespace {

// Draws frames, centred texts, menu highlights and message windows in character cells, and
// collects typed input from the keyboard of the virtual PC. Output goes through its Screen, whose
// cursor, colours and active page are shared state: a routine leaves them changed for the next
// one, and the two line editors take their field position from the cursor. The variant chosen at
// construction switches the details in which the two programs differ. Dialogs are built from the
// simpler routines, so a change to PrintCentred, ClearRows, SetColour or ShowScreenPage also
// reaches them.
constexpr char C(int code) { return static_cast<char>(code); }

// Single line frame.
constexpr char kTopLeft = C(218), kTopRight = C(191), kBottomLeft = C(192),
               kBottomRight = C(217), kHorizontal = C(196), kVertical = C(179);
// Double line frame and its joins.
constexpr char kDTopLeft = C(201), kDTopRight = C(187), kDBottomLeft = C(200),
               kDBottomRight = C(188), kDHorizontal = C(205), kDVertical = C(186),
               kDJoinLeft = C(204), kDJoinRight = C(185), kSJoinLeft = C(199),
               kSJoinRight = C(182);

// The frame stands in columns 2 and 79, so its inside is columns 3 to 78. ClearRows relies on the
// same width.
constexpr int kScreenFrameInside = 76;

// A negative count has to become 0 before the cast, since size_t would turn it into a huge length.
// DrawFrame can ask for one when right is not beyond left.
std::string Run(char ch, int count) {
  return std::string(static_cast<size_t>(count > 0 ? count : 0), ch);
}

std::string Line(char left, char fill, int count, char right) {
  std::string s(1, left);
  s += Run(fill, count);
  s.push_back(right);
  return s;
}

// (80 - length) / 2 rounded to the nearest integer, halves to the even one.
int CentredColumn(size_t length) {
  // Length 75 leaves n = 5, and 2.5 gives 2; length 73 leaves n = 7, and 3.5 gives 4. Too long a
  // text gives a negative n: length 83 has n = -3, and -1.5 gives -2. The result can be 0 or less,
  // which the caller has to correct.
  const int n = platform::kTextCols - static_cast<int>(length);
  int half = n >= 0 ? n / 2 : -((-n + 1) / 2);  // floor(n / 2)
  if (n % 2 != 0 && half % 2 != 0) ++half;      // n / 2 is a half: take the even neighbour
  return half;
}

// Items count from 1. A number outside the list gives an empty text instead of a bad access, so a
// menu whose last column is not full can still be moved through. The empty string is static
// because a reference to it is returned.
const std::string& ItemText(std::span<const std::string> items, int sel) {
  static const std::string kNone;
  if (sel < 1 || static_cast<size_t>(sel) > items.size()) return kNone;
  return items[static_cast<size_t>(sel - 1)];
}

}  // namespace

Toolkit::Toolkit(platform::VirtualPC& pc, const Display& display, Variant variant)
    : pc_(pc), display_(display), variant_(variant) {}

// ---------------------------------------------------------------- key waits

void Toolkit::WaitAnyKey() {
  // The whole key, in both programs: taking only the first character of an
  // extended key would leave its scan code behind, to be typed into the
  // next prompt (Down would leave "P", F1 ";").
  pc_.WaitKey();
}

std::string Toolkit::ReadKey() {
  std::string text;
  // An empty key text is not an answer, so the wait is repeated; callers can rely on at least one
  // character.
  while (text.empty()) {
    if (variant_ == Variant::kPikolan) {
      text = pc_.WaitKey().text();
    } else {
      text = std::string(1, pc_.WaitChar());
    }
  }
  return text;
}

// ------------------------------------------------------------------ drawing

void Toolkit::DrawFrame(int top, int left, int bottom, int right) {
  platform::Screen& scr = screen();
  // Counts the columns strictly between the sides: left 10 and right 20 give 9. The rows between
  // are written with blanks, so the box erases what was under it.
  const int inside = right - left - 1;
  scr.Locate(top, left);
  scr.Print(Line(kTopLeft, kHorizontal, inside, kTopRight));
  for (int row = top + 1; row < bottom; ++row) {
    scr.Locate(row, left);
    scr.Print(Line(kVertical, ' ', inside, kVertical));
  }
  // With bottom equal to top the box is just its upper edge, which a bottom edge would overwrite.
  if (bottom > top) {
    scr.Locate(bottom, left);
    scr.Print(Line(kBottomLeft, kHorizontal, inside, kBottomRight));
  }
}

void Toolkit::DrawScreenFrame(int double1, int double2, int double3, int single1, int single2,
                              int single3) {
  platform::Screen& scr = screen();
  scr.Locate(1, 2);
  scr.Print(Line(kDTopLeft, kDHorizontal, kScreenFrameInside, kDTopRight));
  for (int row = 2; row <= 24; ++row) {
    // A row named both double and single gets the double join. A number outside 2 to 24, such as
    // 0, matches no row and so asks for no join.
    if (row == double1 || row == double2 || row == double3) {
      scr.Locate(row, 2);
      scr.Print(Line(kDJoinLeft, kDHorizontal, kScreenFrameInside, kDJoinRight));
    } else if (row == single1 || row == single2 || row == single3) {
      scr.Locate(row, 2);
      scr.Print(Line(kSJoinLeft, kHorizontal, kScreenFrameInside, kSJoinRight));
    } else {
      // Here the two side characters are printed separately, so the inside of the row keeps its
      // contents; a join row is overwritten across its full width.
      scr.Locate(row, 2);
      scr.Print(std::string(1, kDVertical));
      scr.Locate(row, 3 + kScreenFrameInside);
      scr.Print(std::string(1, kDVertical));
    }
  }
  scr.Locate(25, 2);
  scr.Print(Line(kDBottomLeft, kDHorizontal, kScreenFrameInside, kDBottomRight));
}

void Toolkit::PrintCentred(std::string_view text, int row) {
  int column = CentredColumn(text.size());
  // Lengths 79 and 80 already come out as column 0, so this branch is not just for texts wider
  // than the screen.
  if (column < 1) {
    // PIKOLAN's copy keeps such a text on its row.
    if (variant_ == Variant::kPikolan && text.size() > 79) text = text.substr(0, 79);
    column = 1;
  }
  screen().Locate(row, column);
  screen().Print(text);
}

void Toolkit::PrintCentred(std::string& text, int row) {
  // The explicit view selects the other overload; passing text itself would call this function
  // again without end.
  PrintCentred(std::string_view(text), row);
  if (variant_ == Variant::kKorvel) text.clear();
}

void Toolkit::ShowScreenPage(int clear_page, int show_page) {
  platform::Screen& scr = screen();
  // The page to be wiped is made active while the other one is shown, so the clearing happens out
  // of sight when the pages differ. Afterwards drawing and display are both on show_page.
  scr.SetActivePage(clear_page);
  scr.SetVisiblePage(show_page);
  scr.Clear();
  scr.SetActivePage(show_page);
  scr.SetVisiblePage(show_page);
}

void Toolkit::ClearRows(int first_row, int last_row) {
  for (int row = first_row; row <= last_row; ++row) {
    screen().Locate(row, 3);
    screen().Print(Run(' ', kScreenFrameInside));
  }
}

// Blanks columns 1 to 79, including the sides of a screen frame, which ClearRows spares. The
// cursor is left at the given column, ready for a prompt.
void Toolkit::ClearRow(int row, int column) {
  screen().Locate(row, 1);
  screen().Print(Run(' ', 79));
  screen().Locate(row, column);
}

void Toolkit::SetColour(int fg, int bg) {
  platform::Screen& scr = screen();
  if (bg == 99) {
    // Foreground only.  KORVEL changes it only where colours can be seen.
    if (variant_ == Variant::kPikolan ||
        (display_.colour_display == 1 &&
         (display_.screen_mode == 12 || display_.screen_mode == 9))) {
      scr.SetForeground(fg);
    }
    return;
  }
  // On a monochrome display KORVEL keeps just the order of the two numbers: 7 on 4 becomes 7 on 0,
  // while 0 on 7 stays reversed. Equal numbers count as reversed.
  if (variant_ == Variant::kPikolan || display_.colour_display == 1) {
    scr.SetColour(fg, bg);
  } else if (bg < fg) {
    scr.SetColour(7, 0);  // normal
  } else {
    scr.SetColour(0, 7);  // reversed
  }
}

void Toolkit::ShowPromptHint(int row, int kind) {
  SetColour(7, 2);
  ClearRows(row, row);
  // The row was blanked in 7 on 2, so the hint stands out as a bar in 0 on 7. That second pair
  // remains set on return.
  SetColour(0, 7);
  if (kind == 1) {
    screen().Locate(row, 3);
    screen().Print("  <<< Answer prompt >>>  ");
  } else {
    screen().Locate(row, 24);
    screen().Print("  Use arrow keys to select mode and <ENTER> to execute ");
  }
}

// ------------------------------------------------------------------ dialogs

bool Toolkit::InputValuePair(std::string& text, std::string& first, int row, int ascending) {
  // Stays empty as long as the input is good, and so doubles as the success flag below.
  std::string_view message;
  const size_t comma = text.find(',');
  // Refuses "5", ",5" and "5,". The split is at the first comma, so "1,2,3" passes here with "2,3"
  // as its second part.
  if (comma == std::string::npos || comma == 0 || comma + 1 == text.size()) {
    message = "BAD INPUT! Type two values separated by comma, any key to continue...";
  } else {
    // The first part must be copied out before text is overwritten. If the order check then fails,
    // first has already been replaced although the result is false.
    first = text.substr(0, comma);
    text = text.substr(comma + 1);
    // Equal values are refused too: "5,5" gives the message.
    if (ascending == 1 && !(Val(text) > Val(first))) {
      message = "BAD INPUT! First value has to be smaller, any key to continue...";
    }
  }
  if (message.empty()) return true;
  // A row off the screen, such as 0, makes the refusal silent: no beep, no message and no wait,
  // just the "N" and false.
  if (row > 0 && row < 26) {
    pc_.Beep();
    ClearRows(row, row);
    PrintCentred(message, row);
    WaitAnyKey();
  }
  text.assign(1, 'N');  // (not `= "N"`: GCC 12 warns falsely on it)
  return false;
}

// Items are numbered down the first column, 1 to n, then down the second, n + 1 to 2n. The
// caller's sel, row and col must agree on entry, because each is moved by its own step and none is
// computed from the others.
void Toolkit::MoveMenuCursor(int key, int& sel, int& row, int& col, int rows_per_column,
                             int first_row, int col1, int col2,
                             std::span<const std::string> items, int fg, int bg) {
  const int n = rows_per_column;
  const int last_row = first_row + n - 1;
  const bool two_columns = col2 != 0;
  const int old_sel = sel, old_row = row, old_col = col;

  switch (key) {
    case platform::kScanUp:
      --row;
      // Past the top the cursor goes to the bottom of the other column. With n = 5, Up from item 6
      // gives 5, and Up from item 1 gives 10.
      if (row < first_row) {
        row = last_row;
        if (!two_columns) {
          sel = n;
        } else if (col == col1) {
          col = col2;
          sel = 2 * n;
        } else {
          col = col1;
          sel = n;
        }
      } else {
        --sel;
      }
      break;
    case platform::kScanDown:
      ++row;
      if (row > last_row) {
        row = first_row;
        if (!two_columns) {
          sel = 1;
        } else if (col == col1) {
          col = col2;
          sel = n + 1;
        } else {
          col = col1;
          sel = 1;
        }
      } else {
        ++sel;
      }
      break;
    case platform::kScanLeft:
      // Returns before the repainting, so a sideways key in a one-column menu leaves screen and
      // colours untouched.
      if (!two_columns) return;
      if (col == col2) {
        col = col1;
        sel -= n;
      } else {
        // Left from the first column lands one row higher in the second: with n = 5, item 3 goes
        // to 3 + 4 = 7. From item 1 there is no higher row, so it wraps to item 10.
        col = col2;
        --row;
        sel += n - 1;
        if (row < first_row) {
          row = last_row;
          sel = 2 * n;
        }
      }
      break;
    case platform::kScanRight:
      if (!two_columns) return;
      if (col == col1) {
        col = col2;
        sel += n;
      } else {
        // The reverse of Left: with n = 5, item 7 goes to 7 - 4 = 3, and item 10 wraps to item 1.
        col = col1;
        ++row;
        sel -= n - 1;
        if (row > last_row) {
          row = first_row;
          sel = 1;
        }
      }
      break;
    default:
      break;
  }

  platform::Screen& scr = screen();
  // The old item is painted before the new one. After a key that moves nothing both are the same
  // item, and this order leaves it highlighted.
  scr.SetColour(fg, bg);
  scr.Locate(old_row, old_col);
  scr.PrintLine(ItemText(items, old_sel));
  scr.SetColour(bg, fg);
  scr.Locate(row, col);
  scr.PrintLine(ItemText(items, sel));
  scr.SetColour(fg, bg);
}

std::string Toolkit::FormatFixed(float& value, int width, int decimals) {
  return ui::FormatFixed(value, width, decimals, variant_);
}

void Toolkit::WriteClipped(int row, int col, std::string_view text) {
  if (col < 1 || col > platform::kTextCols) return;
  // Counts the column itself: from column 78 there is room for 3 characters.
  const size_t room = static_cast<size_t>(platform::kTextCols - col + 1);
  if (text.size() > room) text = text.substr(0, room);
  screen().Locate(row, col);
  screen().Print(text);
}

std::string Toolkit::EditLine(int max_length, int fg, int bg, int& exit_key) {
  platform::Screen& scr = screen();
  // The field position must be read before the first mark is written, since printing moves the
  // cursor.
  const int row = scr.cursor_row();
  const int start = scr.cursor_col();
  const size_t limit = static_cast<size_t>(max_length > 0 ? max_length : 0);
  std::string text;
  int place = start;  // insertion place

  auto mark = [&](int at) {
    scr.SetColour(fg + 16, bg);
    WriteClipped(row, at, "_");
  };
  mark(place);
  for (;;) {
    const platform::Key key = pc_.WaitKey();
    exit_key = 0;
    if (key.extended()) {
      exit_key = key.scan;
      break;
    }
    const uint8_t ch = key.ch;
    if (ch == platform::kBackspace) {
      // place is always start plus the length of text, so this test also keeps pop_back from an
      // empty string.
      if (place > start) {
        text.pop_back();
        --place;
        mark(place);
        scr.SetColour(fg, bg);
        WriteClipped(row, place + 1, " ");
      } else {
        pc_.Tone(60, 1);
      }
    } else if (ch == platform::kEnter) {
      break;
    } else if (ch == platform::kEsc) {
      text = std::string(1, platform::kEsc);
      break;
    } else if (ch >= 32 && ch <= 126) {
      text.push_back(static_cast<char>(ch));
      scr.SetColour(fg, bg);
      WriteClipped(row, place, key.text());
      ++place;
      mark(place);
      // A full field ends the entry without Enter. By then the mark is one column past it: a field
      // of 5 from column 10 has its mark at 15.
      if (text.size() >= limit) break;
    }
  }

  // KORVEL blanks exactly the field, so a mark after a full field stays;
  // PIKOLAN's copy blanks two more columns.
  const int blanks = static_cast<int>(limit) + (variant_ == Variant::kPikolan ? 2 : 0);
  scr.SetColour(fg, bg);
  WriteClipped(row, start, Run(' ', blanks));
  scr.Locate(row, start);
  // The field is already blank and the cursor back at its start, so what was typed before an
  // extended key is dropped from screen and result alike.
  if (exit_key != 0) return "";
  WriteClipped(row, start, text);
  return text;
}

std::string Toolkit::ReadFieldAtCursor(int max_length, int colour, int& exit_key) {
  platform::Screen& scr = screen();
  const int row = scr.cursor_row();
  const int start = scr.cursor_col() + 1;  // one column right of the cursor
  const size_t limit = static_cast<size_t>(max_length > 0 ? max_length : 0);
  std::string text;

  SetColour(colour, 99);  // the colour where colours can be seen
  WriteClipped(row, start, "_");
  for (;;) {
    const platform::Key key = pc_.WaitKey();
    exit_key = 0;
    if (key.extended()) {
      exit_key = key.scan;
      break;
    }
    const uint8_t ch = key.ch;
    const int place = start + static_cast<int>(text.size());
    if (ch == platform::kBackspace) {
      if (!text.empty()) {
        text.pop_back();
        // One write puts the mark over the deleted character and a blank over the old mark.
        WriteClipped(row, place - 1, "_ ");
      } else {
        pc_.Tone(60, 1);
      }
    } else if (ch == platform::kEnter) {
      break;
    } else if (ch == platform::kEsc) {
      text = std::string(1, platform::kEsc);
      break;
    } else if (ch >= 32 && ch <= 126) {
      text.push_back(static_cast<char>(ch));
      if (text.size() >= limit) {
        // The last character is written without a mark after it, so the mark never leaves the
        // field and blanking limit columns removes everything.
        WriteClipped(row, place, key.text());
        break;  // full: ends by itself
      }
      WriteClipped(row, place, key.text() + "_");
    }
  }

  WriteClipped(row, start, Run(' ', static_cast<int>(limit)));
  // After an extended key the cursor stays here, one column right of where it was on entry. A
  // caller that reads the field again must place the cursor first, or the field moves right.
  scr.Locate(row, start);
  if (exit_key != 0) return "";
  WriteClipped(row, start, text);
  return text;
}

void Toolkit::ShowMessage(int lines, int source_page, int work_page, std::string_view text1,
                          std::string_view text2, int left, int top) {
  pc_.Tone(120, 2);
  pc_.Tone(100, 2);
  platform::Screen& scr = screen();
  // The window is drawn on a copy, so the source page stays intact and can simply be shown again
  // after the key.
  scr.CopyPage(source_page, work_page);
  scr.SetActivePage(work_page);
  scr.SetVisiblePage(work_page);
  SetColour(7, 4);
  DrawFrame(top, left, top + lines + 4, 80 - left);
  PrintCentred(text1, top + 2);
  if (lines > 1) {
    PrintCentred(text2, top + 3);
    // Moves the prompt below the second text. With top = 10, one line puts the prompt in row 13
    // and the bottom edge in 15; two lines put them in 14 and 16.
    ++top;
  }
  PrintCentred(std::string_view("any key to continue..."), top + 3);
  WaitAnyKey();
  ShowScreenPage(work_page, source_page);
}

void Toolkit::ShowMessage(int lines, int source_page, int work_page, std::string& text1,
                          std::string& text2, int left, int top) {
  ShowMessage(lines, source_page, work_page, std::string_view(text1), std::string_view(text2),
              left, top);
  // The views passed above point into these strings, so they may be cleared only after the window
  // is done with.
  text1.clear();
  text2.clear();
}

}  // namespace ui
