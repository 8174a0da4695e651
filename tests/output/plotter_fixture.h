#pragma once
// Helpers for the pen plotter's tests: a store with the demo survey or lines
// made by hand and the screen plot's settings, the HPGL stream written into
// memory, the Plotter Menu run on a virtual PC with keys typed ahead, and
// hp2xx, which renders HPGL independently.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/golden.h"
#include "common/temp_dir.h"
#include "korvel/korvel_state.h"
#include "output/hpgl_plot.h"
#include "output/plotter_menu.h"
#include "output/plotter_settings.h"
#include "output_fixture.h"
#include "platform/pc.h"
#include "plot/plot_settings.h"
#include "plot/plot_state.h"

namespace plottertest {

using outputtest::Keys;
using outputtest::Type;
using platform::Key;
using shelltest::kDown;
using shelltest::kEnter;
using shelltest::kEsc;
using shelltest::kRight;

// The stream in memory; Esc after `esc_after` polls when set.
class MemoryHost : public output::HpglHost {
 public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  bool WaitForBuffer() override {
    ++waits;
    return false;
  }
  bool EscPressed() override { return esc_after >= 0 && ++polls > esc_after; }
  void NoRoomForTitle() override { ++no_room; }
  std::string text;
  int waits = 0;
  int polls = 0;
  int esc_after = -1;
  int no_room = 0;
};

// The screen plot's settings for what the store holds, as "GO TO PLOT"
// starts from them.
inline void ScreenPlotSettings(store::SurveyStore& s) {
  plot::PlotState st;
  plot::SetEntryDefaults(s, st);
}

// The demo survey (V, 1 lines of SITE1.R17) with the screen plot settings.
inline std::unique_ptr<store::SurveyStore> DemoStore() {
  auto s = std::make_unique<store::SurveyStore>();
  store::ResetStore(*s);
  store::LoaderState state;
  outputtest::LoadDemo(*s, state, "SITE1.R17");
  ScreenPlotSettings(*s);
  return s;
}

// The Plotter Menu's settings of a first visit (no PLOT11.INI).
inline output::PlotterSettings FirstVisit(const store::SurveyStore& s) {
  output::PlotterSettings ps = output::DefaultPlotterSettings(s.PanelCount);
  ps.AxisLevel = s.PlotComponentSel == 'I' ? s.PlotInphFrom : s.PlotCondFrom;
  return ps;
}

inline std::string Stream(const store::SurveyStore& s, const output::PlotterSettings& ps,
                          MemoryHost* host_out = nullptr) {
  MemoryHost host;
  output::WriteHpglPlot(s, ps, s.PlotGaps, host);
  output::WriteHpglEnd(host, true);
  if (host_out) *host_out = host;
  return host.text;
}

inline std::string GoldenPath(const std::string& name) {
  return testcommon::GoldenPath("tests/output/golden", name);
}

// hp2xx renders the file to PNG: its exit status, and what it said.
struct Hp2xxResult {
  int status = -1;
  std::string messages;
};
inline Hp2xxResult RenderWithHp2xx(const std::string& hpgl_path, const std::string& png_path) {
  const std::string err = png_path + ".stderr";
  const std::string cmd =
      "hp2xx -q -m png -f '" + png_path + "' '" + hpgl_path + "' >'" + err + "' 2>&1";
  Hp2xxResult r;
  r.status = std::system(cmd.c_str());
  r.messages = testcommon::ReadBytes(err);
  return r;
}

// Lines of the stream (CR LF ends).
inline std::vector<std::string> StreamLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      if (start < text.size()) lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
}

inline int CountLinesStarting(const std::string& text, const std::string& head) {
  int n = 0;
  for (const std::string& l : StreamLines(text)) n += l.rfind(head, 0) == 0;
  return n;
}

// Keys on the Plotter Menu: down to item n of the left column, or item n of
// the right column (14-26) from item 1.
inline std::vector<Key> MenuItem(int item) {
  std::vector<Key> keys;
  if (item > 13) {
    keys.push_back(kRight);
    for (int i = 14; i < item; ++i) keys.push_back(kDown);
  } else {
    for (int i = 1; i < item; ++i) keys.push_back(kDown);
  }
  keys.push_back(kEnter);
  return keys;
}

// The Plotter Menu on a virtual PC in a fresh directory, keys typed ahead.
class PlotterMenuTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(temp_.Enter("korvel-plotter-")); }
  void TearDown() override { temp_.Leave(); }

  void Init(std::function<void(store::SurveyStore&)> fill = {}) {
    fill_ = fill;
    pc_ = std::make_unique<platform::VirtualPC>(platform::Adapter::kVga,
                                                std::make_unique<platform::VirtualClock>());
    k_ = std::make_unique<korvel::Korvel>(*pc_);
    store::ResetStore(*k_->store);
    if (fill) {
      fill(*k_->store);
    } else {
      store::LoaderState state;
      outputtest::LoadDemo(*k_->store, state, "SITE1.R17");
    }
    ScreenPlotSettings(*k_->store);
    if (adjust_) adjust_(*k_->store);
  }

  // A fresh program (as Init last made it) running the menu with the keys.
  bool Replay(const std::vector<Key>& keys) {
    Init(fill_);
    return RunMenu(keys);
  }

  // Runs the menu with the keys; true when it ended by itself (result set).
  bool RunMenu(const std::vector<Key>& keys) {
    for (const Key& key : keys) pc_->keyboard().Push(key);
    result_ = 0;
    try {
      output::PlotterMenu(*k_, result_);
    } catch (const platform::ScriptEnded&) {
      return false;
    }
    return true;
  }

  std::string Row(int row) const {
    const auto cells = pc_->screen().VisibleCells();
    std::string bytes;
    for (int c = 0; c < 80; ++c) bytes.push_back(static_cast<char>(cells[static_cast<size_t>((row - 1) * 80 + c)].ch));
    return bytes;
  }
  bool RowHas(int row, const std::string& text) const {
    return Row(row).find(text) != std::string::npos;
  }
  bool Heard(double hz, double ticks) const {
    for (const auto& e : pc_->speaker().log())
      if (e.kind == platform::SoundEvent::kTone && e.hz == hz && e.ticks == ticks) return true;
    return false;
  }

  testcommon::TempDir temp_;
  std::unique_ptr<platform::VirtualPC> pc_;
  std::unique_ptr<korvel::Korvel> k_;
  int16_t result_ = 0;
  std::function<void(store::SurveyStore&)> fill_;
  // Changes after the screen plot settings (every Init).
  std::function<void(store::SurveyStore&)> adjust_;
  outputtest::ScopedEnv lpt1_{"KORVEL_LPT1", std::nullopt};
  outputtest::ScopedEnv config_{"XDG_CONFIG_HOME", std::string("/nonexistent-korvel-config")};
};

}  // namespace plottertest
