// The window front end in this process, on SDL's offscreen video driver:
// keys, closing the window, waiting without spinning, the picture's place.
#include <gtest/gtest.h>
#include <SDL.h>
#include <time.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "frontend/sdl/sdl_window.h"

namespace frontend {
namespace {

using platform::Key;

}  // namespace

void PrintTo(const Placement& p, std::ostream* os) { *os << p.w << "x" << p.h << " at " << p.x << "," << p.y; }

namespace {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    options_.sound = false;
    options_.scale = 1;
    options_.title = "KORVEL";
  }
  void TearDown() override { SDL_ResetHint(SDL_HINT_VIDEODRIVER); }

  std::unique_ptr<WindowFrontend> Open() {
    std::string error;
    auto fe = WindowFrontend::Open(options_, error);
    EXPECT_NE(fe, nullptr) << error;
    if (fe) pc_.set_frontend(fe.get());
    return fe;
  }

  static void PushKeyDown(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  static void PushText(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    SDL_PushEvent(&e);
  }
  void PushClose(bool from_window) {
    SDL_Event e{};
    if (from_window) {
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_CLOSE;
      e.window.windowID = SDL_GetWindowID(fe_->window());
    } else {
      e.type = SDL_QUIT;
    }
    SDL_PushEvent(&e);
  }

  // A pump that does not wait shows a change once a frame's time has passed
  // since the last picture.
  void ShowAfterAFrame() {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pc_.PollKey();
  }

  WindowOptions options_;
  platform::VirtualPC pc_;
  std::unique_ptr<WindowFrontend> fe_;
};

TEST_F(WindowTest, ScriptKeysFirstThenThePersonsInOrder) {
  options_.script = {Key::Char('a'), Key::Extended(platform::kScanF2)};
  fe_ = Open();
  ASSERT_NE(fe_, nullptr);
  PushKeyDown(SDLK_F5);
  PushText("x\xC3\xA4");  // x, ä
  PushKeyDown(SDLK_x);    // the key-down of a character types nothing more
  PushKeyDown(SDLK_RETURN, KMOD_LCTRL);
  PushKeyDown(SDLK_PAGEUP, KMOD_RCTRL);
  std::vector<std::string> got;
  for (auto k = pc_.PollKey(); k; k = pc_.PollKey()) got.push_back(k->text());
  const std::vector<std::string> want = {"a",  std::string("\0<", 2), std::string("\0?", 2), "x", "\x84",
                                         "\n", std::string("\0\x84", 2)};
  EXPECT_EQ(got, want);
  EXPECT_TRUE(fe_->feeder().done());
}

TEST_F(WindowTest, KeysHeldDownFillTheTypeAheadOnly) {
  fe_ = Open();
  ASSERT_NE(fe_, nullptr);
  for (int i = 0; i < 40; ++i) PushKeyDown(SDLK_DOWN);
  size_t n = 0;
  while (pc_.PollKey()) ++n;
  EXPECT_EQ(n, WindowFrontend::kTypeAhead);
}

TEST_F(WindowTest, ClosingTheWindow) {
  struct Case {
    const char* what;
    bool from_window;   // the window's close button, or a quit from outside
    bool loses_data;    // the program's close guard
    bool answer;        // what the person answers when asked
    bool asked;
    bool closes;
    // Answered over the picture (the offscreen driver has no message box)
    // with this key; 0: answered through options.confirm_close.
    SDL_Keycode key_in_window = 0;
  };
  const std::vector<Case> cases = {
      {"nothing loaded: closes at once", true, false, false, false, true},
      {"lines loaded, person agrees", true, true, true, true, true},
      {"lines loaded, person cancels", true, true, false, true, false},
      {"quit from outside, lines loaded, cancelled", false, true, false, true, false},
      {"quit from outside, nothing loaded", false, false, false, false, true},
      {"asked in the window, Esc goes on", true, true, false, true, false, SDLK_ESCAPE},
      {"asked in the window, Enter closes", true, true, true, true, true, SDLK_RETURN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int asked = 0;
    std::string question;
    if (c.key_in_window) {
      options_.confirm_close = nullptr;
    } else {
      options_.confirm_close = [&](const std::string&, const std::string& q) {
        ++asked;
        question = q;
        return c.answer;
      };
    }
    fe_ = Open();
    ASSERT_NE(fe_, nullptr);
    pc_.set_close_guard([&] { return c.loses_data; });
    PushClose(c.from_window);
    if (c.key_in_window) PushKeyDown(c.key_in_window);
    PushText("k");
    bool closed = false;
    std::string key;
    try {
      key = pc_.WaitKey().text();
    } catch (const platform::CloseRequested&) {
      closed = true;
    }
    EXPECT_EQ(closed, c.closes);
    if (!c.key_in_window) {
      EXPECT_EQ(asked, c.asked ? 1 : 0);
    }
    if (c.asked && !c.key_in_window) {
      EXPECT_NE(question.find("KORVEL"), std::string::npos) << question;
    }
    // Cancelled: the program goes on with its keys (the answer is not one).
    if (!c.closes) {
      EXPECT_EQ(key, "k");
    }
    pc_.set_frontend(nullptr);
    fe_.reset();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
}

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

TEST_F(WindowTest, WaitingForAKeySleeps) {
  fe_ = Open();
  ASSERT_NE(fe_, nullptr);
  // A blinking cursor and blinking text: the wait wakes for them, no more.
  pc_.screen().SetColour(31, 0);
  pc_.screen().Print("Press a key");
  pc_.screen().SetCursorVisible(true);
  pc_.PollKey();  // shows the screen once
  const auto wall_start = std::chrono::steady_clock::now();
  const double cpu_start = CpuSeconds();
  std::thread typist([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    PushText("q");
  });
  const std::string key = pc_.WaitKey().text();
  typist.join();
  const double cpu = CpuSeconds() - cpu_start;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  EXPECT_EQ(key, "q");
  EXPECT_GE(wall, 0.5);
  // A spinning wait burns the whole time; about ten blink redraws cost a
  // few milliseconds.
  EXPECT_LT(cpu, wall * 0.3) << "cpu " << cpu << " s in " << wall << " s";
}

TEST_F(WindowTest, PictureIsPlacedForEveryMode) {
  fe_ = Open();
  ASSERT_NE(fe_, nullptr);
  struct Case {
    int mode;
    Placement want;
  };
  for (const Case& c : {Case{0, {0, 40, 640, 400}}, Case{12, {0, 0, 640, 480}}, Case{9, {0, 65, 640, 350}},
                        Case{2, {0, 40, 640, 400}}}) {
    ASSERT_TRUE(pc_.screen().SetMode(c.mode));
    ShowAfterAFrame();
    EXPECT_EQ(fe_->placement(), c.want) << "mode " << c.mode;
  }
  // A resized window: the picture follows at the scale that now fits.
  SDL_SetWindowSize(fe_->window(), 1300, 1000);
  ShowAfterAFrame();
  EXPECT_EQ(fe_->placement(), (Placement{10, 0, 1280, 1000})) << "mode 2 at scale 2";
}

}  // namespace
}  // namespace frontend
