#pragma once
// The screen and input routines both programs build their screens from.
// Rows 1-25, columns 1-80; colours 0-15 (16-31 blinking) on 0-7.
#include <span>
#include <string>
#include <string_view>

#include "platform/pc.h"
#include "ui/numtext.h"

namespace ui {

// The two shared display settings the routines read (owned by the program).
struct Display {
  int screen_mode = 12;     // 12, 9, 2, or 0 for no graphic mode
  int colour_display = 1;   // 1 colour, 0 monochrome
};

class Toolkit {
 public:
  Toolkit(platform::VirtualPC& pc, const Display& display, Variant variant);

  platform::VirtualPC& pc() { return pc_; }
  platform::Screen& screen() { return pc_.screen(); }
  Variant variant() const { return variant_; }

  // Key waits.  KORVEL: WaitAnyKey waits for one character; ReadKey returns
  // one character per wait (an extended key gives "\0", then the scan code).
  // PIKOLAN: both take a whole key, an extended key as two characters at
  // once.  All of them block until a key is there.  ReadKey is the
  // character reader of one-key answers; menus, pickers and editors take
  // whole typed keys with pc().WaitKey().
  void WaitAnyKey();
  std::string ReadKey();

  void DrawFrame(int top, int left, int bottom, int right);
  // KORVEL clears the caller's text; PIKOLAN leaves it.
  void PrintCentred(std::string& text, int row);
  void PrintCentred(std::string_view text, int row);  // for literals
  // text := second value (or "N" on error); first := first value.  Returns
  // true on success.
  bool InputValuePair(std::string& text, std::string& first, int row, int ascending);
  void ShowScreenPage(int clear_page, int show_page);
  void ClearRows(int first_row, int last_row);
  void ClearRow(int row, int column);
  // items[k - 1] is the text of item k.  Items are written in fg on bg and
  // bg on fg as given (no monochrome substitution).
  void MoveMenuCursor(int key, int& sel, int& row, int& col, int rows_per_column, int first_row,
                      int col1, int col2, std::span<const std::string> items, int fg, int bg);
  // bg 99 sets only the foreground (KORVEL: only on a colour display in mode
  // 12 or 9).  KORVEL on a monochrome display: 7 on 0 when bg < fg, else 0
  // on 7.  PIKOLAN sets what is asked.
  void SetColour(int fg, int bg);
  void DrawScreenFrame(int double1, int double2, int double3, int single1, int single2,
                       int single3);
  std::string FormatFixed(float& value, int width, int decimals);
  void ShowPromptHint(int row, int kind);
  // Edits at the cursor; Esc gives the one-character text 27, an extended
  // key "" with exit_key its scan code.
  std::string EditLine(int max_length, int fg, int bg, int& exit_key);
  // Clears text1 and text2 (both programs).  top is taken by value: the
  // window's own rows move down one when lines > 1.
  void ShowMessage(int lines, int source_page, int work_page, std::string& text1,
                   std::string& text2, int left, int top);
  void ShowMessage(int lines, int source_page, int work_page, std::string_view text1,
                   std::string_view text2, int left, int top);
  // The field starts one column right of the cursor.
  std::string ReadFieldAtCursor(int max_length, int colour, int& exit_key);

 private:
  // Writes text at (row, col), cut at column 80 (nothing outside the row).
  void WriteClipped(int row, int col, std::string_view text);

  platform::VirtualPC& pc_;
  const Display& display_;
  Variant variant_;
};

}  // namespace ui
