#pragma once
// A KORVEL state on a virtual PC in the 640x480 graphics mode, with lines and
// panels put into the store by the test, for driving LineOperation in-process.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "lineops/line_operation.h"
#include "platform/pc.h"
#include "korvel/korvel_state.h"

namespace lineopstest {

using platform::Key;

inline Key Ch(char c) { return Key::Char(static_cast<uint8_t>(c)); }
inline const Key kEnter = Key::Char(13);
inline const Key kEsc = Key::Char(27);
inline const Key kUp = Key::Extended(72);
inline const Key kDown = Key::Extended(80);
inline const Key kF1 = Key::Extended(59);

// Rows of a panel table: Table[p - 1][line - 1] is PanelMember(p, line).
using Table = std::vector<std::vector<int16_t>>;

class LineOpsTest : public ::testing::Test {
 protected:
  LineOpsTest()
      : pc_(platform::Adapter::kVga, std::make_unique<platform::VirtualClock>()), k_(pc_) {
    pc_.screen().SetMode(12);
    k_.GraphicTextRows = 60;
    k_.GraphicMaxY = 464;
    k_.display.screen_mode = 12;
    k_.display.colour_display = 1;
  }

  store::SurveyStore& store() { return *k_.store; }

  // Appends a line (no points are needed by the window).
  int AddLine(const std::string& name, char component = 'B', char mode = 'V',
              char orient = '1') {
    store::SurveyStore& s = store();
    const int n = ++s.LineCount;
    store::ProfileLine& line = s.Line[static_cast<size_t>(n)];
    line.LineName = name;
    line.LineComponent = component;
    line.LineMode = mode;
    line.LineOrient = orient;
    line.LineColour = {0, 4, 3};
    line.LineStyle = {0, -1, -1};
    return n;
  }

  // Lines named L1, L2, ... with the panel table; PanelCount and PanelTotal
  // become the number of rows unless given.
  void Setup(const Table& table, int16_t panel_count = -1) {
    const size_t lines = table.empty() ? 0 : table.front().size();
    for (size_t l = 1; l <= lines; ++l) AddLine("L" + std::to_string(l));
    SetTable(table);
    store().PanelTotal = static_cast<int16_t>(table.size());
    store().PanelCount = panel_count >= 0 ? panel_count : store().PanelTotal;
  }

  void SetTable(const Table& table) {
    for (size_t p = 0; p < table.size(); ++p)
      for (size_t l = 0; l < table[p].size(); ++l) store().PanelMember[p + 1][l + 1] = table[p][l];
  }

  // The table's panels 1..rows for the store's lines.
  Table GetTable(int rows) const {
    Table t(static_cast<size_t>(rows));
    for (int p = 1; p <= rows; ++p)
      for (int l = 1; l <= k_.store->LineCount; ++l) t[p - 1].push_back(k_.store->PanelMember[p][l]);
    return t;
  }

  void Type(const std::vector<Key>& keys) {
    for (const Key& key : keys) pc_.keyboard().Push(key);
  }

  // Runs the operation with the keys typed ahead; the code it hands back.
  int16_t Run(int16_t code, const std::vector<Key>& keys) {
    Type(keys);
    lineops::LineOperation(k_, code);
    EXPECT_TRUE(pc_.keyboard().empty()) << "keys left over";
    return code;
  }

  // Runs until the operation waits for a key that is not there, leaving the
  // screen as the user would see it.
  void RunUntilWait(int16_t code, const std::vector<Key>& keys) {
    Type(keys);
    EXPECT_THROW(lineops::LineOperation(k_, code), platform::ScriptEnded);
  }

  // Text written on the graphics screen at (row, col).
  std::string TextAt(int row, int col, size_t length) const {
    std::string text;
    const auto& cells = pc_.screen().graphics_text();
    for (size_t i = 0; i < length; ++i)
      text.push_back(static_cast<char>(cells[static_cast<size_t>((row - 1) * 80 + col - 1) + i].ch));
    return text;
  }
  int ColourAt(int row, int col) const {
    return pc_.screen().graphics_text()[static_cast<size_t>((row - 1) * 80 + col - 1)].attr;
  }

  // (hz, ticks) of every tone sounded.
  std::vector<std::pair<double, double>> Tones() const {
    std::vector<std::pair<double, double>> tones;
    for (const auto& e : pc_.speaker().log())
      if (e.kind == platform::SoundEvent::kTone) tones.emplace_back(e.hz, e.ticks);
    return tones;
  }

  // Covers the screen with a pattern of every colour, so that a change
  // anywhere shows.
  void PaintBackground() {
    platform::Screen& scr = pc_.screen();
    for (int y = 0; y < scr.height(); ++y)
      for (int x = 0; x < scr.width(); ++x) scr.PSet(x, y, (x / 3 + y / 5) % 16);
  }

  platform::VirtualPC pc_;
  korvel::Korvel k_;
};

}  // namespace lineopstest
