/*
 * Lets the user edit one curve of a plotted line with the keyboard, directly on the graphics
 * screen. Begin copies the line's stations, values and flags into a working copy; HandleKey then
 * turns each key into a change of that copy and a redraw of what it touched. New segments, splits
 * and panel moves are written to the store at once. The cursor and the windows save the pixels
 * beneath them, so they have to be taken off before the curve is drawn there. EditLine runs the
 * session: Begin, the keys, LeaveQuestions, then the panel rule.
 */
#include "plot/curve_editor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "drawing/drawing_rules.h"
#include "lineops/line_operation.h"
#include "plot/plot_render.h"
#include "ui/numtext.h"

namespace plot {
namespace {

// Wide enough for 13 characters of 8 pixels with 4 pixels to spare on either side.
constexpr int kWindowWidth = 112;
constexpr int kWindowHeight = 54;
// Curve pieces and tag marks whose row lies this far from 0 or farther are not drawn or erased one
// by one. The comparisons are written so that a row that is not a number is left out too.
constexpr float kFarRow = 31000.0f;
// Indexed by the digit key less 1: key 1 gives 0.001 and key 4 gives 1.0, the step that Begin
// sets.
constexpr std::array<float, 7> kSteps{0.001f, 0.01f, 0.1f, 1.0f, 10.0f, 100.0f, 1000.0f};
constexpr const char* kValuePattern = "#####.###";

constexpr const char* kHelpLines[] = {
    "Left/Right - move cursor along curve",
    "Ctrl+above - above, 10 station steps",
    "",
    "<Del>      - delete current station",
    "",
    "CR (ENTER) - tag data point",
    "Ctrl + CR  - untag all tagged points",
    "",
    "Up/Down    - edit component value",
    "PgUP/PgDn  - shift entire curve",
    "Ctrl+above - move curve between panels",
    "       if only two tags and cursor",
    "       between, the section is shifted",
    "<Home>     - create new segment/line",
    "1,2,3...7  - step for Up/Dn or PgUp/Dn",
    "<Esc>      - quit edit mode",
    "",
    "      press any key to proceed",
};

// Lengthens but never cuts. The blanks wipe out what a longer number left on the same window row.
std::string Pad(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace

// Writes value only when it returns true, so a caller can keep its old number on a blank answer,
// an Esc or text that is no number.
bool ParseNumber(const std::string& text, float& value) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos || text[i] == platform::kEsc) return false;
  const double v = ui::Val(text);
  if (v == 0.0) {
    // A zero counts only when it is written as one.
    if (text[i] == '+' || text[i] == '-') ++i;
    // Sign and point are stepped over before a digit is looked for: "-.0" is accepted as zero,
    // while "-" or "." alone is refused.
    if (i < text.size() && text[i] == '.') ++i;
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  }
  // The bound lies below the largest float, so the narrowing on the next line cannot overflow.
  if (!std::isfinite(v) || std::fabs(v) > 3.0e38) return false;
  value = static_cast<float>(v);
  return true;
}

std::string ReadAnswer(ui::Toolkit& ui, int length) {
  platform::Screen& scr = ui.screen();
  // The place is remembered because each further attempt has to start at the same spot; the answer
  // counts only when the field ends with an exit key of 0.
  const int row = scr.cursor_row(), col = scr.cursor_col();
  std::string text;
  int exit_key = 0;
  do {
    scr.Locate(row, col);
    text = ui.ReadFieldAtCursor(length, 7, exit_key);
  } while (exit_key != 0);
  return text;
}

CurveEditor::CurveEditor(korvel::Korvel& k, PlotState& st, int mode)
    : k_(k), st_(st), scr_(k.pc.screen()), mode_(mode) {
  const int m = k.display.screen_mode;
  height_ = m == 12 ? 480 : m == 9 ? 350 : 200;
}

platform::Key CurveEditor::WaitKey() { return k_.pc.WaitKey(); }

bool CurveEditor::InRange(float station) const {
  return S().PlotStationFrom <= station && station <= S().PlotStationTo;
}

// Only positive entries count as membership. The -4 that MoveToSlot enters for a curve shown in
// another panel does not.
bool CurveEditor::IsMember(int line) const {
  for (int p = 1; p <= S().PanelTotal && p < store::kLineSlots; ++p)
    if (S().PanelMember[static_cast<size_t>(p)][static_cast<size_t>(line)] > 0) return true;
  return false;
}

bool CurveEditor::AnyLineToEdit() const {
  for (int line = 1; line <= S().LineCount; ++line)
    if (IsMember(line)) return true;
  return false;
}

void CurveEditor::RowMessage(const std::string& text, int column, int colour) {
  k_.ui.ClearRow(1, 1);
  scr_.Locate(1, column);
  k_.ui.SetColour(colour, 99);
  scr_.Print(text);
  k_.ui.SetColour(7, 99);
}

void CurveEditor::NoCurveMessage() {
  k_.pc.Tone(100, 5);
  RowMessage("No curve to edit, any key to continue...", 1, 7);
  WaitKey();
  k_.ui.ClearRow(1, 1);
}

// ---------------------------------------------------------------- line choice

void CurveEditor::ChoiceRow(int line) {
  const store::ProfileLine& l = S().Line[static_cast<size_t>(line)];
  k_.ui.ClearRow(1, 1);
  k_.ui.SetColour(3, 99);
  scr_.Print(mode_ == kGeometryMode ? "Geometry Mode      " : "Edit Mode      ");
  k_.ui.SetColour(7, 99);
  scr_.Print("press <ENTER> to access line ");
  k_.ui.SetColour(14, 99);
  scr_.Print(l.LineName);
  k_.ui.SetColour(7, 99);
  scr_.Print(std::string(" ") + l.LineComponent + "/" + l.LineMode + "/" + l.LineOrient);
}

// Returns the chosen line, or 0 on Esc or when no line belongs to a panel. all_lines is set to
// true by F2 in geometry mode and is otherwise left alone, so the caller has to initialise it.
int CurveEditor::ChooseLine(int candidate, bool* all_lines) {
  // No cursor stands on the plot while a line is chosen (the window keeps
  // the place of the last one).
  RemoveCursor();
  // With no current point DrawCursor does nothing, so opening and closing the window here cannot
  // paint a cursor.
  cur_ = 0;
  const int n = S().LineCount;
  if (n < 1) return 0;
  auto wrap = [&](int line) { return (line - 1 + n) % n + 1; };
  int cand = wrap(candidate);
  // Goes round at most once, so it also ends when no line is a member; the check after it catches
  // that case.
  for (int i = 0; i < n && !IsMember(cand); ++i) cand = wrap(cand + 1);
  if (!IsMember(cand)) return 0;
  if (n == 1) return cand;
  // The next member line in the direction, with a tone on wrapping round.
  auto next = [&](int from, int dir) {
    int line = from;
    for (int i = 0; i < n; ++i) {
      const int raw = line + dir;
      line = wrap(raw);
      // The raw number differs from the wrapped one only on passing an end of the table.
      if (raw != line) k_.pc.Tone(60, 2);
      if (IsMember(line)) return line;
    }
    return from;
  };
  for (;;) {
    OpenWindow(Window::kOptions);
    ChoiceRow(cand);
    platform::Key key;
    for (;;) {
      key = WaitKey();
      if (key.is_scan(platform::kScanUp)) {
        cand = next(cand, -1);
        ChoiceRow(cand);
      } else if (key.is_scan(platform::kScanDown)) {
        cand = next(cand, 1);
        ChoiceRow(cand);
      } else if (key.function_key() == 1) {
        int16_t code = lineops::kStatus;
        lineops::LineOperation(k_, code);
      } else if (key.function_key() == 2 && mode_ == kGeometryMode) {
        CloseWindow();
        if (all_lines) *all_lines = true;
        return cand;
      } else if (!key.extended()) {
        // An ordinary key leaves the inner loop. Unless it is Esc or Enter, the outer loop opens
        // the window and writes the row again.
        break;
      }
    }
    CloseWindow();
    if (key.is(platform::kEsc)) return 0;
    if (key.is(platform::kEnter)) return cand;
  }
}

char CurveEditor::ChooseComponent(int line) {
  const char sel = S().PlotComponentSel;
  const char comp = S().Line[static_cast<size_t>(line)].LineComponent;
  if (sel != 'B') return sel;
  if (comp != 'B') return comp;
  RowMessage("Component to edit (C)onductivity or (I)nphase (default is C):", 2, 7);
  const char answer = WaitKey().upper();
  k_.ui.ClearRow(1, 1);
  return answer == 'I' ? 'I' : 'Q';
}

// ---------------------------------------------------------------- set-up

void CurveEditor::FillWorkingCopy() {
  const store::ProfileLine& l = S().Line[static_cast<size_t>(line_)];
  first_ = l.LinePointRange[1];
  last_ = l.LinePointRange[2];
  // A range whose end lies before its start gives an empty copy. Otherwise entry w belongs to
  // point first_ + w: for points 101 to 150 there are 50 entries, and point 103 is entry 2.
  const size_t count = static_cast<size_t>(std::max(last_ - first_ + 1, 0));
  wst_.resize(count);
  wval_.resize(count);
  wflag_.resize(count);
  for (int i = first_; i <= last_; ++i) {
    const store::SurveyPoint& p = S().Point[static_cast<size_t>(i)];
    const size_t w = static_cast<size_t>(i - first_);
    wst_[w] = p.Station;
    wval_[w] = p.*values_;
    wflag_[w] = p.PointFlag;
  }
}

// Slots are the places on the screen from top to bottom, panels the numbers in the store. Returns
// 0 for a slot that holds no panel; SlotOfPanel is the reverse.
int CurveEditor::PanelOfSlot(int slot) const {
  int panel = 0;
  drawing::ForEachPanelLine(S(), [&](const drawing::PanelLine& pl) {
    if (pl.first && pl.slot == slot) panel = pl.panel;
  });
  return panel;
}

int CurveEditor::SlotOfPanel(int panel) const {
  int slot = 0;
  drawing::ForEachPanelLine(S(), [&](const drawing::PanelLine& pl) {
    if (pl.first && pl.panel == panel) slot = pl.slot;
  });
  return slot;
}

// Finds the line's home panel and where it stands on the screen. MoveToSlot later changes slot_
// and bottom_ but leaves panel_, which ApplyPanelRule needs at the end.
void CurveEditor::LocateSlot() {
  panel_ = 0;
  for (int p = 1; p <= S().PanelTotal && p < store::kLineSlots && panel_ == 0; ++p)
    if (S().PanelMember[static_cast<size_t>(p)][static_cast<size_t>(line_)] > 0) panel_ = p;
  slot_ = SlotOfPanel(panel_);
  // The visitor does nothing; the call is made for its return value, the number of slots.
  slots_ = drawing::ForEachPanelLine(S(), [](const drawing::PanelLine&) {});
  if (slot_ == 0) slot_ = 1;
  // With a panel height of 100, slot 2 has its bottom line at row 206.
  bottom_ = slot_ * st_.PanelHeight + 6;
}

// Draws both marks in the top text row, reads them back as pixel blocks and wipes the place. The
// cursor block is 7 by 7 and the tag block 5 by 5, hence the offsets of 3 and 2 where they are
// stamped.
void CurveEditor::MakeSprites() {
  // The cursor takes colour 2, or 3 on a curve that is itself colour 2, so that it stands out.
  const int k = colour_ == 2 ? 3 : 2;
  k_.ui.ClearRow(1, 1);
  scr_.Box(601, 1, 607, 7, 0, true);
  scr_.Line(601, 4, 607, 4, k);
  scr_.Line(604, 1, 604, 7, k);
  cursor_sprite_ = scr_.Get(601, 1, 607, 7);
  scr_.Box(601, 1, 607, 7, 0, true);
  scr_.Line(602, 4, 606, 4, colour_ + 8);
  scr_.Line(604, 2, 604, 6, colour_ + 8);
  tag_sprite_ = scr_.Get(602, 2, 606, 6);
  scr_.Box(601, 1, 607, 7, 0, true);
}

int CurveEditor::DirectionAt(int point) const {
  // The increment of the segment the point lies in: from its start, the
  // first two readings whose stations differ.  A segment of one station
  // gives no increment; the line then counts as rising.
  int start = first_;
  // Walks back to the nearest segment start, a flag of 2 or more. If there is none, the segment
  // starts with the line.
  for (int i = point; i > first_; --i) {
    if (WFlag(i) >= 2) {
      start = i;
      break;
    }
  }
  bool have = false;
  float prev = 0;
  for (int i = start; i <= last_; ++i) {
    if (WFlag(i) == store::kCommentMarkerFlag) continue;
    const float s = WStation(i);
    if (have && s != prev) return s > prev ? 1 : -1;
    prev = s;
    have = true;
  }
  return 1;
}

// Returns the first point inside the displayed stations, passing over comment markers, or 0 if
// there is none.
int CurveEditor::FirstPosition() {
  for (int i = first_; i <= last_; ++i) {
    if (WFlag(i) == store::kCommentMarkerFlag) continue;
    if (InRange(WStation(i))) return i;
  }
  return 0;
}

// Prepares the session's state and draws the curve highlighted. Returns false, after a message,
// when no point of the line lies in the displayed range; there is then no cursor, and no keys may
// be handled.
bool CurveEditor::Begin(int line, char component, bool inphase_followup) {
  line_ = line;
  comp_ = component == 'I' ? 'I' : 'Q';
  followup_ = inphase_followup;
  const bool cond = comp_ == 'Q';
  // Has to be set before FillWorkingCopy, which reads the points through this member pointer.
  values_ = cond ? &store::SurveyPoint::Cond : &store::SurveyPoint::Inph;
  from_ = cond ? S().PlotCondFrom : S().PlotInphFrom;
  scale_ = cond ? st_.CondScale : st_.InphScale;
  const store::ProfileLine& l = S().Line[static_cast<size_t>(line_)];
  colour_ = l.LineColour[cond ? 1 : 2];
  tags_.clear();
  tag_point_count_ = 0;
  shift_ = 0;
  step_ = 1.0f;
  window_ = Window::kNone;
  cursor_drawn_ = false;
  LocateSlot();
  FillWorkingCopy();
  MakeSprites();
  DrawEdited(colour_ + 8, l.LineStyle[1]);
  // Comes after MakeSprites, which clears the row the hint stands in.
  HelpHint();
  const int first = FirstPosition();
  if (first == 0) {
    k_.pc.Tone(150, 1);
    RowMessage("Range of display does not match range of line, any key to continue", 1, 7);
    WaitKey();
    return false;
  }
  d_ = DirectionAt(first);
  PlaceCursor(first);
  return true;
}

// ---------------------------------------------------------------- drawing

int CurveEditor::PixelX(float station) const {
  return drawing::Nearest((station - S().PlotStationFrom) * st_.StationScale) + kPlotLeftX;
}

int CurveEditor::PixelY(float value) const {
  // Rows grow downwards, so the scaled value is subtracted: with bottom_ 206, from_ 0 and scale_
  // 2, a value of 10 lies at row 186.
  return bottom_ - drawing::Nearest((value - from_) * scale_);
}

void CurveEditor::DrawEdited(int colour, float style, float from, float to) {
  // The curve drawing reads the store: the working copy stands in the
  // line's points while it draws.
  store::SurveyStore& s = S();
  // Exchanging is its own inverse, so the same step puts the copy in and takes it out again.
  // Leaving between the two calls would keep the edited values in the store.
  auto swap_in = [&] {
    for (int i = first_; i <= last_; ++i) {
      store::SurveyPoint& p = s.Point[static_cast<size_t>(i)];
      const size_t w = static_cast<size_t>(i - first_);
      std::swap(p.Station, wst_[w]);
      std::swap(p.*values_, wval_[w]);
      std::swap(p.PointFlag, wflag_[w]);
    }
  };
  swap_in();
  DrawCurve(scr_, s, line_, values_, st_.StationScale, scale_, from_, bottom_, style, colour,
            st_.PlotMarkers, s.PlotGaps, from, to);
  swap_in();
}

// Draws a component as the store has it, without the working copy. Component 1 is conductivity and
// 2 inphase, the same numbers that index the line's colours and styles.
void CurveEditor::DrawStored(int line, int component, int colour, int bottom) {
  const store::SurveyStore& s = S();
  const store::ProfileLine& l = s.Line[static_cast<size_t>(line)];
  const bool cond = component == 1;
  float from = 0, to = 0;
  DrawCurve(scr_, s, line, cond ? &store::SurveyPoint::Cond : &store::SurveyPoint::Inph,
            st_.StationScale, cond ? st_.CondScale : st_.InphScale,
            cond ? s.PlotCondFrom : s.PlotInphFrom, bottom, l.LineStyle[component], colour,
            st_.PlotMarkers, s.PlotGaps, from, to);
}

// Draws each component that the line has and the plot shows. A negative raise draws in colour 0
// and so erases; otherwise raise is added to the line's colours.
void CurveEditor::DrawLineCurves(int line, int bottom, int raise) {
  const store::SurveyStore& s = S();
  const store::ProfileLine& l = s.Line[static_cast<size_t>(line)];
  const char sel = s.PlotComponentSel;
  auto colour = [&](int component) { return raise < 0 ? 0 : l.LineColour[component] + raise; };
  if (l.LineComponent != 'I' && sel != 'I') DrawStored(line, 1, colour(1), bottom);
  if (l.LineComponent != 'Q' && sel != 'Q') DrawStored(line, 2, colour(2), bottom);
}

void CurveEditor::Stamp(const platform::PixelBlock& sprite, int x, int y) {
  for (int r = 0; r < sprite.height; ++r)
    for (int c = 0; c < sprite.width; ++c) {
      const uint8_t px = sprite.pixels[static_cast<size_t>(r * sprite.width + c)];
      // Pixels of 0 are left out, so the plot shows through around the cross; a plain Put would
      // blank the whole square.
      if (px != 0) scr_.PSet(x + c, y + r, px);
    }
}

void CurveEditor::DrawTagMark(const Tag& tag) {
  const float y = static_cast<float>(bottom_) - (tag.value - from_) * scale_;
  // The margin of 3 keeps the whole mark on the screen.
  if (!(y >= 3.0f && y <= static_cast<float>(height_ - 3))) return;
  Stamp(tag_sprite_, PixelX(tag.station) - 2, drawing::Nearest(y) - 2);
}

void CurveEditor::EraseTagMark(const Tag& tag) {
  const float yf = static_cast<float>(bottom_) - (tag.value - from_) * scale_;
  if (!(std::fabs(yf) < kFarRow)) return;
  const int x = PixelX(tag.station), y = drawing::Nearest(yf);
  // This clears curve pixels under the mark as well, so UntagAll draws the curve again afterwards.
  scr_.Line(x - 2, y, x + 2, y, 0);
  scr_.Line(x, y - 2, x, y + 2, 0);
}

void CurveEditor::DrawTagMarks() {
  for (const Tag& t : tags_) DrawTagMark(t);
}

void CurveEditor::EraseTagMarks() {
  for (const Tag& t : tags_) EraseTagMark(t);
}

void CurveEditor::DrawCursor() {
  if (cursor_drawn_ || cur_ == 0) return;
  cursor_x_ = static_cast<float>(kPlotLeftX) +
              (WStation(cur_) - S().PlotStationFrom) * st_.StationScale;
  cursor_y_ = static_cast<float>(bottom_) - (WVal(cur_) - from_) * scale_;
  // Keeps the 7 pixel wide cursor within the 640 columns. The position is stored even when the
  // cursor is too high or too low to be drawn, because OpenWindow places its window by it.
  cursor_x_ = std::clamp(cursor_x_, 3.0f, 636.0f);
  if (!(cursor_y_ > 3.0f && cursor_y_ < static_cast<float>(height_ - 7))) return;
  under_x_ = drawing::Nearest(cursor_x_) - 3;
  under_y_ = drawing::Nearest(cursor_y_) - 3;
  // The pixels have to be saved before the stamp, for RemoveCursor to put back.
  under_cursor_ = scr_.Get(under_x_, under_y_, under_x_ + 6, under_y_ + 6);
  Stamp(cursor_sprite_, under_x_, under_y_);
  cursor_drawn_ = true;
}

void CurveEditor::RemoveCursor() {
  if (!cursor_drawn_) return;
  // Anything drawn here since DrawCursor would be overwritten by the older pixels, which is why
  // the editing methods remove the cursor first and draw it again last.
  scr_.Put(under_x_, under_y_, under_cursor_, platform::PutMode::kPset);
  cursor_drawn_ = false;
}

void CurveEditor::StatusLine() {
  scr_.Locate(1, 1);
  scr_.Print(std::string(25, ' '));
  scr_.Locate(1, 1);
  k_.ui.SetColour(14, 99);
  scr_.Print("L:" + S().Line[static_cast<size_t>(line_)].LineName + " St:" +
             ui::NumPrint(WStation(cur_)));
  k_.ui.SetColour(7, 99);
}

void CurveEditor::HelpHint() {
  scr_.Locate(1, 63);
  k_.ui.SetColour(3, 99);
  scr_.Print("(H)elp <Esc>quit");
  k_.ui.SetColour(7, 99);
}

void CurveEditor::RestoreRow1() {
  k_.ui.ClearRow(1, 1);
  if (cur_ != 0 && !quiet_walk_) StatusLine();
  HelpHint();
}

void CurveEditor::PlaceCursor(int point) {
  RemoveCursor();
  cur_ = point;
  DrawCursor();
  if (!quiet_walk_) StatusLine();
  const int16_t f = WFlag(cur_);
  // NewSegmentOrSplit adds 2 to a flag to start a segment, so 3 is a point of flag 1 that also
  // starts one; both sound the tone.
  if (f == 1 || f == 3) k_.pc.Tone(100, 2);
}

// Gives the point joined to the cursor's point from before, or 0 if no piece of curve is to be
// drawn: at a segment start, at the line's end, outside the display or at a skipped value.
int CurveEditor::PrevNeighbour() const {
  if (WFlag(cur_) >= 2) return 0;
  int j = cur_ - 1;
  while (InLine(j) && WFlag(j) == store::kCommentMarkerFlag) --j;
  if (!InLine(j) || !InRange(WStation(j)) || WVal(j) > store::kSkippedAbove) return 0;
  return j;
}

int CurveEditor::NextNeighbour() const {
  int j = cur_ + 1;
  while (InLine(j) && WFlag(j) == store::kCommentMarkerFlag) ++j;
  // Here it is the neighbour's flag that counts, since a point that starts a segment is not joined
  // to the one before it.
  if (!InLine(j) || WFlag(j) >= 2 || !InRange(WStation(j)) || WVal(j) > store::kSkippedAbove)
    return 0;
  return j;
}

// ChangeValue calls this twice, first with the old value in colour 0 to erase and then with the
// new one to draw.
void CurveEditor::DrawNeighbourSegments(float value, int colour) {
  const int x = PixelX(WStation(cur_)), y = PixelY(value);
  for (int j : {PrevNeighbour(), NextNeighbour()}) {
    if (j == 0) continue;
    scr_.Line(PixelX(WStation(j)), PixelY(WVal(j)), x, y, colour);
  }
}

// ---------------------------------------------------------------- windows

void CurveEditor::OpenWindow(Window kind) {
  if (window_ != Window::kNone) CloseWindow();
  // Otherwise the saved pixels would contain the cursor, and closing the window would bring it
  // back.
  RemoveCursor();
  float x0, y0;
  const float h = static_cast<float>(height_);
  // Corners are numbered 0 top left, 1 bottom left, 2 bottom right and 3 top right. A corner
  // already chosen is kept; otherwise the window goes to the side and half away from the cursor.
  if (kind == Window::kShift && shift_corner_ >= 0) {
    x0 = shift_corner_ >= 2 ? 424.0f : 96.0f;
    y0 = shift_corner_ == 0 || shift_corner_ == 3 ? h / 8.0f : h * 0.6f;
  } else {
    x0 = cursor_x_ <= 320.0f ? 424.0f : 96.0f;
    y0 = cursor_y_ > h / 2.0f ? h / 8.0f : h * 0.6f;
    if (kind == Window::kShift) {
      const bool left = x0 < 320.0f, top = y0 < h / 2.0f;
      shift_corner_ = left ? (top ? 0 : 1) : (top ? 3 : 2);
    }
  }
  // Rounds to the text grid: x0 = 424 gives nx = 53, so the frame starts at pixel 420 and the text
  // in column 54, 4 pixels further in at 424.
  const int nx = drawing::Nearest(x0 / 8.0f), ny = drawing::Nearest(y0 / 8.0f);
  window_x_ = 8 * nx - 4;
  window_y_ = 8 * ny - 4;
  window_row_ = ny + 1;
  window_col_ = nx + 1;
  under_window_ = scr_.Get(window_x_, window_y_, window_x_ + kWindowWidth - 1,
                           window_y_ + kWindowHeight - 1);
  scr_.Box(window_x_, window_y_, window_x_ + kWindowWidth - 1, window_y_ + kWindowHeight - 1, 0,
           true);
  scr_.Box(window_x_, window_y_, window_x_ + kWindowWidth - 1, window_y_ + kWindowHeight - 1, 14,
           false);
  window_ = kind;
  switch (kind) {
    case Window::kOptions:
      WriteWindowRow(0, "   Options   ");
      WriteWindowRow(2, "<Up> - toggle");
      WriteWindowRow(3, "<Dn> - toggle");
      WriteWindowRow(4, "<F1> - list  ");
      WriteWindowRow(5, "<Esc>- exit  ");
      break;
    case Window::kValue:
      WriteStepRow();
      UpdateValueWindow();
      break;
    case Window::kShift:
      WriteStepRow();
      UpdateShiftWindow();
      WriteWindowRow(4, "   <SPACE>");
      WriteWindowRow(5, " move window");
      break;
    case Window::kNone:
      break;
  }
  DrawCursor();
}

void CurveEditor::CloseWindow() {
  if (window_ == Window::kNone) return;
  RemoveCursor();
  scr_.Put(window_x_, window_y_, under_window_, platform::PutMode::kPset);
  const Window was = window_;
  window_ = Window::kNone;
  shift_corner_ = -1;  // a new shift window is placed by the cursor again
  // The pixels put back are from before the shifts made while the window was open and can hold
  // pieces of the curve's old course. The stored curve is erased and the edited one drawn over it
  // again.
  if (was == Window::kShift) {
    DrawStored(line_, comp_ == 'Q' ? 1 : 2, 0, bottom_);
    DrawEdited(colour_ + 8, -1.0f);
    DrawTagMarks();
  }
  DrawCursor();
}

void CurveEditor::WriteWindowRow(int offset, const std::string& text) {
  scr_.Locate(window_row_ + offset, window_col_);
  k_.ui.SetColour(7, 99);
  scr_.Print(text);
}

void CurveEditor::WriteStepRow() {
  WriteWindowRow(0, Pad("   Step" + ui::NumPrint(step_), 13));
}

void CurveEditor::UpdateValueWindow() {
  // The store still has the original value, because ChangeValue alters only the working copy. From
  // 12.5, two steps up of 1 show NEW 14.5 and COR 2.
  const float org = S().Point[static_cast<size_t>(cur_)].*values_;
  const float now = WVal(cur_);
  WriteWindowRow(2, "ORG:" + ui::FormatPattern(kValuePattern, org));
  WriteWindowRow(3, "NEW:" + ui::FormatPattern(kValuePattern, now));
  WriteWindowRow(5, "COR:" + ui::FormatPattern(kValuePattern, now - org));
}

void CurveEditor::UpdateShiftWindow() {
  WriteWindowRow(2, "COR:" + ui::FormatPattern(kValuePattern, shift_));
}

void CurveEditor::MoveShiftWindow() {
  if (window_ != Window::kShift) return;
  const int next = (shift_corner_ + 1) % 4;
  RemoveCursor();
  // The window is taken off by hand because CloseWindow would forget the corner and redraw the
  // curve.
  scr_.Put(window_x_, window_y_, under_window_, platform::PutMode::kPset);
  window_ = Window::kNone;
  shift_corner_ = next;
  OpenWindow(Window::kShift);
}

// ---------------------------------------------------------------- the keys

bool CurveEditor::HandleKey(const platform::Key& key) {
  using namespace platform;
  const bool step_key = key.character() >= '1' && key.character() <= '7';
  const bool help = key.upper() == 'H';
  const bool known_extended =
      key.is_scan(kScanRight) || key.is_scan(kScanLeft) || key.is_scan(kScanCtrlRight) ||
      key.is_scan(kScanCtrlLeft) || key.is_scan(kScanUp) || key.is_scan(kScanDown) ||
      key.is_scan(kScanDel) || key.is_scan(kScanPgUp) || key.is_scan(kScanPgDn) ||
      key.is_scan(kScanCtrlPgUp) || key.is_scan(kScanCtrlPgDn) || key.is_scan(kScanHome);
  const bool ignored = key.extended() && !known_extended;
  // Keys collected here leave an open window standing. Up and Down join them for the value window,
  // and PgUp, PgDn and the space bar for the shift window; any other key closes the window before
  // its action draws.
  bool keeps = step_key || help || key.is(kCtrlEnter) || ignored;
  if (window_ == Window::kValue) keeps = keeps || key.is_scan(kScanUp) || key.is_scan(kScanDown);
  if (window_ == Window::kShift)
    keeps = keeps || key.is_scan(kScanPgUp) || key.is_scan(kScanPgDn) || key.is(' ');
  if (!keeps) CloseWindow();

  // Returning false ends the key loop in EditLine; the window is already closed by then.
  if (key.is(kEsc)) return false;
  if (key.is_scan(kScanRight)) {
    // d_ is -1 on a line recorded with falling stations, so Right leads to higher stations
    // whichever way the points are ordered.
    Move(d_);
  } else if (key.is_scan(kScanLeft)) {
    Move(-d_);
  } else if (key.is_scan(kScanCtrlRight)) {
    Move(10 * d_);
  } else if (key.is_scan(kScanCtrlLeft)) {
    Move(-10 * d_);
  } else if (key.is_scan(kScanUp)) {
    ChangeValue(1);
  } else if (key.is_scan(kScanDown)) {
    ChangeValue(-1);
  } else if (key.is_scan(kScanDel)) {
    DeletePoint();
  } else if (key.is(kEnter)) {
    TagPoint();
  } else if (key.is(kCtrlEnter)) {
    UntagAll();
  } else if (key.is_scan(kScanPgUp)) {
    ShiftCurve(1);
  } else if (key.is_scan(kScanPgDn)) {
    ShiftCurve(-1);
  } else if (key.is_scan(kScanCtrlPgDn)) {
    MoveToSlot(1);
  } else if (key.is_scan(kScanCtrlPgUp)) {
    MoveToSlot(-1);
  } else if (key.is_scan(kScanHome)) {
    NewSegmentOrSplit();
  } else if (step_key) {
    SetStep(key.character() - '0');
  } else if (help) {
    ShowHelp();
  } else if (key.is(' ')) {
    MoveShiftWindow();
  } else if (ignored) {
    k_.pc.Tone(100, 0.5);
  }
  return true;
}

// Moves n points along the line, backwards for a negative n. If the target falls outside the line
// or the display, the cursor stays where it is.
void CurveEditor::Move(int n) {
  if (n == 0 || cur_ == 0) return;
  const int dir = n > 0 ? 1 : -1;
  auto step_from = [&](int from) {
    int j = from + n;
    while (InLine(j) && WFlag(j) == store::kCommentMarkerFlag) j += dir;
    return j;
  };
  int j = step_from(cur_);
  for (;;) {
    if (!InLine(j) || !InRange(WStation(j))) {
      k_.pc.Tone(100, 0.5);
      // DeletePoint and TagPoint have already removed the cursor when they call this, so it has to
      // come back even without a move.
      DrawCursor();
      return;
    }
    if (WVal(j) > store::kSkippedAbove) {
      // A skipped value is passed by another full jump: from point 5 with n = 10, a skipped point
      // 15 leads on to 25.
      j = step_from(j);
      continue;
    }
    break;
  }
  // The correction shown in the shift window counts from the last cursor move.
  shift_ = 0;
  PlaceCursor(j);
}

void CurveEditor::ChangeValue(int sign) {
  if (window_ != Window::kValue) OpenWindow(Window::kValue);
  const float old_value = WVal(cur_);
  const float bottom = static_cast<float>(bottom_);
  const float old_y = bottom - (old_value - from_) * scale_;
  float& v = WValRef(cur_);
  v = sign > 0 ? v + step_ : v - step_;
  const float new_y = bottom - (v - from_) * scale_;
  RemoveCursor();
  // The value has changed even if its curve pieces are too far off to draw; only the drawing is
  // left out, and a tone sounds.
  if (!(std::fabs(old_y) < kFarRow) || !(std::fabs(new_y) < kFarRow)) {
    k_.pc.Tone(100, 1);
  } else {
    DrawNeighbourSegments(old_value, 0);
    DrawNeighbourSegments(v, colour_ + 8);
  }
  UpdateValueWindow();
  DrawCursor();
}

void CurveEditor::DeletePoint() {
  RemoveCursor();
  const float old_value = WVal(cur_);
  if (std::fabs(static_cast<float>(bottom_) - (old_value - from_) * scale_) < kFarRow)
    DrawNeighbourSegments(old_value, 0);
  // Set only after the old pieces are erased, because erasing needs the value they were drawn
  // with.
  WValRef(cur_) = store::kSkipped;
  // Goes on in point order, not by d_ as the arrow keys do.
  Move(1);
}

void CurveEditor::TagPoint() {
  const float station = WStation(cur_);
  const float value = WVal(cur_);
  RemoveCursor();
  // A station carries one tag, so tagging it again only moves its mark to the present value.
  auto same = std::find_if(tags_.begin(), tags_.end(),
                           [&](const Tag& t) { return t.station == station; });
  if (same != tags_.end()) {
    EraseTagMark(*same);
    same->value = value;
    DrawTagMark(*same);
  } else if (static_cast<int>(tags_.size()) >= kMaxTags) {
    k_.pc.Tone(100, 1);
    RowMessage("Maximum number of tags is 200, any key to continue...", 1, 12);
    WaitKey();
    RestoreRow1();
    DrawCursor();
    return;
  } else {
    tags_.push_back({station, value});
    // The points of the first two tags are kept in ascending order, as ShiftCurve walks from the
    // first to the second.
    if (tag_point_count_ < 2) {
      tag_points_[tag_point_count_++] = cur_;
      if (tag_point_count_ == 2 && tag_points_[0] > tag_points_[1])
        std::swap(tag_points_[0], tag_points_[1]);
    }
    DrawTagMark(tags_.back());
  }
  Move(1);
}

void CurveEditor::UntagAll() {
  RemoveCursor();
  EraseTagMarks();
  tags_.clear();
  // Has to be reset along with the list, or the next two tags would not record their points and a
  // shift would work on the old section.
  tag_point_count_ = 0;
  DrawEdited(colour_ + 8, -1.0f);
  DrawCursor();
}

void CurveEditor::ShiftCurve(int sign) {
  if (window_ != Window::kShift) OpenWindow(Window::kShift);
  const float step = sign > 0 ? step_ : -step_;
  shift_ += step;
  RemoveCursor();
  // Erased while the working copy still has the values it was drawn with; once they have changed,
  // the old course could not be found.
  DrawEdited(0, -1.0f);
  EraseTagMarks();
  int from = first_, to = last_;
  // With exactly two tags only the points from one to the other move, both included; with any
  // other number the whole line does.
  if (tags_.size() == 2) {
    from = tag_points_[0];
    to = tag_points_[1];
  }
  for (int i = from; i <= to; ++i)
    if (WVal(i) < store::kSkippedAbove) WValRef(i) += step;
  for (Tag& t : tags_) t.value += step;

  // The panel's other curves come back where the erasing crossed them.
  const store::SurveyStore& s = S();
  const int panel = PanelOfSlot(slot_);
  const char sel = s.PlotComponentSel;
  drawing::ForEachPanelLine(s, [&](const drawing::PanelLine& pl) {
    if (pl.panel != panel || !pl.shown || pl.line == line_) return;
    if (s.PanelMember[static_cast<size_t>(panel)][static_cast<size_t>(pl.line)] != 1) return;
    const store::ProfileLine& l = s.Line[static_cast<size_t>(pl.line)];
    if (l.LineComponent != 'I' && sel != 'I') DrawStored(pl.line, 1, l.LineColour[1], bottom_);
    if (l.LineComponent != 'Q' && sel != 'Q') DrawStored(pl.line, 2, l.LineColour[2], bottom_);
  });
  const store::ProfileLine& me = s.Line[static_cast<size_t>(line_)];
  // The line's own second component shares the panel and may have been crossed as well.
  if (me.LineComponent == 'B' && sel == 'B') {
    const int other = comp_ == 'Q' ? 2 : 1;
    DrawStored(line_, other, me.LineColour[other], bottom_);
  }
  DrawEdited(colour_ + 8, -1.0f);
  DrawTagMarks();
  DrawCursor();
  // The left, bottom and right edges of the panel's frame are redrawn for the same reason.
  const int top = bottom_ - st_.PanelHeight + 2;
  scr_.Line(kPlotLeftX, top, kPlotLeftX, bottom_, 7);
  scr_.Line(kPlotLeftX, bottom_, kPlotRightX, bottom_, 7);
  scr_.Line(kPlotRightX, bottom_, kPlotRightX, top, 7);
  UpdateShiftWindow();
}

void CurveEditor::MoveToSlot(int direction) {
  const int target = slot_ + direction;
  if (target < 1 || target > slots_) {
    k_.pc.Tone(200, 1);
    return;
  }
  RemoveCursor();
  // Comes before bottom_ changes, since it erases at the old slot.
  DrawEdited(0, -1.0f);
  EraseTagMarks();
  store::SurveyStore& s = S();
  const int old_panel = PanelOfSlot(slot_);
  const int component = comp_ == 'Q' ? 1 : 2;
  // The line's stored curve returns in its normal colour to a panel it belongs to.
  if (s.PanelMember[static_cast<size_t>(old_panel)][static_cast<size_t>(line_)] == 1)
    DrawStored(line_, component, s.Line[static_cast<size_t>(line_)].LineColour[component],
               bottom_);
  slot_ = target;
  bottom_ += direction * st_.PanelHeight;
  int16_t& member =
      s.PanelMember[static_cast<size_t>(PanelOfSlot(target))][static_cast<size_t>(line_)];
  // Marks the line as merely shown here. A membership that already exists is not overwritten, and
  // ApplyPanelRule clears the mark on leaving.
  if (member == 0) member = -4;
  DrawEdited(colour_ + 8, -1.0f);
  DrawTagMarks();
  DrawCursor();
}

void CurveEditor::SetStep(int digit) {
  step_ = kSteps[static_cast<size_t>(std::clamp(digit, 1, 7) - 1)];
  // The options window has no step row to refresh.
  if (window_ == Window::kValue || window_ == Window::kShift) WriteStepRow();
}

void CurveEditor::ShowHelp() {
  // The block is saved with whatever stands in it, cursor and window included, so neither has to
  // be removed first.
  const platform::PixelBlock saved = scr_.Get(226, 15, 544, 160);
  scr_.Box(226, 15, 544, 160, 0, true);
  scr_.Box(226, 15, 544, 160, 14, false);
  k_.ui.SetColour(3, 99);
  int row = 3;
  for (const char* text : kHelpLines) {
    scr_.Locate(row++, 30);
    scr_.Print(text);
  }
  WaitKey();
  scr_.Put(226, 15, saved, platform::PutMode::kPset);
  k_.ui.SetColour(7, 99);
}

void CurveEditor::NewSegmentOrSplit() {
  // The point already starts a segment, so there is nothing to divide.
  if (WFlag(cur_) >= 2) return;
  auto blank = [&] {
    scr_.Locate(1, 26);
    scr_.Print(std::string(53, ' '));
  };
  blank();
  scr_.Locate(1, 26);
  k_.ui.SetColour(7, 99);
  scr_.Print("<Esc>quit, <CR>new segment, or type name:");
  const std::string answer = ReadAnswer(k_.ui, store::kMaxLineName);
  blank();
  if (answer == std::string(1, platform::kEsc)) return;
  store::SurveyStore& s = S();
  // For an answer of blanks alone find_last_not_of gives npos, and npos + 1 is 0, so the name is
  // empty and a new segment is meant.
  const std::string name = answer.substr(0, answer.find_last_not_of(' ') + 1);
  if (name.empty()) {
    RemoveCursor();
    s.Point[static_cast<size_t>(cur_)].PointFlag =
        static_cast<int16_t>(s.Point[static_cast<size_t>(cur_)].PointFlag + 2);
    // The flag goes into both the store and the working copy, or the next swap while drawing would
    // show the old one.
    wflag_[static_cast<size_t>(cur_ - first_)] = s.Point[static_cast<size_t>(cur_)].PointFlag;
    DrawEdited(colour_ + 8, -1.0f);
    DrawCursor();
    return;
  }
  // A split leaves both parts with at least one point, and the line table
  // room for the second part.
  if (cur_ <= first_ || s.LineCount >= store::kMaxLoadedLines) {
    k_.pc.Tone(200, 1);
    if (s.LineCount >= store::kMaxLoadedLines) {
      RowMessage("Not possible. 60 curves already exist, any key to continue...", 3, 7);
      WaitKey();
      RestoreRow1();
    }
    return;
  }
  RemoveCursor();
  EraseTagMarks();
  DrawEdited(0, -1.0f);
  tags_.clear();
  tag_point_count_ = 0;
  const int part = store::InsertLineAfter(s, line_);
  // Both references are taken after the insertion, so they refer to the table as it now stands.
  store::ProfileLine& rest = s.Line[static_cast<size_t>(part)];
  store::ProfileLine& me = s.Line[static_cast<size_t>(line_)];
  rest.LineName = name;
  rest.LinePointRange[1] = static_cast<int16_t>(cur_);
  // The end has to be copied before the next line shortens the first part: points 101 to 150 split
  // at 120 become 101 to 119 and 120 to 150.
  rest.LinePointRange[2] = me.LinePointRange[2];
  me.LinePointRange[2] = static_cast<int16_t>(cur_ - 1);
  me.LineHasMarkers = store::HasMarkers(s, line_);
  rest.LineHasMarkers = store::HasMarkers(s, part);
  // A curve shown elsewhere while edited is the edited line's only.
  for (auto& panel : s.PanelMember)
    if (panel[static_cast<size_t>(part)] == -4) panel[static_cast<size_t>(part)] = 0;
  // The new line is drawn in its panel, wherever the edited curve is shown.
  DrawLineCurves(part, SlotOfPanel(panel_) * st_.PanelHeight + 6, 0);
  // The line is shorter now, so the arrays are sized and filled anew from the store for the first
  // part.
  FillWorkingCopy();
  DrawEdited(colour_ + 8, -1.0f);
  const int first = FirstPosition();
  if (first == 0) {
    // No point is visible, but cur_ must still lie in the shortened line for the status line to
    // read its station.
    cur_ = first_;
    RestoreRow1();
    return;
  }
  d_ = DirectionAt(first);
  PlaceCursor(first);
}

// ---------------------------------------------------------------- leaving

void CurveEditor::ApplyPanelRule() {
  store::SurveyStore& s = S();
  const int16_t value = s.PanelCount == s.PanelTotal ? 1 : 2;
  for (int line : {line_, new_line_}) {
    if (line < 1 || line > s.LineCount || panel_ < 1) continue;
    for (auto& panel : s.PanelMember) panel[static_cast<size_t>(line)] = 0;
    s.PanelMember[static_cast<size_t>(panel_)][static_cast<size_t>(line)] = value;
  }
}

// Runs a whole session for one line and component. The panel rule at the end is applied even if
// Begin found nothing to edit.
void CurveEditor::EditLine(int line, char component) {
  new_line_ = 0;
  followup_line_ = 0;
  spline_applied_ = false;
  const int edited = line;
  if (Begin(line, component)) {
    while (HandleKey(WaitKey())) {
    }
    LeaveQuestions();
    // Saving a line of both components as new can go on with its inphase.
    const int followup = followup_line_;
    // Cleared before the second round, which starts with no request left over from the first.
    followup_line_ = 0;
    if (followup != 0 && Begin(followup, 'I', true)) {
      while (HandleKey(WaitKey())) {
      }
      LeaveQuestions();
    }
  }
  const int saved = new_line_;
  // The inphase round may have worked on another line, so the edited line and its home panel are
  // found again for the panel rule.
  line_ = edited;
  LocateSlot();
  new_line_ = saved;
  ApplyPanelRule();
}

}  // namespace plot
