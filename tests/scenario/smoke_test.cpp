#include <gtest/gtest.h>

#include <filesystem>

#include "scenario/scenario.h"

namespace {

namespace fs = std::filesystem;

TEST(Scenario, KorvelStartsAtTheMainMenu) {
  const fs::path dir = scenario::MakeTempDir();
  scenario::ScenarioOptions options;
  options.dir = dir;
  const scenario::ScenarioResult r = scenario::RunScenario("", options);
  EXPECT_EQ(r.exit_status, 0) << r.stderr_text;
  ASSERT_EQ(r.rows.size(), 25u) << r.stderr_text;
  EXPECT_NE(r.rows[2].find("K O R V E L"), std::string::npos) << r.rows[2];
  EXPECT_EQ(r.attr_rows.size(), 25u);
  fs::remove_all(dir);
}

// A scripted run goes on through the switch to the companion: here a copy
// of KORVEL stands in for it, so the companion's screen is one KORVEL run
// can be compared with.
TEST(Scenario, SwitchHandsTheRestOfTheScriptToTheCompanion) {
  const fs::path bin = scenario::MakeTempDir("bin");
  for (const char* name : {"korvel", "pikolan"}) {
    fs::copy_file(scenario::ProgramPath("korvel"), bin / name);
    fs::permissions(bin / name, fs::perms::owner_all);
  }
  scenario::ScenarioOptions options;
  options.binary = bin / "korvel";
  // <Right> selects "Copy Files from Polycorder 720"; with no data loaded
  // Enter switches at once.
  struct Case {
    const char* keys;
    const char* companion_keys;  // what the companion should have typed
  };
  for (const Case& c : {Case{"<Right><Enter>", ""}, Case{"<Right><Enter><Right>", "<Right>"}}) {
    const scenario::ScenarioResult switched = scenario::RunScenario(c.keys, options);
    const scenario::ScenarioResult direct = scenario::RunScenario(c.companion_keys, options);
    EXPECT_EQ(switched.exit_status, 0) << switched.stderr_text;
    EXPECT_EQ(switched.stderr_text, "");
    ASSERT_EQ(switched.rows.size(), 25u) << c.keys;
    EXPECT_EQ(switched.rows, direct.rows) << c.keys;
    EXPECT_EQ(switched.attr_rows, direct.attr_rows) << c.keys;
  }
  fs::remove_all(bin);
}

}  // namespace
