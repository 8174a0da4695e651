// The plot screen's line keys: status, saving, parameters, the component
// arithmetic, select and merge, all in the one window over the graphics
// screen.
#include "lineops/line_operation.h"

#include "lineops/component_arithmetic.h"
#include "lineops/line_parameters.h"
#include "lineops/line_window.h"
#include "lineops/panel_selection.h"
#include "lineops/save_lines.h"

namespace lineops {
namespace {

void ShowStatus(korvel::Korvel& k) {
  LineWindow window(k);
  platform::Screen& scr = k.pc.screen();
  scr.SetForeground(kTextColour);
  scr.Locate(window.layout().rows + 4, window.CentreTextColumn());
  scr.Print(" press any key ");
  k.ui.WaitAnyKey();
  window.Close();
}

void ChangeParameters(korvel::Korvel& k) {
  LineWindow window(k);
  ShowPickPrompt(k, kParametersTitle, kPickOneHint);
  const Picked picked = PickLines(k, window, kParameters, 1);
  if (picked.key != platform::kEsc && !picked.lines.empty()) {
    EditLineParameters(k, picked.lines.front());
  }
  window.Close();
}

void SelectLines(korvel::Korvel& k, int16_t& code) {
  LineWindow window(k);
  ShowPickPrompt(k, kSelectTitle, kSelectHint);
  const Picked picked = PickLines(k, window, kSelect, 0);
  if (picked.key == 'E' && picked.lines.empty()) {
    code = kNoLineSelected;
  } else if (picked.key != platform::kEsc) {
    SelectPanels(*k.store, picked.key, picked.lines, code);
  }
  window.Close();
}

void MergeLines(korvel::Korvel& k, int16_t& code) {
  LineWindow window(k);
  ShowPickPrompt(k, kMergeTitle, kMergeHint);
  const Picked picked = PickLines(k, window, kMerge, 0);
  if (picked.key == 'E' && picked.lines.size() < 2) {
    code = kTooFewLinesSelected;
  } else if (picked.key == platform::kEsc) {
    // nothing to do
  } else if (MergeNeedsAllPanels(*k.store, picked.key)) {
    k.ui.ClearRow(1, 1);
    k.pc.screen().SetForeground(kTextColour);
    k.pc.screen().Print("Display all panels (Undo in F7, or All in F6), any key to continue");
    k.ui.WaitAnyKey();
  } else {
    MergePanels(*k.store, picked.key, picked.lines, code);
  }
  window.Close();
}

}  // namespace

void LineOperation(korvel::Korvel& k, int16_t& code) {
  switch (code) {
    case kStatus:
      ShowStatus(k);
      return;
    case kSave:
      SaveLines(k);
      return;
    case kParameters:
      ChangeParameters(k);
      return;
    case kArithmetic:
      ComponentArithmetic(k);
      return;
    case kSelect:
      SelectLines(k, code);
      break;
    case kMerge:
      MergeLines(k, code);
      break;
    default:
      return;
  }
  // The plot divides its area by the panel count: a table left without a
  // shown panel is rebuilt from the lines instead.
  if ((code == kSelect || code == kMerge) && k.store->PanelCount < 1) code = kRebuildPanels;
}

}  // namespace lineops
