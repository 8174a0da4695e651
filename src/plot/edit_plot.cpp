/*
 * Starts an editing session: without a line in some panel it shows the message, otherwise the mode
 * picks the geometry loop or one line's edit.
 */
#include "plot/edit_plot.h"

#include "plot/curve_editor.h"
#include "plot/geometry_mode.h"

namespace plot {

void EditPlot(korvel::Korvel& k, PlotState& st, int mode) {
  CurveEditor editor(k, st, mode);
  if (!editor.AnyLineToEdit()) {
    editor.NoCurveMessage();
    return;
  }
  if (mode == kGeometryMode) {
    RunGeometryMode(k, st, editor);
    return;
  }
  const int line = editor.ChooseLine(1);
  if (line == 0) return;
  editor.EditLine(line, editor.ChooseComponent(line));
}

}  // namespace plot
