#pragma once
// Helpers for the listing and contour tests: lines made by hand or loaded
// from the demo survey, keys from text, golden files, and KORVEL run
// in-process (shell/shell_fixture.h) with no printer settings from outside.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/golden.h"
#include "common/scoped_env.h"
#include "common/survey_builder.h"
#include "common/temp_dir.h"
#include "platform/files.h"
#include "shell/shell_fixture.h"
#include "store/data_file.h"
#include "store/survey_store.h"

namespace outputtest {

using platform::Key;
using shelltest::Ch;
using shelltest::kDown;
using shelltest::kEnter;
using shelltest::kEsc;

using testcommon::Pt;

// Appends a line to the store with the points as given (comment markers get
// comments of their own, "note 1", "note 2", ...).
inline int AddLine(store::SurveyStore& s, const std::string& name, char component, char mode,
                   char orient, const std::vector<Pt>& points) {
  return testcommon::AppendLine(s, name, component, mode, orient, points, {.as_loaded = false});
}

// The lines of a demo data file (demo/NAME) with the mode and orientation,
// as Enter Data Files loads them.
inline void LoadDemo(store::SurveyStore& s, store::LoaderState& state, const std::string& name,
                     char mode = 'V', char orient = '1') {
  platform::Files files;
  files.Open(3, std::string(KORVEL_SOURCE_DIR) + "/demo/" + name, platform::OpenMode::kInput);
  files.ReadLine(3);  // the header record
  store::ScanRequest request;
  request.choice.mode = mode;
  request.choice.orient = orient;
  store::ScanDataFile(s, state, files, 3, request);
  files.Close(3);
}

// The keys of a text (each character one key).
inline std::vector<Key> Type(const std::string& text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back(Ch(c));
  return keys;
}

inline std::vector<Key> Keys(std::initializer_list<std::vector<Key>> parts) {
  std::vector<Key> keys;
  for (const auto& p : parts) keys.insert(keys.end(), p.begin(), p.end());
  return keys;
}

using testcommon::ReadBytes;

// Compares bytes with tests/output/golden/NAME (common/golden.h).
inline void ExpectGolden(const std::string& name, const std::string& bytes) {
  testcommon::ExpectGoldenBytes(testcommon::GoldenPath("tests/output/golden", name), bytes);
}

using testcommon::ScopedEnv;

// Types each key only when the program waits for one (a poll sees none).
class StepFeeder : public platform::Frontend {
 public:
  explicit StepFeeder(std::vector<Key> keys) : keys_(std::move(keys)) {}
  void Pump(platform::VirtualPC& pc, bool block) override {
    if (!block) return;
    if (next_ >= keys_.size()) throw platform::ScriptEnded{};
    pc.keyboard().Push(keys_[next_++]);
  }

 private:
  std::vector<Key> keys_;
  size_t next_ = 0;
};

class OutputTest : public shelltest::ShellTest {
 protected:
  // Runs the program afresh with the keys typed one at a time.
  void RunStepped(const std::vector<Key>& keys) {
    Boot();
    if (!started_) return;
    if (prepare_) prepare_(*k_);
    StepFeeder feeder(keys);
    pc_->set_frontend(&feeder);
    try {
      shell::MainMenu(*k_);
    } catch (const platform::ScriptEnded&) {
    } catch (const platform::ProgramExit& e) {
      exited_ = true;
      exit_status_ = e.status;
    }
    pc_->set_frontend(nullptr);
  }

  // Puts lines into the store after start-up.
  void StartWith(std::function<void(store::SurveyStore&)> fill) {
    Start(platform::Adapter::kVga, [fill](korvel::Korvel& k) { fill(*k.store); });
  }
  void StartWithDemo(const std::string& file = "SITE1.R17") {
    Start(platform::Adapter::kVga, [file](korvel::Korvel& k) { LoadDemo(*k.store, k.Loader, file); });
  }
  bool RowHas(int row, const std::string& text) const {
    return Row(row).find(text) != std::string::npos;
  }
  // The text inside the screen frame from the column on (to column 78),
  // trailing blanks dropped.
  std::string Inside(int row, int col) const {
    std::string t = Text(row, col, 79 - col);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  }
  // Row as written, trailing blanks dropped.
  std::string Trimmed(int row) const {
    std::string r = Row(row);
    while (!r.empty() && r.back() == ' ') r.pop_back();
    return r;
  }

  ScopedEnv lpt1_{"KORVEL_LPT1", std::nullopt};
  ScopedEnv config_{"XDG_CONFIG_HOME", std::string("/nonexistent-korvel-config")};
};

}  // namespace outputtest
