// The monkey: random key scripts typed into KORVEL over the demo survey,
// each in a fresh folder of its own, through the headless driver in this
// process (so that the sanitizer build checks every run).  A run fails when
// it ends with another status than 0, when a survey file changed although
// the script never saved lines (F9), or when anything outside its folder
// changed; a crash, a sanitizer report or a hang fails the test program
// itself (the script of the run is in korvel-monkey-PID-current.keys in
// the build folder).  Failing scripts are minimised and written beside it.
//
// The seeds are fixed, so a run repeats exactly; the work is split into
// shards that CTest runs in parallel.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "frontend/run.h"
#include "shell/korvel.h"

namespace {

namespace fs = std::filesystem;

constexpr int kShards = 8;
constexpr int kRunsPerShard = 1000;

const fs::path kDemo = fs::path(KORVEL_SOURCE_DIR) / "demo";
const fs::path kBuild = fs::path(KORVEL_BINARY_DIR);

// What a user of the program types, with the keys that reach most screens
// weighted up.
const std::vector<std::pair<const char*, int>> kAlphabet = {
    {"<Enter>", 30}, {"<Esc>", 12},  {"<Up>", 10},    {"<Down>", 18}, {"<Left>", 6},
    {"<Right>", 6},  {"<F1>", 3},    {"<F2>", 3},     {"<F3>", 2},    {"<F4>", 2},
    {"<F5>", 3},     {"<F6>", 3},    {"<F7>", 3},     {"<F8>", 2},    {"<F9>", 2},
    {"<F10>", 2},    {"<PgDn>", 2},  {"<PgUp>", 2},   {"<Home>", 1},  {"<End>", 1},
    {"<Del>", 1},    {"<Bksp>", 2},  {"<Tab>", 1},    {"<CtrlPgUp>", 1}, {"<CtrlPgDn>", 1},
    {"SITE1", 4},    {"SITE2", 2},   {"SITE3", 2},    {"L050N", 2},   {"0,200", 3},
    {"-5,5", 1},     {"10,50", 2},   {"Y", 3},        {"N", 3},       {"A", 3},
    {"O", 2},        {"S", 2},       {"C", 2},        {"Q", 2},       {"I", 2},
    {"B", 3},        {"V", 2},       {"H", 2},        {"G", 1},       {"E", 2},
    {"D", 1},        {"P", 1},       {"1", 3},        {"2", 3},       {"5", 2},
    {" ", 2},        {",", 1},       {".", 1},        {"x", 1},
};

struct Rng {
  uint64_t state;
  uint32_t Next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33);
  }
};

// A script as a list of tokens, so that it can be shortened token by token.
std::vector<std::string> RandomScript(uint64_t seed) {
  Rng rng{seed * 2654435761u + 1};
  int total = 0;
  for (const auto& [token, weight] : kAlphabet) total += weight;
  // Most scripts start by loading a survey, so that the plot screen and the
  // outputs have lines to work on.
  std::vector<std::string> script;
  if (rng.Next() % 4 != 0) script = {"<Enter>", "SITE1", "<Enter>", "<Enter>", "<Enter>", "<Enter>", "<Esc>", "<Esc>"};
  const int length = 10 + static_cast<int>(rng.Next() % 140);
  for (int i = 0; i < length; ++i) {
    int pick = static_cast<int>(rng.Next() % static_cast<uint32_t>(total));
    for (const auto& [token, weight] : kAlphabet) {
      if ((pick -= weight) < 0) {
        script.emplace_back(token);
        break;
      }
    }
  }
  return script;
}

std::string Join(const std::vector<std::string>& tokens) {
  std::string s;
  for (const std::string& t : tokens) s += t;
  return s;
}

std::map<std::string, std::string> Snapshot(const fs::path& dir, const std::string& extension) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.is_regular_file() && e.path().extension() == extension)
      files[e.path().filename().string()] = testcommon::ReadBytes(e.path());
  }
  return files;
}

void SetEnv(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

// One run of the script in a fresh folder; "" when all is well, else what
// went wrong.
std::string RunOnce(const std::vector<std::string>& tokens, const fs::path& work) {
  fs::remove_all(work);
  fs::create_directories(work / "config");
  for (const char* name : {"SITE1.R17", "SITE2.R17", "SITE3.R17", "LOGGER.R17"})
    fs::copy_file(kDemo / name, work / name);
  const auto surveys_before = Snapshot(work, ".R17");
  const std::string script = Join(tokens);
  // One script file a shard: the shards run side by side.
  const fs::path keys = kBuild / (work.filename().string() + "-current.keys");
  { std::ofstream(keys, std::ios::binary) << script; }

  // Every device and setting the program could reach lies in the folder.
  SetEnv("XDG_CONFIG_HOME", (work / "config").string());
  SetEnv("HOME", work.string());
  SetEnv("KORVEL_LPT1", "file:" + (work / "LPT1.PRN").string());
  SetEnv("KORVEL_LPT2", "file:" + (work / "LPT2.PRN").string());
  for (const char* com : {"KORVEL_COM1", "KORVEL_COM2", "KORVEL_COM3", "KORVEL_COM4"})
    SetEnv(com, (work / "no-such-port").string());

  const fs::path before = fs::current_path();
  std::vector<std::string> args = {"korvel", "--frontend", "headless", "--keys", keys.string(),
                                   "--screen-dump", (work / "screen.txt").string(), work.string()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  const frontend::ProgramInfo info{"korvel", "pikolan",
                                   [](platform::VirtualPC& pc) { return shell::RunKorvel(pc); }};
  const int status = frontend::RunProgram(static_cast<int>(argv.size()), argv.data(), info);
  fs::current_path(before);
  // Kept only when the run never came back (a crash or a hang).
  fs::remove(keys);

  if (status != 0) return "exit status " + std::to_string(status);
  // The run ended as a scripted run does: with its dumps written.
  if (!fs::exists(work / "screen.txt") || fs::file_size(work / "screen.txt") == 0) return "no screen dump";
  const bool saved = script.find("<F9>") != std::string::npos;
  const auto surveys_after = Snapshot(work, ".R17");
  for (const auto& [name, bytes] : surveys_before) {
    auto it = surveys_after.find(name);
    if (it == surveys_after.end()) return name + " disappeared";
    if (it->second != bytes && !saved) return name + " changed without a save";
  }
  return "";
}

// Leaves out runs of tokens while the run still fails the same way.
std::vector<std::string> Minimise(std::vector<std::string> tokens, const std::string& failure,
                                  const fs::path& work) {
  for (size_t chunk = tokens.size() / 2; chunk >= 1; chunk /= 2) {
    for (size_t at = 0; at + chunk <= tokens.size();) {
      std::vector<std::string> shorter(tokens);
      shorter.erase(shorter.begin() + static_cast<long>(at), shorter.begin() + static_cast<long>(at + chunk));
      if (RunOnce(shorter, work) == failure) {
        tokens = std::move(shorter);
      } else {
        at += chunk;
      }
    }
  }
  return tokens;
}

class Monkey : public ::testing::TestWithParam<int> {};

TEST_P(Monkey, RandomScriptsOverTheDemoSurvey) {
  const auto demo_before = Snapshot(kDemo, ".R17");
  const fs::path work = fs::temp_directory_path() / ("korvel-monkey-" + std::to_string(::getpid()));
  int failures = 0;
  for (int i = 0; i < kRunsPerShard && failures < 3; ++i) {
    const uint64_t seed = static_cast<uint64_t>(GetParam()) * kRunsPerShard + static_cast<uint64_t>(i);
    const std::vector<std::string> tokens = RandomScript(seed);
    const std::string failure = RunOnce(tokens, work);
    if (failure.empty()) continue;
    ++failures;
    const std::string minimal = Join(Minimise(tokens, failure, work));
    const fs::path kept = kBuild / ("monkey-failure-" + std::to_string(seed) + ".keys");
    { std::ofstream(kept, std::ios::binary) << minimal; }
    ADD_FAILURE() << "seed " << seed << ": " << failure << "\n  script: " << Join(tokens)
                  << "\n  minimised (" << kept.string() << "): " << minimal;
  }
  fs::remove_all(work);
  EXPECT_EQ(Snapshot(kDemo, ".R17"), demo_before) << "the demo survey itself changed";
}

INSTANTIATE_TEST_SUITE_P(Shards, Monkey, ::testing::Range(0, kShards));

TEST(MonkeyRegressions, RegressionScriptsStillPass) {
  const fs::path work = fs::temp_directory_path() / ("korvel-monkey-reg-" + std::to_string(::getpid()));
  for (const auto& e : fs::directory_iterator(fs::path(KORVEL_SOURCE_DIR) / "tests/monkey/regressions")) {
    if (e.path().extension() != ".keys") continue;
    const std::string script = testcommon::ReadBytes(e.path());
    EXPECT_EQ(RunOnce({script}, work), "") << e.path();
  }
  fs::remove_all(work);
}

}  // namespace
