// The window front end on a real X server (Xvfb): KORVEL in its window,
// keys typed through X (xdotool), the window's picture taken (ImageMagick's
// import) and compared pixel for pixel with the headless run of the same
// keys; closing the window; the native question before closing.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frontend/sdl/sdl_window.h"
#include "platform/png.h"

// Last: its macros (None, Bool, Status) would upset the headers above.
#include <X11/Xlib.h>

namespace frontend {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
  return false;
}

fs::path MakeTempDir(const std::string& label) {
  std::string name = (fs::temp_directory_path() / ("korvel-" + label + "-XXXXXX")).string();
  if (!mkdtemp(name.data())) return {};
  return name;
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Starts a program; its output goes to log.  env entries are added to the
// environment.
pid_t Start(const std::vector<std::string>& args, const fs::path& dir, const std::vector<std::string>& env,
            const fs::path& log) {
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
  env_text.insert(env_text.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args_copy = args;
  std::vector<char*> argv;
  for (std::string& a : args_copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string dir_text = dir.string();
  const std::string log_text = log.string();
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(log_text.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(126);
    if (chdir(dir_text.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

// Waits for the process to end; its exit status, or -1 when it did not end
// in time (it is then killed).
int WaitExit(pid_t pid, std::chrono::seconds limit) {
  const auto until = Clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (r < 0 || Clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The few Xlib calls the tests need, loaded at run time so that the test
// needs no X library to build against.
class XClient {
 public:
  explicit XClient(const std::string& display) {
    lib_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib_) return;
    load(open_, "XOpenDisplay");
    load(close_, "XCloseDisplay");
    load(intern_, "XInternAtom");
    load(send_, "XSendEvent");
    load(flush_, "XFlush");
    load(query_tree_, "XQueryTree");
    load(get_property_, "XGetWindowProperty");
    load(free_, "XFree");
    load(fetch_name_, "XFetchName");
    load(get_attributes_, "XGetWindowAttributes");
    load(set_error_handler_, "XSetErrorHandler");
    if (open_ && close_ && intern_ && send_ && flush_ && query_tree_ && get_property_ && free_ && fetch_name_ &&
        get_attributes_ && set_error_handler_) {
      // A window can go away between listing it and asking for its title
      // (a program that just ended): Xlib's own handler would end the test
      // program at that BadWindow.  The error is passed over; the call
      // simply finds nothing.
      set_error_handler_([](Display*, XErrorEvent*) { return 0; });
      display_ = open_(display.c_str());
    }
  }
  ~XClient() {
    if (display_) close_(display_);
    if (lib_) dlclose(lib_);
  }
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  bool ok() const { return display_ != nullptr; }

  bool SendDeleteWindow(Window w) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = intern_(display_, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(intern_(display_, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    const bool sent = send_(display_, w, False, NoEventMask, &ev) != 0;
    flush_(display_);
    return sent;
  }

  Window TopLevelTitled(const std::string& title) {
    Window root_return = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    if (!query_tree_(display_, DefaultRootWindow(display_), &root_return, &parent, &children, &n)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < n && !found; ++i) {
      XWindowAttributes attributes{};
      // Only a window on the screen can take the focus.
      if (Title(children[i]) == title && get_attributes_(display_, children[i], &attributes) &&
          attributes.map_state == IsViewable)
        found = children[i];
    }
    if (children) free_(children);
    return found;
  }

 private:
  template <typename F>
  void load(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(lib_, name));
  }

  std::string Title(Window w) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    const Atom net_wm_name = intern_(display_, "_NET_WM_NAME", False);
    if (get_property_(display_, w, net_wm_name, 0, 256, False, AnyPropertyType, &type, &format, &count, &after,
                      &data) == Success &&
        data) {
      title.assign(reinterpret_cast<char*>(data), count);
      free_(data);
    }
    if (title.empty()) {
      char* name = nullptr;
      if (fetch_name_(display_, w, &name) && name) {
        title = name;
        free_(name);
      }
    }
    return title;
  }

  void* lib_ = nullptr;
  Display* display_ = nullptr;
  Display* (*open_)(const char*) = nullptr;
  int (*close_)(Display*) = nullptr;
  Atom (*intern_)(Display*, const char*, Bool) = nullptr;
  Status (*send_)(Display*, Window, Bool, long, XEvent*) = nullptr;
  int (*flush_)(Display*) = nullptr;
  Status (*query_tree_)(Display*, Window, Window*, Window*, Window**, unsigned int*) = nullptr;
  int (*get_property_)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                       unsigned long*, unsigned char**) = nullptr;
  int (*free_)(void*) = nullptr;
  Status (*fetch_name_)(Display*, Window, char**) = nullptr;
  Status (*get_attributes_)(Display*, Window, XWindowAttributes*) = nullptr;
  XErrorHandler (*set_error_handler_)(XErrorHandler) = nullptr;
};

// An X server of our own on a free display, for the time of a test.
class XServer {
 public:
  explicit XServer(const std::string& screen = "1024x768x24") {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const int null_fd = open("/dev/null", O_RDWR);
      if (null_fd >= 0) dup2(null_fd, 0), dup2(null_fd, 1), dup2(null_fd, 2);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // The server writes its display number once it takes connections.
    pollfd p{fds[0], POLLIN, 0};
    std::string number;
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < until && poll(&p, 1, 200) >= 0) {
      if (!(p.revents & (POLLIN | POLLHUP))) continue;
      char buf[16];
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<size_t>(n));
      if (number.find('\n') != std::string::npos) break;
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    if (!number.empty()) display_ = ":" + number;
  }
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      WaitExit(pid_, std::chrono::seconds(10));
    }
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& display() const { return display_; }
  pid_t pid() const { return pid_; }

  // Runs a program against this display (given up after 20 s); its
  // standard output.
  std::string Run(const std::string& command, int* status = nullptr) const {
    const std::string full = "DISPLAY=" + display_ + " timeout 20 " + command + " 2>/dev/null";
    FILE* p = popen(full.c_str(), "r");
    std::string out;
    if (!p) return out;
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int s = pclose(p);
    if (status) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return out;
  }

  // The first window of that name (waiting up to 20 s for it); "" if none.
  std::string FindWindow(const std::string& name) const {
    const std::string out = Run("xdotool search --sync --name '^" + name + "$'");
    return out.substr(0, out.find('\n'));
  }

  // Asks a window to close as a window manager's close button does.
  bool CloseWindow(const std::string& id) const {
    XClient x(display_);
    return x.ok() && x.SendDeleteWindow(std::stoul(id));
  }

  // A top-level window by its title (_NET_WM_NAME or WM_NAME), waiting up
  // to `limit` for it; "" if none comes.  (xdotool's search does not see
  // windows titled through _NET_WM_NAME alone, as SDL's message box is.)
  std::string FindTopLevel(const std::string& title, std::chrono::seconds limit) const {
    XClient x(display_);
    const auto until = Clock::now() + limit;
    while (x.ok() && Clock::now() < until) {
      if (const unsigned long w = x.TopLevelTitled(title)) return std::to_string(w);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Ends the whole test program when a test runs past its time, so that a
// window waiting for an answer cannot hold up a test run for ever.
class Watchdog {
 public:
  Watchdog(std::chrono::seconds limit, pid_t x_server) {
    thread_ = std::thread([this, limit, x_server] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (done_cv_.wait_for(lock, limit, [this] { return done_; })) return;
      std::fprintf(stderr, "test still waiting after %lld s: stopping\n", static_cast<long long>(limit.count()));
      if (x_server > 0) kill(x_server, SIGTERM);
      // At once, without handlers: a process stuck in X calls may not get
      // through an orderly abort.
      std::_Exit(3);
    });
  }
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

bool ToolsMissing(std::string& which) {
  for (const char* tool : {"Xvfb", "xdotool", "import", "timeout"}) {
    if (!OnPath(tool)) {
      which = tool;
      return true;
    }
  }
  return false;
}

// Compares the window's picture with the headless one: the expected image
// sits centred in the window at one window pixel per picture pixel, with
// black around it.  Returns "" when they match, else what differs (and
// writes a difference image beside `diff_path`).
std::string Compare(const platform::PixelImage& shot, const platform::PixelImage& want, const fs::path& diff_path) {
  if (shot.width < want.width || shot.height < want.height)
    return "window " + std::to_string(shot.width) + "x" + std::to_string(shot.height) + " smaller than the picture";
  const int ox = (shot.width - want.width) / 2;
  const int oy = (shot.height - want.height) / 2;
  platform::PixelImage diff(shot.width, shot.height);
  int bad = 0;
  std::string first;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const bool inside = x >= ox && y >= oy && x < ox + want.width && y < oy + want.height;
      const uint32_t expected = inside ? want.rgb(x - ox, y - oy) : 0x000000;
      const uint32_t got = shot.rgb(x, y);
      diff.set_rgb(x, y, got == expected ? (got & 0x3F3F3F) : 0xFF0000);
      if (got != expected && bad++ == 0) {
        std::ostringstream m;
        m << "first difference at window pixel " << x << "," << y << ": " << std::hex << got << " instead of "
          << expected;
        first = m.str();
      }
    }
  }
  if (bad == 0) return "";
  platform::WritePng(diff_path.string(), diff);
  return std::to_string(bad) + " pixels differ; " + first + "; difference image " + diff_path.string();
}

struct WindowCase {
  const char* what;
  const char* script;  // --keys for the window ("" for none)
  const char* typed;   // xdotool key names typed by "the person"
  const char* all;     // the same keys as one script, for the headless run
  bool close_by_signal;  // end with SIGTERM instead of the window's close button
};

class XvfbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tool;
    if (ToolsMissing(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh installs it)";
    korvel_ = fs::path(KORVEL_BINARY_DIR) / "apps" / "korvel";
    ASSERT_TRUE(fs::exists(korvel_)) << korvel_ << " is not built";
    server_ = std::make_unique<XServer>();
    ASSERT_FALSE(server_->display().empty()) << "Xvfb did not start";
  }

  // The headless run's picture of the script (in a folder holding the
  // files).
  platform::PixelImage Headless(const std::string& script, const std::vector<fs::path>& files = {}) {
    const fs::path dir = MakeTempDir("xvfb-headless");
    for (const fs::path& f : files) fs::copy_file(f, dir / f.filename());
    WriteText(dir / "keys.txt", script);
    const pid_t pid = Start({korvel_.string(), "--frontend", "headless", "--keys", (dir / "keys.txt").string(),
                             "--png", (dir / "want.png").string()},
                            dir, {}, dir / "log.txt");
    EXPECT_EQ(WaitExit(pid, std::chrono::seconds(60)), 0);
    platform::PixelImage image;
    EXPECT_TRUE(platform::ReadPng((dir / "want.png").string(), image));
    fs::remove_all(dir);
    return image;
  }

  // Waits (up to 20 s) until the window shows the picture; "" when it did,
  // else what differs.
  std::string WaitForPicture(const std::string& id, const platform::PixelImage& want, const fs::path& dir) {
    std::string why = "no picture taken";
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < until) {
      const fs::path shot_path = dir / "window.png";
      server_->Run("import -window " + id + " png:" + shot_path.string());
      platform::PixelImage shot;
      if (platform::ReadPng(shot_path.string(), shot)) {
        why = Compare(shot, want, dir / "window-DIFF.png");
        if (why.empty()) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return why;
  }

  // KORVEL in its window in a fresh folder holding SITE1.R17, its lines
  // loaded by a key script; returns once the window shows them.
  struct Running {
    pid_t pid = -1;
    fs::path dir;
    std::string window;
  };
  Running StartWithLinesLoaded() {
    const std::string load = "<Enter>SITE1<Enter><Enter>V1<Esc><Esc>";
    const fs::path site1 = fs::path(KORVEL_SOURCE_DIR) / "demo" / "SITE1.R17";
    const platform::PixelImage want = Headless(load, {site1});
    Running r;
    r.dir = MakeTempDir("xvfb-loaded");
    fs::copy_file(site1, r.dir / "SITE1.R17");
    WriteText(r.dir / "keys.txt", load);
    r.pid = Start({korvel_.string(), "--frontend", "sdl", "--mute", "--keys", (r.dir / "keys.txt").string()}, r.dir,
                  {"DISPLAY=" + server_->display(), "KORVEL_BLINK=off", "KORVEL_SCALE=1"}, r.dir / "log.txt");
    r.window = server_->FindWindow("KORVEL");
    EXPECT_FALSE(r.window.empty()) << "no KORVEL window; see " << r.dir / "log.txt";
    if (!r.window.empty()) {
      EXPECT_EQ(WaitForPicture(r.window, want, r.dir), "") << "the lines did not load";
    }
    return r;
  }

  // The question before closing, answered with the key (an xdotool key
  // name): in the desktop's message box when one comes up in time, else in
  // the window.  False when no box came and the key went to the window.
  bool Answer(const Running& r, const std::string& key) {
    std::string box = server_->FindTopLevel("Close KORVEL", std::chrono::seconds(10));
    if (box.empty()) {
      server_->Run("xdotool windowfocus --sync " + r.window + " key " + key);
      return false;
    }
    // Again, should the key have come before the box took it.
    for (int tries = 0; !box.empty() && tries < 10; ++tries) {
      server_->Run("xdotool windowfocus --sync " + box + " key " + key);
      box = server_->FindTopLevel("Close KORVEL", std::chrono::seconds(1));
    }
    return true;
  }

  fs::path korvel_;
  std::unique_ptr<XServer> server_;
};

long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string f;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) utime = std::stol(f);
    if (i == 15) stime = std::stol(f);
  }
  return utime + stime;
}

TEST_F(XvfbTest, WindowShowsWhatTheHeadlessRunShows) {
  const std::vector<WindowCase> cases = {
      {"all keys typed in the window", "", "Right Down Down Down Down Return Down space",
       "<Right><Down><Down><Down><Down><Enter><Down> ", false},
      {"a key script first, then the person", "<Right><Down><Down><Down><Down><Enter>", "Down Down space",
       "<Right><Down><Down><Down><Down><Enter><Down><Down> ", true},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.what);
    const platform::PixelImage want = Headless(c.all);
    ASSERT_EQ(want.width, 640);

    const fs::path dir = MakeTempDir("xvfb-window");
    std::vector<std::string> args = {korvel_.string(), "--frontend", "sdl", "--mute"};
    if (*c.script) {
      WriteText(dir / "keys.txt", c.script);
      args.insert(args.end(), {"--keys", (dir / "keys.txt").string()});
    }
    const pid_t pid = Start(args, dir, {"DISPLAY=" + server_->display(), "KORVEL_BLINK=off", "KORVEL_SCALE=1"}, dir / "log.txt");
    const std::string id = server_->FindWindow("KORVEL");
    ASSERT_FALSE(id.empty()) << "no KORVEL window; see " << dir / "log.txt";
    server_->Run("xdotool windowfocus --sync " + id);
    int status = -1;
    server_->Run(std::string("xdotool key --delay 40 ") + c.typed, &status);
    ASSERT_EQ(status, 0) << "xdotool could not type";

    // The program takes the keys in its own time: look until the picture
    // matches, for a while.
    EXPECT_EQ(WaitForPicture(id, want, dir), "") << "window picture in " << dir;

    // Waiting for the next key, the program sleeps.
    const long before = CpuTicks(pid);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LE(CpuTicks(pid) - before, sysconf(_SC_CLK_TCK) / 10) << "the idle program used the processor";

    // Closing ends it as End Program does (which writes KORVEL.INI); with
    // no lines loaded nothing is asked.  SIGTERM ends it the same way, with
    // the status of a program ended by SIGTERM.
    if (c.close_by_signal) {
      kill(pid, SIGTERM);
    } else {
      ASSERT_TRUE(server_->CloseWindow(id));
    }
    EXPECT_EQ(WaitExit(pid, std::chrono::seconds(20)), c.close_by_signal ? 128 + SIGTERM : 0);
    EXPECT_TRUE(fs::exists(dir / "KORVEL.INI"));
    if (!HasFailure()) fs::remove_all(dir);
  }
}

// Uses the test process's own window on the X server (not KORVEL's).
class InProcessWindow {
 public:
  explicit InProcessWindow(const std::string& display) {
    const char* old = std::getenv("DISPLAY");
    had_display_ = old != nullptr;
    if (old) saved_display_ = old;
    setenv("DISPLAY", display.c_str(), 1);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
  ~InProcessWindow() {
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (had_display_) {
      setenv("DISPLAY", saved_display_.c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
  }
  InProcessWindow(const InProcessWindow&) = delete;
  InProcessWindow& operator=(const InProcessWindow&) = delete;

  static std::unique_ptr<WindowFrontend> Open() {
    WindowOptions options;
    options.sound = false;
    options.scale = 1;
    options.title = "KORVEL";
    std::string error;
    std::unique_ptr<WindowFrontend> fe = WindowFrontend::Open(options, error);
    EXPECT_NE(fe, nullptr) << error;
    return fe;
  }

 private:
  bool had_display_ = false;
  std::string saved_display_;
};

// Keys pressed on the X server's keyboard, with their modifiers, reach the
// program as the PC's keys.
TEST_F(XvfbTest, KeysThroughTheXServer) {
  // A German keyboard: its own key for ä (and < on a key of its own).
  int layout_status = -1;
  server_->Run("setxkbmap de", &layout_status);
  if (layout_status != 0) GTEST_SKIP() << "setxkbmap (x11-xkb-utils, which xvfb brings) cannot set a layout";
  InProcessWindow x(server_->display());
  std::unique_ptr<WindowFrontend> fe = InProcessWindow::Open();
  ASSERT_NE(fe, nullptr);
  platform::VirtualPC pc;
  pc.set_frontend(fe.get());
  pc.PollKey();
  const std::string window = server_->FindWindow("KORVEL");
  ASSERT_FALSE(window.empty());
  struct Typed {
    const char* xdotool;  // key name for xdotool
    std::string want;     // the PC's key
  };
  const std::vector<Typed> keys = {
      {"a", "a"},
      {"shift+a", "A"},
      {"less", "<"},
      {"space", " "},
      {"adiaeresis", "\x84"},
      {"Return", "\r"},
      {"KP_Enter", "\r"},
      {"ctrl+Return", "\n"},
      {"BackSpace", "\b"},
      {"Tab", "\t"},
      {"Escape", "\x1b"},
      {"F1", std::string("\0;", 2)},
      {"F10", std::string("\0D", 2)},
      {"Up", std::string("\0H", 2)},
      {"Down", std::string("\0P", 2)},
      {"Left", std::string("\0K", 2)},
      {"Right", std::string("\0M", 2)},
      {"Home", std::string("\0G", 2)},
      {"End", std::string("\0O", 2)},
      {"Prior", std::string("\0I", 2)},
      {"Next", std::string("\0Q", 2)},
      {"Delete", std::string("\0S", 2)},
      {"ctrl+Left", std::string("\0s", 2)},
      {"ctrl+Right", std::string("\0t", 2)},
      {"ctrl+Prior", std::string("\0\x84", 2)},
      {"ctrl+Next", std::string("\0v", 2)},
  };
  // Typed a few at a time: the program reads while the person types, and
  // the PC's type-ahead holds 15 keys.
  std::vector<std::string> got;
  std::vector<std::string> want;
  for (size_t first = 0; first < keys.size(); first += 8) {
    std::string command = "xdotool windowfocus --sync " + window + " key --delay 20";
    for (size_t i = first; i < std::min(keys.size(), first + 8); ++i) {
      command += std::string(" ") + keys[i].xdotool;
      want.push_back(keys[i].want);
    }
    int status = -1;
    server_->Run(command, &status);
    ASSERT_EQ(status, 0) << command;
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (got.size() < want.size() && Clock::now() < until) {
      const std::optional<platform::Key> key = pc.PollKey();
      if (!key) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      } else {
        got.push_back(key->text());
      }
    }
  }
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(i < got.size() ? got[i] : "(nothing)", want[i]) << keys[i].xdotool;
  EXPECT_EQ(got.size(), want.size());
  pc.set_frontend(nullptr);
}

// The question before closing, answered with the keyboard, in KORVEL's own
// process (which the test can always stop by its id): the close button
// with lines loaded asks; Esc goes on, Enter ends through End Program.
// Every wait is bounded; a program that does not end is killed.
TEST_F(XvfbTest, ClosingWithDataLoadedAsksInAMessageBox) {
  const Running r = StartWithLinesLoaded();
  ASSERT_FALSE(r.window.empty());
  ASSERT_TRUE(server_->CloseWindow(r.window));
  const bool boxed = Answer(r, "Escape");
  // Cancelled: the program goes on.
  int status = 0;
  EXPECT_EQ(waitpid(r.pid, &status, WNOHANG), 0) << "ended although the close was cancelled";
  ASSERT_TRUE(server_->CloseWindow(r.window));
  EXPECT_EQ(Answer(r, "Return"), boxed);
  EXPECT_EQ(WaitExit(r.pid, std::chrono::seconds(20)), 0) << "see " << r.dir / "log.txt";
  EXPECT_TRUE(fs::exists(r.dir / "KORVEL.INI"));
  if (!boxed) std::fprintf(stderr, "no message box on this X server (no fonts?): asked in the window\n");
  if (!HasFailure()) fs::remove_all(r.dir);
}

// Ctrl+C in the terminal the window was started from (SIGINT) counts as
// closing the window: with lines loaded it asks.  SIGTERM ends the program
// at once through End Program, asking nothing, with status 143.
TEST_F(XvfbTest, SignalsEndTheWindowLikeClosingIt) {
  {
    SCOPED_TRACE("SIGINT with lines loaded");
    const Running r = StartWithLinesLoaded();
    ASSERT_FALSE(r.window.empty());
    kill(r.pid, SIGINT);
    Answer(r, "Return");
    EXPECT_EQ(WaitExit(r.pid, std::chrono::seconds(20)), 0) << "see " << r.dir / "log.txt";
    EXPECT_TRUE(fs::exists(r.dir / "KORVEL.INI"));
    if (!HasFailure()) fs::remove_all(r.dir);
  }
  {
    SCOPED_TRACE("SIGTERM with lines loaded");
    const Running r = StartWithLinesLoaded();
    ASSERT_FALSE(r.window.empty());
    kill(r.pid, SIGTERM);
    EXPECT_EQ(WaitExit(r.pid, std::chrono::seconds(10)), 128 + SIGTERM) << "see " << r.dir / "log.txt";
    EXPECT_TRUE(fs::exists(r.dir / "KORVEL.INI"));
    if (!HasFailure()) fs::remove_all(r.dir);
  }
  {
    SCOPED_TRACE("SIGINT with no lines");
    const fs::path dir = MakeTempDir("xvfb-sigint");
    const pid_t pid = Start({korvel_.string(), "--frontend", "sdl", "--mute"}, dir,
                            {"DISPLAY=" + server_->display(), "KORVEL_SCALE=1"}, dir / "log.txt");
    ASSERT_FALSE(server_->FindWindow("KORVEL").empty());
    kill(pid, SIGINT);
    EXPECT_EQ(WaitExit(pid, std::chrono::seconds(10)), 0);
    EXPECT_TRUE(fs::exists(dir / "KORVEL.INI"));
    if (!HasFailure()) fs::remove_all(dir);
  }
}

// Without KORVEL_SCALE the window takes the largest whole scale that fits
// the desktop: on 1280x1024 that is 1280x960.
TEST(XvfbScale, WindowTakesTheLargestScaleThatFits) {
  std::string tool;
  if (ToolsMissing(tool)) GTEST_SKIP() << tool << " is not installed";
  XServer server("1280x1024x24");
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  const fs::path dir = MakeTempDir("xvfb-scale");
  const pid_t pid = Start({(fs::path(KORVEL_BINARY_DIR) / "apps" / "korvel").string(), "--frontend", "sdl", "--mute"},
                          dir, {"DISPLAY=" + server.display()}, dir / "log.txt");
  const std::string id = server.FindWindow("KORVEL");
  ASSERT_FALSE(id.empty());
  const std::string geometry = server.Run("xdotool getwindowgeometry " + id);
  EXPECT_NE(geometry.find("Geometry: 1280x960"), std::string::npos) << geometry;
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitExit(pid, std::chrono::seconds(10)), 128 + SIGTERM);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace frontend
