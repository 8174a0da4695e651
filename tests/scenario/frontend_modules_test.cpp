// The window and the terminal front ends are modules a program loads only
// when one is chosen: a headless run must work without them and without
// their libraries, and a chosen front end whose module is missing or broken
// must say so and fail with status 2.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/scoped_env.h"
#include "scenario/scenario.h"

namespace {

namespace fs = std::filesystem;

const char* const kModules[] = {"korvel-frontend-sdl.so", "korvel-frontend-term.so"};

// The two programs, copied to a folder of their own without the modules.
fs::path BareInstall() {
  const fs::path bin = scenario::MakeTempDir("bare");
  for (const char* name : {"korvel", "pikolan"}) {
    fs::copy_file(scenario::ProgramPath(name), bin / name);
    fs::permissions(bin / name, fs::perms::owner_all);
  }
  return bin;
}

// A module in the configured library folder would be found by the copies.
bool InstalledModuleFound() {
  for (const char* m : kModules)
    if (fs::exists(fs::path(KORVEL_FRONTEND_MODULE_DIR) / m)) return true;
  return false;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(FrontendModules, HeadlessRunsNeedNoModule) {
  if (InstalledModuleFound()) GTEST_SKIP() << "front-end modules are installed in " << KORVEL_FRONTEND_MODULE_DIR;
  const fs::path bin = BareInstall();
  scenario::ScenarioOptions options;
  options.binary = bin / "korvel";
  scenario::ScenarioResult r = scenario::RunScenario("", options);
  EXPECT_EQ(r.exit_status, 0) << r.stderr_text;
  ASSERT_EQ(r.rows.size(), 25u) << r.stderr_text;
  EXPECT_TRUE(Contains(r.rows[2], "K O R V E L")) << r.rows[2];
  EXPECT_TRUE(Contains(r.rows[19], "End Program")) << r.rows[19];

  // Through the switch to PIKOLAN ("Copy Files from Polycorder 720") and its
  // first start screen, still without a module.
  r = scenario::RunScenario("<Right><Enter>", options);
  EXPECT_EQ(r.exit_status, 0) << r.stderr_text;
  EXPECT_EQ(r.rows.size(), 25u) << r.stderr_text;
  EXPECT_EQ(r.stderr_text, "");

  options.binary = bin / "pikolan";
  r = scenario::RunScenario("", options);
  EXPECT_EQ(r.exit_status, 0) << r.stderr_text;
  EXPECT_EQ(r.rows.size(), 25u) << r.stderr_text;
  fs::remove_all(bin);
}

TEST(FrontendModules, MissingModuleSaysWhichAndFails) {
  if (InstalledModuleFound()) GTEST_SKIP() << "front-end modules are installed in " << KORVEL_FRONTEND_MODULE_DIR;
  const fs::path bin = BareInstall();
  struct Case {
    const char* program;
    const char* frontend;
    const char* module;
    const char* what;
  };
  for (const Case& c : {Case{"korvel", "sdl", "korvel-frontend-sdl.so", "the window front end"},
                        Case{"korvel", "term", "korvel-frontend-term.so", "the terminal front end"},
                        Case{"pikolan", "sdl", "korvel-frontend-sdl.so", "the window front end"},
                        Case{"pikolan", "term", "korvel-frontend-term.so", "the terminal front end"}}) {
    SCOPED_TRACE(std::string(c.program) + " --frontend " + c.frontend);
    scenario::ScenarioOptions options;
    options.binary = bin / c.program;
    options.extra_args = {"--frontend", c.frontend};
    const scenario::ScenarioResult r = scenario::RunScenario("", options);
    EXPECT_EQ(r.exit_status, 2) << r.stderr_text;
    EXPECT_TRUE(Contains(r.stderr_text, std::string(c.program) + ": " + c.what + " (--frontend " + c.frontend +
                                            ") is not installed"))
        << r.stderr_text;
    EXPECT_TRUE(Contains(r.stderr_text, c.module)) << r.stderr_text;
    EXPECT_TRUE(Contains(r.stderr_text, bin.string())) << r.stderr_text;  // where it was looked for
    EXPECT_TRUE(r.rows.empty()) << "the program must not have run";
  }
  fs::remove_all(bin);
}

TEST(FrontendModules, BrokenModuleSaysItCannotBeLoaded) {
  const fs::path bin = BareInstall();
  scenario::WriteFile(bin, "korvel-frontend-sdl.so", "not a shared object\n");
  scenario::ScenarioOptions options;
  options.binary = bin / "korvel";
  options.extra_args = {"--frontend", "sdl"};
  const scenario::ScenarioResult r = scenario::RunScenario("", options);
  EXPECT_EQ(r.exit_status, 2) << r.stderr_text;
  EXPECT_TRUE(Contains(r.stderr_text, "korvel: cannot load the window front end (--frontend sdl) from " +
                                          (bin / "korvel-frontend-sdl.so").string()))
      << r.stderr_text;
  EXPECT_TRUE(r.rows.empty());
  fs::remove_all(bin);
}

// The modules of the build load into both programs: every symbol they take
// from the program is there.  The front ends then refuse to start (no
// terminal on standard input, no such video driver), which only the code in
// the module can say.
TEST(FrontendModules, ModulesLoadIntoBothPrograms) {
  testcommon::ScopedEnv video("SDL_VIDEODRIVER", "no-such-driver");
  testcommon::ScopedEnv audio("SDL_AUDIODRIVER", "dummy");
  for (const char* program : {"korvel", "pikolan"}) {
    SCOPED_TRACE(program);
    scenario::ScenarioOptions options;
    options.program = program;
    options.extra_args = {"--frontend", "term"};
    scenario::ScenarioResult r = scenario::RunScenario("", options);
    EXPECT_EQ(r.exit_status, 2) << r.stderr_text;
    EXPECT_TRUE(Contains(r.stderr_text, "the terminal front end needs a terminal")) << r.stderr_text;

    options.extra_args = {"--frontend", "sdl"};
    r = scenario::RunScenario("", options);
    EXPECT_EQ(r.exit_status, 2) << r.stderr_text;
    EXPECT_FALSE(Contains(r.stderr_text, "cannot load")) << r.stderr_text;
    EXPECT_FALSE(Contains(r.stderr_text, "not installed")) << r.stderr_text;
    EXPECT_TRUE(r.rows.empty());
  }
}

// What the dynamic loader maps for a program; "" when ldd cannot be run.
std::string Ldd(const fs::path& program) {
  std::string out;
  FILE* p = popen(("ldd '" + program.string() + "' 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

TEST(FrontendModules, ProgramsLoadNoWindowOrTerminalLibrary) {
  for (const char* program : {"korvel", "pikolan"}) {
    SCOPED_TRACE(program);
    const std::string libs = Ldd(scenario::ProgramPath(program));
    ASSERT_TRUE(Contains(libs, "libc.so")) << libs;  // ldd did run
    for (const char* lib : {"libSDL2", "libncurses", "libtinfo", "libX11", "libwayland", "libpulse", "libasound"})
      EXPECT_FALSE(Contains(libs, lib)) << lib << " in\n" << libs;
  }
  // ... while the modules do link them: the check above looks at the right
  // names.
  EXPECT_TRUE(Contains(Ldd(scenario::ProgramPath("korvel-frontend-sdl.so")), "libSDL2"));
  EXPECT_TRUE(Contains(Ldd(scenario::ProgramPath("korvel-frontend-term.so")), "libncursesw"));
}

}  // namespace
