#pragma once
// What the screen plot holds for the time it runs: the settings that start
// afresh with each call of ScreenPlot, the menu's place and the values the
// last drawing computed (which the edit and geometry modes work with).
#include <cstdint>

namespace plot {

// Pixel columns of the panels' left and right edges.
constexpr int16_t kPlotLeftX = 34;
constexpr int16_t kPlotRightX = 606;

struct PlotState {
  // 1 = fiducial markers are drawn as arrows.
  int16_t PlotMarkers = 1;
  // Components whose axes are labelled: 'C' conductivity, 'I' inphase, 'X'
  // none.
  char AxisComponent1 = 'X';
  char AxisComponent2 = 'X';
  // The dipole mode and orientation selections as they were on entry, for
  // the "In program" box.
  char EntryModeSel = 'B';
  char EntryOrientSel = 'B';

  // The menu's current item (1-16) and its place.
  int MenuSel = 1;
  int MenuRow = 11;
  int MenuCol = 5;

  // Set by each drawing of the plot screen.
  int16_t PlotLeftX = kPlotLeftX;
  int16_t PlotRightX = kPlotRightX;
  int16_t PanelHeight = 0;
  float StationScale = 0;
  float CondScale = 0;
  float InphScale = 0;
};

}  // namespace plot
