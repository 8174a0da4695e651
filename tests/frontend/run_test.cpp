/*
 * Runs small programs through RunProgram as if from a command line and checks the exit status,
 * stderr and the files left behind. The fixture gives each test its own temporary folder for key
 * scripts, dumps and pictures, and Run builds the argument list and captures stderr. Status 2
 * stands for a bad command line or script, found before the program starts, and 1 for a run that
 * failed. Otherwise the program's own status comes through, or 0 when the script runs out at a
 * wait. The last tests cover what is handed to a companion program: its arguments, and a key
 * script in an inherited file descriptor.
 */
#include "frontend/run.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/svg_check.h"
#include "common/temp_dir.h"
#include "platform/png.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace frontend {
namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string, so a dump that was never written shows up as a failed
// comparison.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

void WriteAll(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

class RunProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "run-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer, and the
    // name is good only after the call.
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    dir_ = name;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the entry with the options; stderr is kept in err_.
  int Run(std::vector<std::string> args, std::function<int(platform::VirtualPC&)> entry) {
    args.insert(args.begin(), "test-program");
    std::vector<char*> argv;
    // argv points into the strings of args, so the program name has to be inserted before this
    // loop: a later insertion would move them and leave dangling pointers. The closing null is not
    // counted in the size passed on.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::testing::internal::CaptureStderr();
    const int status =
        RunProgram(static_cast<int>(args.size()), argv.data(), {"test-program", "no-such-companion", entry});
    err_ = ::testing::internal::GetCapturedStderr();
    return status;
  }

  std::vector<std::string> DumpArgs() const {
    return {"--screen-dump", (dir_ / "screen.txt").string(), "--attr-dump", (dir_ / "attr.txt").string(),
            "--sound-log", (dir_ / "sound.txt").string()};
  }
  // Writes a key file (each under its own name) and returns its path.
  std::string Keys(const std::string& script) {
    // The running number lets several scripts exist side by side, as in a table of cases that is
    // built before its first run.
    const fs::path path = dir_ / ("keys" + std::to_string(++key_files_) + ".txt");
    WriteAll(path, script);
    return path.string();
  }
  std::string FirstRow() const {
    const std::string dump = ReadAll(dir_ / "screen.txt");
    // When the dump has no line feed, find gives npos and the whole text is returned, which for a
    // missing file is empty.
    return dump.substr(0, dump.find('\n'));
  }

  fs::path dir_;
  std::string err_;
  int key_files_ = 0;
};

// Prints a greeting, then echoes every key typed until Esc.
int Echo(platform::VirtualPC& pc) {
  pc.screen().Print("HELLO ");
  pc.Tone(100, 1);
  for (;;) {
    const platform::Key key = pc.WaitKey();
    if (key.is(platform::kEsc)) return 5;
    if (!key.extended()) pc.screen().Print(key.text());
  }
}

TEST_F(RunProgramTest, ScriptUsedUpAtAWaitWritesTheDumpsAndSucceeds) {
  std::vector<std::string> args = {"--frontend", "headless", "--keys", Keys("ab\n<Lt>")};
  for (const std::string& a : DumpArgs()) args.push_back(a);
  // The script has no Esc, so Echo never returns its 5: the wait after "<" ends the run with 0.
  EXPECT_EQ(Run(args, Echo), 0) << err_;
  // "HELLO " takes 6 cells and the keys a, b and < take 3, which leaves 71 blanks of 80. The line
  // break in the script types nothing.
  EXPECT_EQ(FirstRow(), "HELLO ab<" + std::string(71, ' '));
  const std::string attr = ReadAll(dir_ / "attr.txt");
  // 25 rows of 80 cells, two digits a cell, and a line feed after each row.
  EXPECT_EQ(attr.size(), 25u * 161u);
  EXPECT_EQ(attr.substr(0, 4), "0707");
  EXPECT_EQ(ReadAll(dir_ / "sound.txt"), "tone 100 Hz 1 tick\n");
  EXPECT_EQ(err_, "");
}

TEST_F(RunProgramTest, HowTheProgramEndsGivesTheStatus) {
  struct Case {
    const char* what;
    std::function<int(platform::VirtualPC&)> entry;
    int status;
  };
  const std::vector<Case> cases = {
      {"returns", Echo, 5},  // Esc in the script
      {"ends", [](platform::VirtualPC& pc) -> int { pc.screen().Print("HELLO"); pc.End(3); }, 3},
      {"ends well", [](platform::VirtualPC& pc) -> int { pc.screen().Print("HELLO"); pc.End(0); }, 0},
      {"fails", [](platform::VirtualPC& pc) -> int {
         pc.screen().Print("HELLO");
         throw std::runtime_error("broken");
       }, 1},
  };
  for (const Case& c : cases) {
    // Without this, the dump of the case before could pass for one that this run failed to write.
    fs::remove(dir_ / "screen.txt");
    std::vector<std::string> args = {"--frontend", "headless", "--keys", Keys("<Esc>")};
    for (const std::string& a : DumpArgs()) args.push_back(a);
    EXPECT_EQ(Run(args, c.entry), c.status) << c.what << ": " << err_;
    // The dumps are written however the program ends.
    EXPECT_EQ(FirstRow().substr(0, 5), "HELLO") << c.what;
  }
  // err_ belongs to the last run, so the case that throws must stay at the end of the table.
  EXPECT_NE(err_.find("broken"), std::string::npos) << err_;
}

TEST_F(RunProgramTest, SwitchToAMissingCompanionFailsAfterWritingTheDumps) {
  std::vector<std::string> args = {"--frontend", "headless", "--keys", Keys("")};
  for (const std::string& a : DumpArgs()) args.push_back(a);
  // The lambda has no return after SwitchTo, so it relies on that call not coming back, even when
  // the companion cannot be started.
  const int status = Run(args, [](platform::VirtualPC& pc) -> int {
    pc.screen().Print("SWITCHING");
    pc.SwitchTo("no-such-companion");
  });
  EXPECT_EQ(status, 1);
  EXPECT_NE(err_.find("no-such-companion"), std::string::npos) << err_;
  EXPECT_EQ(FirstRow().substr(0, 9), "SWITCHING");
}

TEST_F(RunProgramTest, BadCommandLinesAndScriptsStopBeforeTheProgramStarts) {
  struct Case {
    std::vector<std::string> args;
    std::string message;  // in stderr
  };
  const fs::path missing = dir_ / "missing.txt";
  // Each case names the text that stderr must contain, so the message has to point at the
  // offending option, file or token. The two scripts at the end exist together, under different
  // numbers.
  const std::vector<Case> cases = {
      {{"--bogus"}, "--bogus"},
      {{"--keys"}, "--keys"},
      {{"--adapter", "hercules"}, "hercules"},
      {{"--frontend", "curses"}, "curses"},
      {{"no-such-folder"}, "no-such-folder"},
      {{dir_.string(), "second"}, "second"},
      {{"--mute=yes"}, "--mute"},
      {{"--keys", missing.string()}, missing.string()},
      {{"--keys", Keys("ab<Foo>")}, "<Foo>"},
      {{"--keys", Keys("a<b")}, "'<'"},
  };
  for (const Case& c : cases) {
    bool started = false;
    // The entry only sets a flag. A status of 2 alone would not show that the program was never
    // entered.
    EXPECT_EQ(Run(c.args, [&](platform::VirtualPC&) { started = true; return 0; }), 2) << c.message;
    EXPECT_FALSE(started) << c.message;
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
  }
}

TEST_F(RunProgramTest, FolderArgumentIsWhereTheProgramStarts) {
  const fs::path survey = dir_ / "survey";
  fs::create_directory(survey);
  // The working directory belongs to the whole process, so it is noted here and set back after the
  // run. Otherwise later tests could start in a folder that TearDown has removed.
  const fs::path started_in = fs::current_path();
  // The dump's relative name is taken from where the program was started.
  const std::vector<std::string> args = {"--frontend", "headless", "--keys", Keys(""), "--screen-dump",
                                         fs::relative(dir_ / "screen.txt").string(), survey.string()};
  fs::path seen;
  EXPECT_EQ(Run(args, [&](platform::VirtualPC& pc) {
              seen = fs::current_path();
              pc.screen().Print("THERE");
              return 0;
            }),
            0)
      << err_;
  fs::current_path(started_in);
  // current_path gives a path without symbolic links, while the temporary folder's name may
  // contain some, so the expected path is resolved too.
  EXPECT_EQ(seen, fs::canonical(survey));
  EXPECT_EQ(FirstRow().substr(0, 5), "THERE");
}

TEST_F(RunProgramTest, HelpShowsTheOptions) {
  ::testing::internal::CaptureStdout();
  bool started = false;
  // Help was asked for, so it goes to stdout with status 0, unlike the messages for bad options,
  // which go to stderr with 2.
  EXPECT_EQ(Run({"--help"}, [&](platform::VirtualPC&) { started = true; return 0; }), 0);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(started);
  for (const char* option : {"--frontend", "--keys", "--screen-dump", "--attr-dump", "--png", "--svg", "--adapter",
                             "--mute", "--sound-log", "[FOLDER]",
                             "in the folder that holds your survey"}) {
    EXPECT_NE(out.find(option), std::string::npos) << option;
  }
}

TEST_F(RunProgramTest, AdapterOptionSetsTheBestMode) {
  struct Case {
    const char* name;
    int best;
  };
  for (const Case& c : {Case{"vga", 12}, Case{"ega", 9}, Case{"cga", 2}, Case{"none", 0}}) {
    // No case expects -1, so it remains only if the entry was never run.
    int seen = -1;
    EXPECT_EQ(Run({"--frontend", "headless", "--adapter", c.name},
                  [&](platform::VirtualPC& pc) {
                    seen = platform::BestMode(pc.screen().adapter());
                    return 0;
                  }),
              0);
    EXPECT_EQ(seen, c.best) << c.name;
  }
}

TEST_F(RunProgramTest, PictureShowsTheScreenAtTheEnd) {
  struct Case {
    int mode;
    int width;
    int height;
  };
  for (const Case& c : {Case{0, 640, 400}, Case{12, 640, 480}, Case{9, 640, 350}}) {
    const fs::path png = dir_ / ("screen" + std::to_string(c.mode) + ".png");
    EXPECT_EQ(Run({"--frontend", "headless", "--png", png.string()},
                  [&](platform::VirtualPC& pc) {
                    pc.screen().SetMode(c.mode);
                    pc.screen().PSet(10, 10, 14);
                    // No keys are given, so the run ends at this wait and the return below is not
                    // reached. The picture must show the screen as it stands here.
                    pc.WaitKey();
                    return 0;
                  }),
              0)
        << err_;
    platform::PixelImage image;
    ASSERT_TRUE(platform::ReadPng(png.string(), image)) << c.mode;
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    // Mode 0 is text, where PSet leaves no dot: the pixel keeps colour 0. In the two graphics
    // modes it has colour 14.
    EXPECT_EQ(image.rgb(10, 10), c.mode == 0 ? platform::PaletteRgb(0) : platform::PaletteRgb(14));
  }
}

// --svg at the same moment as --png: the screen's pixels as rectangles
// (rasterised, the PNG pixel for pixel) in a graphics mode and in text
// mode; a vector picture the program left for the screen as it stands
// instead; and the pixels again once anything was drawn after it.  An
// older file of the name is replaced whole.
TEST_F(RunProgramTest, SvgPictureAtTheSameMomentAsThePng) {
  struct Case {
    const char* what;
    int mode;
    bool vector, drawn_after;
  };
  const Case cases[] = {
      {"graphics", 12, false, false},
      {"text", 0, false, false},
      {"a vector picture", 12, true, false},
      {"a vector picture drawn over", 9, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path png = dir_ / "screen.png", svg = dir_ / "screen.svg";
    { std::ofstream(svg) << "an older, longer file than the picture ............................"; }
    EXPECT_EQ(Run({"--frontend", "headless", "--png", png.string(), "--svg", svg.string()},
                  [&](platform::VirtualPC& pc) {
                    pc.screen().SetMode(c.mode);
                    pc.screen().SetColour(14, 1);
                    pc.screen().Print("SVG");
                    pc.screen().PSet(10, 30, 12);
                    // The picture is handed over as a function that returns the SVG text. Its
                    // short dummy text makes it easy to see whether this or the pixels were
                    // written.
                    if (c.vector) pc.screen().SetVectorPicture([] { return std::string("<svg>v</svg>\n"); });
                    // One dot is enough to make the vector picture out of date, so this case must
                    // fall through to the pixel comparison below.
                    if (c.drawn_after) pc.screen().PSet(11, 30, 12);
                    pc.WaitKey();
                    return 0;
                  }),
              0)
        << err_;
    const std::string text = testcommon::ReadBytes(svg);
    // The dummy text draws nothing that could be compared with the PNG, so these cases end with
    // the check of the text itself.
    if (c.vector && !c.drawn_after) {
      EXPECT_EQ(text, "<svg>v</svg>\n");
      continue;
    }
    EXPECT_TRUE(testcommon::WellFormedXml(svg));
    platform::PixelImage want, got;
    ASSERT_TRUE(platform::ReadPng(png.string(), want));
    ASSERT_TRUE(testcommon::RasteriseSvg(svg, got)) << "rsvg-convert (librsvg2-bin) is needed";
    // The sizes must match before the loop, which reads both images within the bounds of the PNG.
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    // Differences are counted and checked once, because an expectation for every pixel could print
    // hundreds of thousands of failures.
    int differ = 0;
    for (int y = 0; y < want.height; ++y)
      for (int x = 0; x < want.width; ++x) differ += got.rgb(x, y) != want.rgb(x, y);
    EXPECT_EQ(differ, 0);
  }
  // Nothing is left under a temporary name.
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().rfind(".screen.svg", 0), std::string::npos) << e.path();
}

TEST_F(RunProgramTest, SvgThatCannotBeWrittenFailsTheRun) {
  const std::string path = (dir_ / "no-such-dir" / "screen.svg").string();
  // Echo gets no keys and would end with 0, so the 1 comes from the picture alone.
  EXPECT_EQ(Run({"--frontend", "headless", "--svg", path}, Echo), 1);
  EXPECT_NE(err_.find("cannot write picture " + path), std::string::npos) << err_;
}

TEST(CompanionArgs, CarryTheSvgPictureOn) {
  const RunOptions o = ParseRunOptions({"--svg=s.svg"});
  const std::vector<std::string> args = CompanionArgs(o, FrontendKind::kHeadless, "");
  const std::vector<std::string> want = {"--svg", (fs::current_path() / "s.svg").string()};
  // The search wants the option and its value next to each other and in this order, wherever they
  // stand among the arguments.
  EXPECT_NE(std::search(args.begin(), args.end(), want.begin(), want.end()), args.end());
  EXPECT_EQ(ParseRunOptions(args).svg, o.svg);
}

TEST_F(RunProgramTest, DumpThatCannotBeWrittenFailsTheRun) {
  const std::string path = (dir_ / "no-such-dir" / "screen.txt").string();
  EXPECT_EQ(Run({"--frontend", "headless", "--screen-dump", path}, Echo), 1);
  EXPECT_NE(err_.find(path), std::string::npos) << err_;
}

TEST(CompanionArgs, CarryTheRunOn) {
  RunOptions o = ParseRunOptions({"--adapter", "ega", "--screen-dump", "s.txt", "--attr-dump=/abs/a.txt",
                                  "--png", "p.png", "--sound-log", "snd.txt", "--mute"});
  // With this set, the log is passed on as --sound-log-append, so that the companion adds to the
  // log instead of starting it afresh.
  o.sound_log_append = true;
  const std::string cwd = fs::current_path().string();
  // Relative names come out absolute, so they mean the same file wherever the companion starts;
  // /abs/a.txt is already absolute and stays as it is. The key script is replaced by the name
  // passed in.
  const std::vector<std::string> expected = {
      "--frontend", "headless", "--adapter", "ega", "--keys", "/dev/fd/7",
      "--screen-dump", cwd + "/s.txt", "--attr-dump", "/abs/a.txt", "--png", cwd + "/p.png",
      "--sound-log-append", cwd + "/snd.txt", "--mute"};
  EXPECT_EQ(CompanionArgs(o, FrontendKind::kHeadless, "/dev/fd/7"), expected);
  // What the companion reads back is the same run.
  const RunOptions back = ParseRunOptions(expected);
  EXPECT_EQ(back.frontend, FrontendKind::kHeadless);
  EXPECT_EQ(back.adapter, platform::Adapter::kEga);
  EXPECT_EQ(back.screen_dump, o.screen_dump);
  EXPECT_EQ(back.sound_log, o.sound_log);
  EXPECT_TRUE(back.sound_log_append);
  EXPECT_TRUE(back.mute);
}

TEST(CompanionArgs, DefaultFrontendIsTheWindowWithADisplayElseTheTerminal) {
  const char* old = std::getenv("DISPLAY");
  // The value is copied because the setenv below may make the pointer from getenv invalid.
  // Afterwards old only tells whether the variable was set.
  const std::string saved = old ? old : "";
  setenv("DISPLAY", ":99", 1);
  EXPECT_EQ(DefaultFrontend(ParseRunOptions({"--keys", "k.txt"})), FrontendKind::kWindow);
  unsetenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // In a Wayland session a display remains even without DISPLAY, so the terminal is expected only
  // when this variable is unset or empty.
  if (!wayland || !*wayland) {
    EXPECT_EQ(DefaultFrontend(ParseRunOptions({})), FrontendKind::kTerminal);
  }
  // If DISPLAY was not set before, the unsetenv above has already restored that state.
  if (old) setenv("DISPLAY", saved.c_str(), 1);
}

TEST(InheritedScriptFile, HoldsTheScriptAndSurvivesExec) {
  const std::string script = "<Enter>ä<Lt>" + std::string(100000, 'x');
  const std::string name = MakeInheritedScriptFile(script);
  // This must hold before the number is read: the prefix is 8 characters long, and stoi would
  // throw on a name without digits after it.
  ASSERT_EQ(name.rfind("/dev/fd/", 0), 0u) << name;
  const int fd = std::stoi(name.substr(8));
  // A descriptor with FD_CLOEXEC is closed by exec, and the companion could then no longer open
  // the name it was given.
  EXPECT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_EQ(ReadAll(name), script);
  // The descriptor was left open on purpose, so whoever asked for the file has to close it.
  close(fd);
}

}  // namespace
}  // namespace frontend
