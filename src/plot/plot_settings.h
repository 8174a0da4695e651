#pragma once
// The plot settings the Screen Plot Menu starts from, the automatic tic
// increments and the assignment of lines to panels.
#include "plot/plot_state.h"
#include "store/survey_store.h"

namespace plot {

// The settings every call of ScreenPlot begins with: grid lines off, gaps
// Auto, markers on, the selections from the lines in the store, the axis
// ranges from the loaded data and the tics that suit them, then the panels.
// Remembers the mode and orientation selections for the "In program" box.
void SetEntryDefaults(store::SurveyStore& s, PlotState& st);

// Large and small tic increments for an axis range of width r (not 0):
// large = 10 ^ floor(ln(r) x 0.43429), small = large x 0.1.
void AutoTics(float width, float& minor, float& major);

// Axis letters from the component selection: 'Q' gives "C", "X"; 'I' gives
// "I", "X"; anything else "C", "I".
void SetAxisComponents(char component_sel, PlotState& st);

// One panel per distinct line name, in the order the names first appear,
// holding that name's lines of the selected modes and components; a name
// without such a line gets no panel.  Sets PanelMember, PanelCount and
// PanelTotal.
void BuildPanels(store::SurveyStore& s);

}  // namespace plot
