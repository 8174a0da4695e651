// KORVEL in the terminal front end inside tmux, driven with tmux send-keys
// and read back with tmux capture-pane, against the headless driver's dumps
// of the same keys.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>


namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kKorvel = fs::path(KORVEL_BINARY_DIR) / "apps" / "korvel";

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs a shell command; its standard output, and the exit status in status.
std::string Shell(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int st = pclose(p);
  if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

bool HaveTmux() {
  int status = -1;
  Shell("tmux -V >/dev/null 2>&1", &status);
  return status == 0;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string RightTrimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::vector<std::string> RightTrimmed(std::vector<std::string> rows) {
  for (std::string& r : rows) r = RightTrimmed(r);
  return rows;
}

// A temporary working directory, removed at the end.
struct TempDir {
  TempDir() {
    std::string name = (fs::temp_directory_path() / "korvel-tmux-XXXXXX").string();
    path = mkdtemp(name.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

// What the headless driver shows after the keys: screen rows and
// attribute rows.
struct Dump {
  std::vector<std::string> rows;
  std::vector<std::string> attrs;
};

Dump Headless(const std::string& keys) {
  TempDir dir;
  std::ofstream(dir.path / "keys.txt") << keys;
  const std::string cmd = "cd " + Quote(dir.path.string()) + " && " + Quote(kKorvel.string()) +
                          " --frontend headless --mute --keys keys.txt --screen-dump screen.txt --attr-dump attr.txt";
  int status = -1;
  Shell(cmd, &status);
  EXPECT_EQ(status, 0) << cmd;
  return Dump{Lines(ReadFile(dir.path / "screen.txt")), Lines(ReadFile(dir.path / "attr.txt"))};
}

// One tmux server of our own (a private socket in a directory of its own,
// removed with it), one 80x25 window.
class Tmux {
 public:
  Tmux() : socket_((dir_.path / "tmux.socket").string()) {
    std::ofstream(dir_.path / "tmux.conf") << "set -g default-terminal tmux-256color\n"
                                              "set -g status off\n";
  }
  ~Tmux() { Run("kill-server 2>/dev/null"); }

  const fs::path& dir() const { return dir_.path; }

  void Start(const std::string& command) {
    int status = -1;
    Shell("tmux -u -S " + Quote(socket_) + " -f " + Quote((dir_.path / "tmux.conf").string()) +
              " new-session -d -s main -x 80 -y 25 -c " + Quote(dir_.path.string()) + " " + Quote(command),
          &status);
    ASSERT_EQ(status, 0) << "tmux did not start";
  }
  std::string Run(const std::string& args) { return Shell("tmux -S " + Quote(socket_) + " " + args); }
  void Keys(const std::string& keys) { Run("send-keys -t main " + keys); }
  std::vector<std::string> Screen() { return Lines(Run("capture-pane -p -t main")); }
  std::string ScreenWithEscapes() { return Run("capture-pane -p -e -t main"); }
  std::string Display(const std::string& format) { return RightTrimmed(Lines(Run("display -p -t main " + Quote(format)))[0]); }
  void Resize(int cols, int rows) {
    Run("resize-window -t main -x " + std::to_string(cols) + " -y " + std::to_string(rows));
  }

  // Waits (up to 10 s) until the screen passes the check; the last screen.
  std::vector<std::string> WaitFor(const std::function<bool(const std::vector<std::string>&)>& check) {
    std::vector<std::string> screen;
    const auto end = std::chrono::steady_clock::now() + 10s;
    do {
      screen = Screen();
      if (check(screen)) break;
      std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < end);
    return screen;
  }
  std::vector<std::string> WaitForRows(const std::vector<std::string>& rows) {
    const std::vector<std::string> want = RightTrimmed(rows);
    return WaitFor([&](const std::vector<std::string>& s) { return RightTrimmed(s) == want; });
  }

  // The program's process: the pane's process or its child.
  pid_t ProgramPid() {
    const std::string pane = Display("#{pane_pid}");
    const std::string children = ReadFile("/proc/" + pane + "/task/" + pane + "/children");
    return static_cast<pid_t>(std::stol(children.empty() ? pane : children));
  }

 private:
  TempDir dir_;
  std::string socket_;
};

// The PC's number of a terminal (ANSI) colour 0-15: the PC has blue as 1
// and red as 4, ANSI the other way round (also cyan 3 and brown 6).
int PcOfAnsi(int ansi) {
  static constexpr int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kPc[ansi & 7] | (ansi & 8);
}

// The attribute bytes of a pane captured with escapes: tmux writes the SGR
// changes between the characters.  Blank ends of rows, which tmux leaves
// out, are left out here too.
std::vector<std::string> AttributesFromEscapes(const std::string& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::vector<std::string> rows;
  int fg = 7;
  int bg = 0;
  bool blink = false;
  for (const std::string& line : Lines(text)) {
    std::string row;
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        const std::size_t m = line.find('m', i);
        std::vector<int> params;
        std::istringstream ps(line.substr(i + 2, m - i - 2));
        for (std::string p; std::getline(ps, p, ';');) params.push_back(p.empty() ? 0 : std::stoi(p));
        if (params.empty()) params.push_back(0);
        for (std::size_t k = 0; k < params.size(); ++k) {
          const int p = params[k];
          if (p == 0) fg = 7, bg = 0, blink = false;
          else if (p == 5) blink = true;
          else if (p == 25) blink = false;
          else if (p >= 30 && p <= 37) fg = p - 30;
          else if (p >= 90 && p <= 97) fg = p - 90 + 8;
          else if (p >= 40 && p <= 47) bg = p - 40;
          else if (p == 39) fg = 7;
          else if (p == 49) bg = 0;
          else if ((p == 38 || p == 48) && k + 2 < params.size() && params[k + 1] == 5) {
            (p == 38 ? fg : bg) = params[k + 2];
            k += 2;
          }
        }
        i = m + 1;
        continue;
      }
      // One character, one cell.
      const auto b = static_cast<unsigned char>(line[i]);
      i += b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
      const int attr = (blink ? 0x80 : 0) | ((PcOfAnsi(bg) & 7) << 4) | PcOfAnsi(fg);
      row += kHex[attr >> 4];
      row += kHex[attr & 15];
    }
    rows.push_back(row);
  }
  return rows;
}

// The attribute rows of the pane agree with the dump's (as far as tmux
// writes them).
bool SameAttributes(const std::vector<std::string>& pane, const std::vector<std::string>& dump) {
  if (pane.size() != dump.size()) return false;
  for (std::size_t r = 0; r < pane.size(); ++r) {
    if (pane[r].size() > dump[r].size() || pane[r] != dump[r].substr(0, pane[r].size())) return false;
  }
  return true;
}

// Waits until the pane shows the dump, characters and colours, then checks.
void ExpectPaneShows(Tmux& tmux, const Dump& dump) {
  const std::vector<std::string> want = RightTrimmed(dump.rows);
  std::vector<std::string> attrs;
  const std::vector<std::string> rows = RightTrimmed(tmux.WaitFor([&](const std::vector<std::string>& s) {
    if (RightTrimmed(s) != want) return false;
    attrs = AttributesFromEscapes(tmux.ScreenWithEscapes());
    return SameAttributes(attrs, dump.attrs);
  }));
  EXPECT_EQ(rows, want);
  ASSERT_EQ(attrs.size(), dump.attrs.size());
  for (std::size_t r = 0; r < attrs.size(); ++r) {
    EXPECT_EQ(attrs[r], dump.attrs[r].substr(0, std::min(attrs[r].size(), dump.attrs[r].size()))) << "row " << r + 1;
  }
}

class TermInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_TRUE(fs::exists(kKorvel)) << kKorvel << " is not built";
  }
  std::string KorvelCommand(const std::string& args = "") {
    return Quote(kKorvel.string()) + " --frontend term --mute" + (args.empty() ? "" : " " + args);
  }
};

// The script's keys typed first, a person's after them through the
// terminal: the pane shows what the headless driver dumps for all the keys,
// character by character and colour by colour.
TEST_F(TermInTmux, ScreenMatchesTheHeadlessDump) {
  Tmux tmux;
  std::ofstream(tmux.dir() / "keys.txt") << "<Down><Down><Down><Down>";
  tmux.Start(KorvelCommand("--keys keys.txt"));
  ExpectPaneShows(tmux, Headless("<Down><Down><Down><Down>"));

  // Select Colours, second line, a colour changed twice.
  tmux.Keys("Right Enter Down Space Space");
  ExpectPaneShows(tmux, Headless("<Down><Down><Down><Down><Right><Enter><Down>  "));

  // A lone Esc leaves the dialog; a typed answer in another.
  tmux.Keys("Escape Left Up Up Up Enter n");
  ExpectPaneShows(tmux, Headless("<Down><Down><Down><Down><Right><Enter><Down>  <Esc><Left><Up><Up><Up><Enter>n"));
}

// UTF-8 text as code points, one a cell.
std::u32string Cells(const std::string& text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const int n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    char32_t c = n == 1 ? b : b & (0xFF >> (n + 1));
    for (int k = 1; k < n && i + k < text.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(c);
    i += n;
  }
  return out;
}

// The text of cells first..80 (1-based) of a row, mosaic blocks as blanks,
// blanks trimmed at the right; as ASCII (other characters as '?').
std::string TextFrom(const std::string& row, std::size_t first) {
  const std::u32string cells = Cells(row);
  std::string out;
  for (std::size_t c = first - 1; c < cells.size() && c < 80; ++c) {
    const char32_t ch = cells[c];
    out += ch >= 0x2580 && ch <= 0x259F ? ' ' : ch < 0x80 ? static_cast<char>(ch) : '?';
  }
  return RightTrimmed(out);
}

// The line window of F6 over the plot, in the terminal: each of its rows
// the terminal shows holds what the headless dump holds there, and no
// label of the plot under the window shows beside the line names.
TEST_F(TermInTmux, LineWindowRowsMatchTheHeadlessDump) {
  const std::string keys = "<Enter>SITE1<Enter><Enter>V1<Esc><Esc><Down><Enter><Enter><F6>";
  Tmux tmux;
  fs::copy_file(fs::path(KORVEL_SOURCE_DIR) / "demo" / "SITE1.R17", tmux.dir() / "SITE1.R17");
  std::ofstream(tmux.dir() / "keys.txt") << keys;
  // The same run headless, in a folder of its own with the same file.
  TempDir dump_dir;
  fs::copy_file(fs::path(KORVEL_SOURCE_DIR) / "demo" / "SITE1.R17", dump_dir.path / "SITE1.R17");
  std::ofstream(dump_dir.path / "keys.txt") << keys;
  int status = -1;
  Shell("cd " + Quote(dump_dir.path.string()) + " && " + Quote(kKorvel.string()) +
            " --frontend headless --mute --keys keys.txt --screen-dump screen.txt",
        &status);
  ASSERT_EQ(status, 0);
  const std::vector<std::string> dump = Lines(ReadFile(dump_dir.path / "screen.txt"));
  ASSERT_EQ(dump.size(), 60u);

  tmux.Start("KORVEL_TERM_GRAPHICS=block " + KorvelCommand("--keys keys.txt"));
  const std::vector<std::string> pane = tmux.WaitFor([](const std::vector<std::string>& s) {
    return !s.empty() && s[0].rfind("Select  Up/Dn", 0) == 0;
  });
  ASSERT_FALSE(pane.empty());
  ASSERT_EQ(pane[0].rfind("Select  Up/Dn", 0), 0u) << "F6 did not open the line window";
  // The window's rows: the rows of the dump naming a line of the file.
  constexpr std::size_t kWindowColumn = 52;
  int compared = 0;
  for (const std::string& row : dump) {
    const std::string window_text = TextFrom(row, kWindowColumn);
    const std::size_t name = window_text.find("L0");
    if (name == std::string::npos && window_text.find("L1") == std::string::npos) continue;
    EXPECT_TRUE(window_text.size() >= 5 && window_text.compare(window_text.size() - 5, 5, "B/V/1") == 0)
        << "something beside the line's codes: '" << window_text << "'";
    for (const std::string& shown : pane) {
      const std::string pane_text = TextFrom(shown, kWindowColumn);
      // The same line of the window (the terminal may leave some out where
      // rows of the screen share a terminal row).
      if (pane_text.find(window_text.substr(window_text.find('L'), 5)) == std::string::npos) continue;
      EXPECT_EQ(pane_text.substr(pane_text.find_first_not_of(' ')), window_text.substr(window_text.find_first_not_of(' ')));
      ++compared;
    }
  }
  EXPECT_GT(compared, 0) << "no row of the window in the pane";
}

TEST_F(TermInTmux, SmallTerminalGetsAMessageAndTheScreenComesBack) {
  Tmux tmux;
  tmux.Start(KorvelCommand());
  ExpectPaneShows(tmux, Headless(""));

  tmux.Resize(70, 20);
  const std::vector<std::string> small = tmux.WaitFor([](const std::vector<std::string>& s) {
    for (const std::string& row : s) {
      if (row.find("needs a terminal of at least 80 x 25") != std::string::npos) return true;
    }
    return false;
  });
  std::string all;
  for (const std::string& row : small) all += row + "\n";
  EXPECT_NE(all.find("KORVEL needs a terminal of at least 80 x 25 characters."), std::string::npos) << all;
  EXPECT_NE(all.find("This one has 70 x 20"), std::string::npos) << all;

  // Keys typed meanwhile wait for the screen.
  tmux.Keys("Down");
  tmux.Resize(80, 25);
  ExpectPaneShows(tmux, Headless("<Down>"));
}

// However the program ends, the shell gets the terminal back as it was:
// the normal screen, the cursor, line editing and echo.  Ctrl+C ends it as
// End Program does; SIGTERM and SIGHUP end it the same way, with the
// signal's status; only a crash leaves the settings unwritten.
TEST_F(TermInTmux, TerminalIsRestoredOnEveryExit) {
  struct Case {
    const char* how;
    int signal;        // sent to the program (0: none)
    const char* keys;  // typed into the pane
    int status;        // what the shell sees
    bool settings;     // KORVEL.INI written
  };
  const Case cases[] = {
      {"End Program", 0, "Down Down Down Down Down Down Enter", 0, true},
      {"Ctrl+C", 0, "C-c", 0, true},
      {"SIGTERM", SIGTERM, "", 128 + SIGTERM, true},
      {"SIGHUP", SIGHUP, "", 128 + SIGHUP, true},
      {"a crash", SIGSEGV, "", 128 + SIGSEGV, false},
  };
  const Dump menu = Headless("");
  for (const Case& c : cases) {
    Tmux tmux;
    // The shell goes on after an interrupt, to show what it was left with,
    // and stays (a dead pane's cursor is tmux's own).
    tmux.Start("sh -c " + Quote("trap : INT; " + KorvelCommand() +
                                "; echo status=$? > status.txt; stty -a > stty.txt; sleep 60"));
    ASSERT_EQ(RightTrimmed(tmux.WaitForRows(menu.rows)), RightTrimmed(menu.rows)) << c.how;
    ASSERT_EQ(tmux.Display("#{alternate_on}"), "1") << c.how;
    if (c.signal) kill(tmux.ProgramPid(), c.signal);
    if (*c.keys) tmux.Keys(c.keys);
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!fs::exists(tmux.dir() / "stty.txt") && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(50ms);
    }
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(RightTrimmed(Lines(ReadFile(tmux.dir() / "status.txt")).at(0)), "status=" + std::to_string(c.status))
        << c.how;
    const std::string stty = ReadFile(tmux.dir() / "stty.txt");
    // The words of stty -a; a mode that is off shows as "-mode".
    std::vector<std::string> words;
    std::istringstream split(stty);
    for (std::string w; split >> w;) words.push_back(w);
    for (const char* mode : {"icanon", "echo", "icrnl", "isig", "ixon", "opost"}) {
      EXPECT_NE(std::find(words.begin(), words.end(), mode), words.end())
          << c.how << ": " << mode << " is off in\n" << stty;
    }
    EXPECT_EQ(tmux.Display("#{alternate_on}"), "0") << c.how;
    EXPECT_EQ(tmux.Display("#{cursor_flag}"), "1") << c.how;
    EXPECT_EQ(fs::exists(tmux.dir() / "KORVEL.INI"), c.settings) << c.how;
  }
}

// With profile lines loaded Ctrl+C asks first, as closing the window does:
// Esc goes on with the program as it was, Enter ends it through End
// Program.  SIGTERM never asks: nobody may be there to answer.
TEST_F(TermInTmux, CtrlCWithLinesLoadedAsksAndSigtermDoesNot) {
  const std::string load = "<Enter>SITE1<Enter><Enter>V1<Esc><Esc>";
  auto loaded = [](const std::vector<std::string>& s) {
    return s.size() > 8 && s[8].find("Number of profiles    : 8") != std::string::npos;
  };
  auto asking = [](const std::vector<std::string>& s) {
    for (const std::string& row : s) {
      if (row.find("Profile lines are loaded and will be lost.") != std::string::npos) return true;
    }
    return false;
  };
  for (const bool by_sigterm : {false, true}) {
    Tmux tmux;
    fs::copy_file(fs::path(KORVEL_SOURCE_DIR) / "demo" / "SITE1.R17", tmux.dir() / "SITE1.R17");
    std::ofstream(tmux.dir() / "keys.txt") << load;
    tmux.Start("sh -c " + Quote("trap : INT; " + KorvelCommand("--keys keys.txt") +
                                "; echo status=$? > status.txt; sleep 60"));
    const std::vector<std::string> menu = tmux.WaitFor(loaded);
    ASSERT_TRUE(loaded(menu)) << "the lines did not load";
    if (by_sigterm) {
      kill(tmux.ProgramPid(), SIGTERM);
    } else {
      tmux.Keys("C-c");
      ASSERT_TRUE(asking(tmux.WaitFor(asking))) << "Ctrl+C did not ask";
      tmux.Keys("Escape");
      EXPECT_EQ(RightTrimmed(tmux.WaitForRows(menu)), RightTrimmed(menu)) << "Esc did not go on";
      EXPECT_FALSE(fs::exists(tmux.dir() / "status.txt"));
      tmux.Keys("C-c");
      ASSERT_TRUE(asking(tmux.WaitFor(asking))) << "Ctrl+C did not ask again";
      tmux.Keys("Enter");
    }
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (ReadFile(tmux.dir() / "status.txt").empty() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(50ms);
    }
    const std::string how = by_sigterm ? "SIGTERM" : "Ctrl+C";
    EXPECT_EQ(RightTrimmed(Lines(ReadFile(tmux.dir() / "status.txt")).at(0)),
              "status=" + std::to_string(by_sigterm ? 128 + SIGTERM : 0))
        << how;
    EXPECT_TRUE(fs::exists(tmux.dir() / "KORVEL.INI")) << how;
    EXPECT_EQ(tmux.Display("#{alternate_on}"), "0") << how;
  }
}

}  // namespace
