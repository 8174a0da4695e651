#pragma once
// The curve editor behind F3 (edit mode) and F4 (geometry mode): the line
// choice, the working copy of the edited line, the cursor walking along the
// curve with its sprites, the info windows, the keys of the edit mode and
// the questions of leaving it (the spline, Replace and Save as).  The
// geometry mode's marker adjustment walks the same cursor.
//
// The working copy holds the stations, the values of the edited component
// and the point flags of the edited line; the store changes only when the
// user replaces the line or saves it as a new one (a new segment and a split
// change the store at once).
#include <cstdint>
#include <string>
#include <vector>

#include "korvel/korvel_state.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "plot/plot_state.h"
#include "plot/spline.h"
#include "store/survey_store.h"
#include "ui/toolkit.h"

namespace plot {

constexpr int kEditMode = 0;
constexpr int kGeometryMode = 1;

class CurveEditor {
 public:
  CurveEditor(korvel::Korvel& k, PlotState& st, int mode);

  // ---- choosing what to edit
  // Whether some line is a member of some panel.
  bool AnyLineToEdit() const;
  // "No curve to edit, any key to continue..." and a key.
  void NoCurveMessage();
  // The line choice from `candidate` on: the line taken, or 0 after Esc.
  // F2 (geometry mode only) takes the candidate at once and sets all_lines.
  int ChooseLine(int candidate, bool* all_lines = nullptr);
  // The component edited on the line ('Q' or 'I'): asked only for a line of
  // both components when both are plotted.
  char ChooseComponent(int line);

  // ---- editing
  // The set-up and the first cursor position; false (after the message)
  // when no point of the line lies in the plot range.
  bool Begin(int line, char component, bool inphase_followup = false);
  // One key of the edit mode; false for Esc.
  bool HandleKey(const platform::Key& key);
  // The whole edit mode on the chosen line: Begin, the keys, then the
  // questions of leaving (and the inphase follow-up), then the panel rule.
  void EditLine(int line, char component);

  // The keys' actions.
  void Move(int n);
  void ChangeValue(int sign);
  void DeletePoint();
  void TagPoint();
  void UntagAll();
  void ShiftCurve(int sign);
  void MoveToSlot(int direction);
  void NewSegmentOrSplit();
  void SetStep(int digit);
  void ShowHelp();
  void MoveShiftWindow();

  // ---- geometry mode
  // The marker adjustment of the line (the set-up, the walk with its
  // questions, the finishing step).  False when EditPlot is to end (no
  // point of the line in the plot range).
  bool AdjustMarkers(int line);

  // After leaving: the edited line (and a line saved from it) are members
  // of their panel only.
  void ApplyPanelRule();

  // ---- what tests and benchmarks look at
  int line() const { return line_; }
  int cursor() const { return cur_; }
  float cursor_value() const { return WVal(cur_); }
  int direction() const { return d_; }
  int slot() const { return slot_; }
  float step() const { return step_; }
  const std::vector<Tag>& tags() const { return tags_; }
  float WVal(int point) const { return wval_[static_cast<size_t>(point - first_)]; }
  float WStation(int point) const { return wst_[static_cast<size_t>(point - first_)]; }
  int16_t WFlag(int point) const { return wflag_[static_cast<size_t>(point - first_)]; }
  int new_line() const { return new_line_; }

 private:
  enum class Window { kNone, kOptions, kValue, kShift };

  store::SurveyStore& S() { return *k_.store; }
  const store::SurveyStore& S() const { return *k_.store; }
  float& WValRef(int point) { return wval_[static_cast<size_t>(point - first_)]; }
  bool InLine(int point) const { return point >= first_ && point <= last_; }
  bool InRange(float station) const;
  bool IsMember(int line) const;

  // Working copy and geometry.
  void FillWorkingCopy();
  void LocateSlot();
  int PanelOfSlot(int slot) const;
  int SlotOfPanel(int panel) const;
  void MakeSprites();
  int FirstPosition();
  int DirectionAt(int point) const;

  // Drawing.
  int PixelX(float station) const;
  int PixelY(float value) const;
  void DrawEdited(int colour, float style, float from = 0, float to = 0);
  void DrawStored(int line, int component, int colour, int bottom);
  // raise 8 highlights, a negative raise erases (colour 0).
  void DrawLineCurves(int line, int bottom, int raise);
  void Stamp(const platform::PixelBlock& sprite, int x, int y);
  void DrawTagMark(const Tag& tag);
  void EraseTagMark(const Tag& tag);
  void DrawTagMarks();
  void EraseTagMarks();
  void DrawCursor();
  void RemoveCursor();
  void PlaceCursor(int point);
  void StatusLine();
  void HelpHint();
  void RestoreRow1();
  int PrevNeighbour() const;
  int NextNeighbour() const;
  void DrawNeighbourSegments(float value, int colour);

  // Info windows.
  void OpenWindow(Window kind);
  void CloseWindow();
  void WriteWindowRow(int offset, const std::string& text);
  void WriteStepRow();
  void UpdateValueWindow();
  void UpdateShiftWindow();
  void ChoiceRow(int line);

  // Leaving (the spline and saving).
  void LeaveQuestions();
  bool SaveAsNewLine(const std::string& name, float a, float b);
  void ReplaceLine();
  void RowMessage(const std::string& text, int column, int colour);
  platform::Key WaitKey();

  korvel::Korvel& k_;
  PlotState& st_;
  platform::Screen& scr_;
  int mode_;
  int height_;

  // The edited line and where it is drawn.
  int line_ = 0;
  int panel_ = 0;  // its panel (the first it is a member of)
  int slot_ = 0;   // the slot the edited curve is shown in now
  int slots_ = 0;
  int bottom_ = 0;
  char comp_ = 'Q';
  float store::SurveyPoint::*values_ = &store::SurveyPoint::Cond;
  float from_ = 0;
  float scale_ = 0;
  int colour_ = 0;  // c, the curve colour

  // Working copy, indexed from the line's first point.
  int first_ = 0, last_ = 0;
  std::vector<float> wst_, wval_;
  std::vector<int16_t> wflag_;

  // Cursor.
  int cur_ = 0;
  float cursor_x_ = 0, cursor_y_ = 0;  // where it was last drawn (reals)
  bool cursor_drawn_ = false;
  platform::PixelBlock under_cursor_;
  int under_x_ = 0, under_y_ = 0;
  platform::PixelBlock cursor_sprite_, tag_sprite_;
  int d_ = 1;
  float step_ = 1.0f;
  bool quiet_walk_ = false;  // the geometry walk: no status line

  // Tags; the point indices of the first two (ascending).
  std::vector<Tag> tags_;
  int tag_points_[2] = {0, 0};
  int tag_point_count_ = 0;
  float shift_ = 0;

  // The info window.
  Window window_ = Window::kNone;
  platform::PixelBlock under_window_;
  int window_x_ = 0, window_y_ = 0, window_row_ = 0, window_col_ = 0;
  int shift_corner_ = -1;  // 0 left top, 1 left bottom, 2 right bottom, 3 right top

  // Leaving.
  bool followup_ = false;
  bool spline_applied_ = false;  // the first pass's answer, for the follow-up
  int new_line_ = 0;              // a line saved as new
  int followup_line_ = 0;         // the new line whose inphase is edited next
};

// ReadFieldAtCursor from where the cursor stands, asked again (in the same
// place) while an extended key ends it.
std::string ReadAnswer(ui::Toolkit& ui, int length);

// Whether a typed answer holds a number: its value, or false for an empty
// answer, Esc and a text that is not a number.
bool ParseNumber(const std::string& text, float& value);

}  // namespace plot
