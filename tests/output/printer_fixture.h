#pragma once
// Helpers for the printer plot's tests: a store with hand-made lines in one
// panel, settings for an 8-inch plot on 8-inch paper, and a reader of the
// bit-image bands in a printer stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/survey_builder.h"
#include "output/printer_plot.h"
#include "store/survey_store.h"

namespace printertest {

using testcommon::Pt;

// Stations 0-96 on 8 inches: 10 dots a station unit, column = 10 s + 1.
inline void PlotRanges(store::SurveyStore& s, char component = 'Q') {
  s.PlotStationFrom = 0;
  s.PlotStationTo = 96;
  s.PlotCondFrom = 0;
  s.PlotCondTo = 100;
  s.PlotInphFrom = 0;
  s.PlotInphTo = 10;
  s.StationTicMinor = 8;
  s.StationTicMajor = 48;
  s.CondTicMinor = 10;
  s.CondTicMajor = 50;
  s.InphTicMinor = 1;
  s.InphTicMajor = 5;
  s.PlotComponentSel = component;
  s.PlotModeSel = 'B';
  s.PlotOrientSel = 'B';
  s.GridLines = 'N';
}

inline int AddLine(store::SurveyStore& s, const std::string& name, char component,
                   const std::vector<Pt>& points, int panel = 1) {
  const int line = testcommon::AppendLine(s, name, component, 'V', '1', points,
                                          {.as_loaded = false, .numbered_comments = false});
  s.PanelMember[static_cast<size_t>(panel)][static_cast<size_t>(line)] = 1;
  if (s.PanelCount < panel) s.PanelCount = s.PanelTotal = static_cast<int16_t>(panel);
  return line;
}

// An 8-inch plot, panels of 1 inch (73 rows), no title.
inline output::PrinterPlotSettings EightInch() {
  output::PrinterPlotSettings set;
  set.plot_width = 8;
  set.panel_height = 1;
  set.gap = 0.25f;
  set.paper_width = 8;
  set.title_position = 'N';
  set.title_centring = 'N';
  set.axis_unit = "None";
  return set;
}

inline std::string Stream(const store::SurveyStore& s, const output::PrinterPlotSettings& set) {
  output::StringSink sink;
  output::PrintPlot(s, set, sink);
  return sink.bytes();
}

// The columns of each ESC "L" band of a stream, walked as a printer reads
// it (ESC "A" takes one byte, ESC "O" and ESC "2" none); a band that is not
// followed by CR LF fails the test.
inline std::vector<std::string> Bands(const std::string& stream) {
  std::vector<std::string> bands;
  size_t i = 0;
  while (i < stream.size()) {
    if (stream[i] != 27) {
      ++i;
      continue;
    }
    const char code = i + 1 < stream.size() ? stream[i + 1] : 0;
    if (code == 'A') {
      i += 3;
    } else if (code == 'L') {
      if (i + 4 > stream.size()) {
        ADD_FAILURE() << "band cut short at " << i;
        break;
      }
      const size_t k = static_cast<uint8_t>(stream[i + 2]) + 256u * static_cast<uint8_t>(stream[i + 3]);
      if (i + 4 + k + 2 > stream.size() || stream.compare(i + 4 + k, 2, "\r\n") != 0) {
        ADD_FAILURE() << "band at " << i << " is not ended by CR LF after " << k << " columns";
        break;
      }
      bands.push_back(stream.substr(i + 4, k));
      i += 4 + k + 2;
    } else {
      i += 2;
    }
  }
  return bands;
}

// True when the dot of panel row `row` (from 1) is set in column `col` of
// the bands of one panel.
inline bool DotAt(const std::vector<std::string>& bands, int col, int row) {
  const size_t band = static_cast<size_t>((row - 1) / 8);
  if (band >= bands.size() || col < 1 || static_cast<size_t>(col) > bands[band].size()) return false;
  const uint8_t byte = static_cast<uint8_t>(bands[band][static_cast<size_t>(col - 1)]);
  return (byte >> (7 - (row - 1) % 8)) & 1;
}

}  // namespace printertest
