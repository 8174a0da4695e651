#pragma once
// Runs KORVEL in-process on a virtual PC in a fresh working directory, with
// the keys typed ahead; the run stops where the program next waits for a key
// and none is left.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "platform/cp437.h"
#include "platform/pc.h"
#include "korvel/korvel_state.h"
#include "shell/main_menu.h"
#include "shell/startup.h"

namespace shelltest {

using platform::Key;

inline Key Ch(char c) { return Key::Char(static_cast<uint8_t>(c)); }
inline Key Ext(uint8_t scan) { return Key::Extended(scan); }
inline const Key kEnter = Key::Char(13);
inline const Key kEsc = Key::Char(27);
inline const Key kUp = Key::Extended(72);
inline const Key kDown = Key::Extended(80);
inline const Key kLeft = Key::Extended(75);
inline const Key kRight = Key::Extended(77);
inline const Key kF1 = Key::Extended(59);

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(temp_.Enter("korvel-shell-"));
    dir_ = temp_.path();
  }
  void TearDown() override { temp_.Leave(); }

  // Starts the program on the adapter; `prepare` changes the state after
  // start-up (for example to put lines into the store).
  void Start(platform::Adapter adapter = platform::Adapter::kVga,
             std::function<void(korvel::Korvel&)> prepare = {}) {
    adapter_ = adapter;
    prepare_ = std::move(prepare);
    typed_.clear();
    Boot();
  }

  // Types the keys after those typed so far and runs until the program waits
  // with none left (or ends).  The run is replayed from start-up with every
  // key typed so far, so a test can look at the screen between steps.
  void Run(std::initializer_list<Key> keys) { Run(std::vector<Key>(keys)); }
  void Run(const std::vector<Key>& keys) {
    typed_.insert(typed_.end(), keys.begin(), keys.end());
    Boot();
    if (!started_) return;
    if (prepare_) prepare_(*k_);
    for (const Key& key : typed_) pc_->keyboard().Push(key);
    try {
      shell::MainMenu(*k_);
    } catch (const platform::ScriptEnded&) {
    } catch (const platform::ProgramExit& e) {
      exited_ = true;
      exit_status_ = e.status;
    } catch (const platform::ProgramSwitch& e) {
      switched_to_ = e.program;
    }
  }

  // Row of the visible screen (1-based) as UTF-8.
  std::string Row(int row) const {
    const auto cells = pc_->screen().VisibleCells();
    std::string bytes;
    for (int c = 0; c < 80; ++c) bytes.push_back(static_cast<char>(cells[(row - 1) * 80 + c].ch));
    return platform::Cp437ToUtf8(bytes);
  }
  std::string Text(int row, int col, int len) const {
    const auto cells = pc_->screen().VisibleCells();
    std::string bytes;
    for (int c = col; c < col + len; ++c) bytes.push_back(static_cast<char>(cells[(row - 1) * 80 + c - 1].ch));
    return bytes;
  }
  int Attr(int row, int col) const {
    return pc_->screen().VisibleCells()[(row - 1) * 80 + col - 1].attr;
  }
  bool Heard(double hz, double ticks) const {
    for (const auto& e : pc_->speaker().log())
      if (e.kind == platform::SoundEvent::kTone && e.hz == hz && e.ticks == ticks) return true;
    return false;
  }

  static void WriteFile(const std::string& name, const std::string& bytes) {
    testcommon::WriteBytes(name, bytes);
  }
  static std::string ReadFile(const std::string& name) { return testcommon::ReadBytes(name); }

  void Boot() {
    pc_ = std::make_unique<platform::VirtualPC>(adapter_,
                                                std::make_unique<platform::VirtualClock>());
    k_ = std::make_unique<korvel::Korvel>(*pc_);
    k_->find_companion = [this](const std::string&) { return companion_; };
    exited_ = false;
    exit_status_ = -1;
    switched_to_.clear();
    started_ = shell::Startup(*k_);
  }

  testcommon::TempDir temp_;
  std::filesystem::path dir_;
  platform::Adapter adapter_ = platform::Adapter::kVga;
  std::function<void(korvel::Korvel&)> prepare_;
  std::vector<Key> typed_;
  std::unique_ptr<platform::VirtualPC> pc_;
  std::unique_ptr<korvel::Korvel> k_;
  std::string companion_;
  bool started_ = false;
  bool exited_ = false;
  int exit_status_ = -1;
  std::string switched_to_;
};

// Down n times from item 1 reaches item n + 1 in the first column.
inline std::vector<Key> Item(int item) {
  std::vector<Key> keys;
  if (item <= 7) {
    for (int i = 1; i < item; ++i) keys.push_back(kDown);
  } else {
    keys.push_back(kRight);  // item 8
    for (int i = 8; i < item; ++i) keys.push_back(kDown);
  }
  keys.push_back(kEnter);
  return keys;
}

}  // namespace shelltest
