#pragma once
// The edit and geometry modes run on a drawn plot: lines put into the
// store, the panels built and drawn, then EditPlot with typed keys.
#include <string>
#include <vector>

#include "plot/curve_editor.h"
#include "plot/edit_plot.h"
#include "plot_fixture.h"

namespace plottest {

inline const Key kDel = Key::Extended(83);
inline const Key kHome = Key::Extended(71);
inline const Key kPgUp = Key::Extended(73);
inline const Key kPgDn = Key::Extended(81);
inline const Key kCtrlPgUp = Key::Extended(132);
inline const Key kCtrlPgDn = Key::Extended(118);
inline const Key kCtrlRight = Key::Extended(116);
inline const Key kCtrlLeft = Key::Extended(115);
inline const Key kCtrlEnter = Key::Char(10);

class EditTest : public PlotTest {
 protected:
  // Stations 0..100 across the plot, values 0..100 up the panels.
  void Start(int mode = 12) {
    frontend_.steps.clear();
    frontend_.at_end = nullptr;
    seen_.clear();
    Init(mode);
    Settings(0, 100, 0, 100, 0, 10);
  }
  // The panels from the names, drawn on the graphics screen.
  void Plot(char components = 'B') {
    plot::BuildPanels(S());
    Draw(components);
  }
  // EditPlot until it returns (true) or waits with no key left (false).
  bool Edit(int mode = plot::kEditMode) {
    try {
      plot::EditPlot(*k_, st_, mode);
      return true;
    } catch (const platform::ScriptEnded&) {
      return false;
    }
  }
  std::vector<float> Stations(int line) const {
    std::vector<float> out;
    const store::ProfileLine& l = k_->store->Line[static_cast<size_t>(line)];
    for (int i = l.LinePointRange[1]; i <= l.LinePointRange[2]; ++i)
      out.push_back(k_->store->Point[static_cast<size_t>(i)].Station);
    return out;
  }
  std::vector<float> Conds(int line) const {
    std::vector<float> out;
    const store::ProfileLine& l = k_->store->Line[static_cast<size_t>(line)];
    for (int i = l.LinePointRange[1]; i <= l.LinePointRange[2]; ++i)
      out.push_back(k_->store->Point[static_cast<size_t>(i)].Cond);
    return out;
  }
  // Whether a row-1 text was on the screen when the program waited: row 1
  // as it stood before each typed key.
  void WatchRow1() {
    for (auto& step : frontend_.steps) {
      auto before = step.before;
      step.before = [this, before] {
        seen_.push_back(Row(1));
        if (before) before();
      };
    }
    frontend_.at_end = [this] { seen_.push_back(Row(1)); };
  }
  bool Seen(const std::string& text) const {
    for (const auto& row : seen_)
      if (row.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> seen_;
};

}  // namespace plottest
