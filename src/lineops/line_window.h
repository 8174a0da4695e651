#pragma once
// The window every line operation works in: the list of the plotted lines
// drawn over the graphics screen, the prompt line above it and the picking
// of lines from the list.  The screen area under the window is saved when
// it opens and put back when it closes.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/screen.h"
#include "korvel/korvel_state.h"

namespace lineops {

// Text colours of the window.
constexpr int kTitleColour = 14;
constexpr int kTextColour = 7;
constexpr int kMarkColour = 13;
constexpr int kMessageColour = 12;

// Prompt line texts of the operations that pick lines.
constexpr std::string_view kSaveTitle = "Save  ";
constexpr std::string_view kSaveHint =
    "Use Up/Dn and <ENTER> to select, save (S)election or (A)ll, <Esc>exit";
constexpr std::string_view kParametersTitle = "Parameters  ";
constexpr std::string_view kPickOneHint = "Use Up/Dn keys and <ENTER> to select line, <Esc> exit";
constexpr std::string_view kAddTitle = "Add Q & I  ";
constexpr std::string_view kSubtractTitle = "Subtract(1-2)  ";
constexpr std::string_view kSubtractAddTitle = "Subt.(1-2) & Add  ";
constexpr std::string_view kPickTwoHint =
    "Use Up/Dn keys and <ENTER> to select 2 lines, <Esc> exit";
constexpr std::string_view kSelectTitle = "Select  ";
constexpr std::string_view kSelectHint =
    "Up/Dn & <ENTER> to select - (E)nd, or (A)ll, (I)nvert, <Esc> exit";
constexpr std::string_view kMergeTitle = "Merge  ";
constexpr std::string_view kMergeHint =
    "Up/Dn & <ENTER> to select - (E)nd, or (A)ll, (U)ndo, <Esc> exit";

// Text row of the first listed line in every list column.
constexpr int kFirstListRow = 4;

// Size and place of the window for a number of lines.
struct WindowLayout {
  int columns = 1;            // list columns, 1-3
  int rows = 0;               // rows per list column
  int first_text_column = 54; // text column of list column 1
  int x0 = 0, x1 = 0;         // pixel columns of the box's sides
  int top = 12, bottom = 0;   // pixel rows of the box's top and bottom
  int area_bottom = 0;        // last pixel row of the saved area

  int TextColumn(int list_column) const { return first_text_column + 26 * (list_column - 1); }
  int LastListRow() const { return kFirstListRow + rows - 1; }
};

// The window for `line_count` lines with `graphic_text_rows` text rows on
// the screen: one column while the lines fit in the free rows, else two,
// else three.
WindowLayout LayOutWindow(int line_count, int graphic_text_rows);

// A line shown in the window and the lowest panel it is in.
struct ListedLine {
  int line = 0;
  int panel = 0;
};

// Every line in at least one panel (any entry but 0), in line order.
std::vector<ListedLine> ListedLines(const store::SurveyStore& s);

// Rounds a stored line style to the 16-bit pattern lines are drawn with.
uint16_t StylePattern(float style);

class LineWindow {
 public:
  // Saves the screen area and draws the box and the list.
  explicit LineWindow(korvel::Korvel& k);
  LineWindow(const LineWindow&) = delete;
  LineWindow& operator=(const LineWindow&) = delete;

  // Puts the saved screen area back and the foreground colour found on
  // opening.  (Deliberately not done by a destructor: when a scripted run
  // ends in the middle of a dialog the screen is left as it stands.)
  void Close();

  const WindowLayout& layout() const { return layout_; }
  const std::vector<ListedLine>& listed() const { return listed_; }
  // List column (1..) and text row of a place (1 = first listed line).
  int PlaceColumn(int place) const;
  int PlaceRow(int place) const;
  // Text column of the centred " press any key ".
  int CentreTextColumn() const;

 private:
  void Draw();
  void DrawEntry(int place);

  korvel::Korvel& k_;
  WindowLayout layout_;
  std::vector<ListedLine> listed_;
  platform::PixelBlock saved_;
  int saved_foreground_ = 7;
  bool closed_ = false;
};

// Clears the prompt line (row 1) and writes the title in colour 14 and the
// hint after it in colour 7.
void ShowPickPrompt(korvel::Korvel& k, std::string_view title, std::string_view hint);

// One answer key of a prompt-line question (ReadKey), upper-cased.  An
// extended key is taken whole, so that its scan code is not read as the
// next answer, and answers as 0.
char ReadAnswerKey(korvel::Korvel& k);

// How picking ended.
struct Picked {
  // 27 Esc; 'E', 'A', 'I', 'U' or 'S' for the key that ended picking; 0 when
  // the entry limit was reached.
  char key = 0;
  // The picked lines (store numbers) in the order picked; for "A" in the save
  // operation every line of the store in line order.
  std::vector<int> lines;
};

// Lets the user pick lines from the window's list with Up/Down and Enter.
// The keys that end picking are those of the operation `code`; with
// `max_entries` > 0 picking also ends once that many lines are picked.
// "E" ends picking whatever the number of entries: the caller checks it.
Picked PickLines(korvel::Korvel& k, const LineWindow& window, int16_t code, int max_entries);

}  // namespace lineops
