#pragma once
// A KORVEL state on a virtual PC for the screen plot's tests: lines put into
// the store by hand, the drawing called directly, or ScreenPlot run with
// keys that are typed one at a time, each after the program has started to
// wait for it (so that a test can look at the screen, or change the state,
// at that moment).
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "common/survey_builder.h"
#include "platform/pc.h"
#include "plot/plot_render.h"
#include "plot/plot_settings.h"
#include "plot/plot_state.h"
#include "plot/screen_plot.h"
#include "korvel/korvel_state.h"
#include "shell/startup.h"
#include "store/survey_store.h"

namespace plottest {

using platform::Key;

inline Key Ch(char c) { return Key::Char(static_cast<uint8_t>(c)); }
inline Key Fn(int n) { return Key::Extended(static_cast<uint8_t>(58 + n)); }
inline const Key kEnter = Key::Char(13);
inline const Key kEsc = Key::Char(27);
inline const Key kUp = Key::Extended(72);
inline const Key kDown = Key::Extended(80);
inline const Key kRight = Key::Extended(77);
inline const Key kLeft = Key::Extended(75);

// Column where a text centred on the 80 columns starts (halves to even).
inline int Centred(const std::string& text) {
  const int n = 80 - static_cast<int>(text.size());
  int half = n / 2;
  if (n % 2 != 0 && half % 2 != 0) ++half;
  return half;
}

using testcommon::Pt;

// Appends a line with its points (comment markers get comments of their
// own, each "note") and widens the data ranges as loading does.
inline int AddLine(store::SurveyStore& s, const std::string& name, char component, char mode,
                   char orient, const std::vector<Pt>& points) {
  return testcommon::AppendLine(s, name, component, mode, orient, points,
                                {.numbered_comments = false});
}

// Keys typed one by one, each when the program waits for it; before(), when
// given, runs just before its key is typed.  With no key left the run ends.
class StepFrontend : public platform::Frontend {
 public:
  struct Step {
    std::function<void()> before;
    Key key;
  };
  void Pump(platform::VirtualPC& pc, bool block) override {
    if (!block) return;
    if (steps.empty()) {
      if (at_end) at_end();
      throw platform::ScriptEnded{};
    }
    Step step = steps.front();
    steps.pop_front();
    if (step.before) step.before();
    pc.keyboard().Push(step.key);
  }
  std::deque<Step> steps;
  std::function<void()> at_end;
};

class PlotTest : public ::testing::Test {
 protected:
  // A program state in the screen mode (12, 9 or 2), as start-up leaves it,
  // with the store empty and the default colours.
  void Init(int mode = 12, platform::Adapter adapter = platform::Adapter::kVga) {
    pc_ =
        std::make_unique<platform::VirtualPC>(adapter, std::make_unique<platform::VirtualClock>());
    k_ = std::make_unique<korvel::Korvel>(*pc_);
    k_->display.screen_mode = mode;
    k_->display.colour_display = 1;
    shell::SetGraphicsSettings(*k_, mode);
    for (int i = 0; i < 8; ++i)
      k_->ProfileColour[static_cast<size_t>(i + 1)] =
          korvel::kIniDefaultColours[static_cast<size_t>(i)];
    store::ResetStore(*k_->store);
    pc_->set_frontend(&frontend_);
  }
  store::SurveyStore& S() { return *k_->store; }
  platform::Screen& Scr() { return pc_->screen(); }

  // The plot settings "GO TO PLOT" would use, for drawing directly.
  void Settings(float station_from, float station_to, float cond_from, float cond_to,
                float inph_from, float inph_to) {
    S().PlotStationFrom = station_from;
    S().PlotStationTo = station_to;
    S().PlotCondFrom = cond_from;
    S().PlotCondTo = cond_to;
    S().PlotInphFrom = inph_from;
    S().PlotInphTo = inph_to;
  }
  void Tics(float station_minor, float station_major, float cond_minor, float cond_major,
            float inph_minor, float inph_major) {
    S().StationTicMinor = station_minor;
    S().StationTicMajor = station_major;
    S().CondTicMinor = cond_minor;
    S().CondTicMajor = cond_major;
    S().InphTicMinor = inph_minor;
    S().InphTicMajor = inph_major;
  }
  // Panels, graphics screen and the drawing of all panels.
  void Draw(char components = 'B') {
    S().PlotComponentSel = components;
    plot::SetAxisComponents(components, st_);
    ASSERT_TRUE(Scr().SetMode(k_->display.screen_mode));
    plot::DrawPanels(*k_, st_);
  }

  int Px(int x, int y) const { return pc_->screen().Point(x, y); }
  bool Lit(int x, int y) const { return Px(x, y) > 0; }
  // Lit pixels of row y from x1 to x2 as "#" and ".".
  std::string RowPattern(int y, int x1, int x2) const {
    std::string out;
    for (int x = x1; x <= x2; ++x) out.push_back(Lit(x, y) ? '#' : '.');
    return out;
  }
  int LitInColumn(int x, int y1, int y2) const {
    int n = 0;
    for (int y = y1; y <= y2; ++y) n += Lit(x, y);
    return n;
  }
  // Characters written on the graphics screen (row and column from 1).
  std::string GText(int row, int col, int len) const {
    const auto& cells = pc_->screen().graphics_text();
    std::string out;
    for (int c = col; c < col + len; ++c)
      out.push_back(static_cast<char>(cells[static_cast<size_t>((row - 1) * 80 + c - 1)].ch));
    return out;
  }

  // ---- running ScreenPlot
  void Type(std::initializer_list<Key> keys) {
    for (const Key& key : keys) frontend_.steps.push_back({nullptr, key});
  }
  void Type(const std::string& text) {
    for (char c : text) frontend_.steps.push_back({nullptr, Ch(c)});
  }
  // Runs f when the program waits for the next key typed after this call.
  void Then(std::function<void()> f, Key key) { frontend_.steps.push_back({std::move(f), key}); }
  // Runs ScreenPlot until it returns (its result) or waits with no key left
  // (-1).
  int RunPlot() {
    try {
      return plot::ScreenPlot(*k_);
    } catch (const platform::ScriptEnded&) {
      return -1;
    }
  }
  // Visible text grid (text page or graphics text).
  std::string Row(int row) const {
    const auto cells = pc_->screen().VisibleCells();
    std::string out;
    for (int c = 0; c < 80; ++c)
      out.push_back(static_cast<char>(cells[static_cast<size_t>((row - 1) * 80 + c)].ch));
    return out;
  }
  // Checks that the visible text at (row, col) reads `text`.
  void At(int row, int col, const std::string& text) const {
    EXPECT_EQ(Text(row, col, static_cast<int>(text.size())), text)
        << "row " << row << ", column " << col;
  }
  std::string Text(int row, int col, int len) const {
    return Row(row).substr(static_cast<size_t>(col - 1), static_cast<size_t>(len));
  }
  int Attr(int row, int col) const {
    return pc_->screen().VisibleCells()[static_cast<size_t>((row - 1) * 80 + col - 1)].attr;
  }
  bool Heard(double hz, double ticks) const {
    for (const auto& e : pc_->speaker().log())
      if (e.kind == platform::SoundEvent::kTone && e.hz == hz && e.ticks == ticks) return true;
    return false;
  }

  StepFrontend frontend_;
  std::unique_ptr<platform::VirtualPC> pc_;
  std::unique_ptr<korvel::Korvel> k_;
  plot::PlotState st_;
};

}  // namespace plottest
