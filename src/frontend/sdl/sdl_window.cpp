#include "frontend/sdl/sdl_window.h"

#include <signal.h>

#include <algorithm>
#include <csignal>
#include <optional>

#include "frontend/audio/audio.h"
#include "frontend/sdl/sdl_keys.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace frontend {

namespace {

// A frame shown by a pump that does not wait waits this long for the next:
// a program that draws while it polls the keyboard is shown at about the
// display's rate, not on every poll.
constexpr uint64_t kFrameMs = 16;
// A wait with nothing blinking still wakes now and then; it costs nothing
// and keeps the loop honest should an event ever be missed.
constexpr Uint32 kIdleWaitMs = 500;

// Ctrl+C in the terminal the program was started from (SIGINT) and a request
// to end (SIGTERM), noted by the handlers and dealt with by the pump.
volatile std::sig_atomic_t g_interrupted = 0;
volatile std::sig_atomic_t g_terminated_by = 0;

void OnSignal(int sig) {
  if (sig == SIGINT) {
    g_interrupted = 1;
  } else {
    g_terminated_by = sig;
  }
}

constexpr int kWindowSignals[] = {SIGINT, SIGTERM};

// A request to end ends the program at once, through its End Program: it
// may come at a shutdown, with nobody there to answer a question.
void EndIfTerminated() {
  if (const int sig = g_terminated_by) throw platform::CloseRequested{128 + sig};
}

// True to close, false to go on; nothing when no message box can be shown
// here (no desktop message system, no fonts on the X server).
std::optional<bool> AskWithMessageBox(SDL_Window* window, const std::string& title, const std::string& question) {
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Close"},
  };
  SDL_MessageBoxData box{};
  box.flags = SDL_MESSAGEBOX_WARNING;
  box.window = window;
  box.title = title.c_str();
  box.message = question.c_str();
  box.numbuttons = 2;
  box.buttons = buttons;
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) return std::nullopt;
  return pressed == 1;
}

// The display libraries SDL loads (X11, EGL and GL drivers, D-Bus) keep
// memory for the life of the process and are unloaded before the end, so a
// leak checker would blame them on us.  What they take while the window is
// opened, drawn in and closed is not counted.
struct SystemLibraryAllocations {
#if defined(__SANITIZE_ADDRESS__)
  __lsan::ScopedDisabler disabler;
#endif
};

}  // namespace

std::unique_ptr<WindowFrontend> WindowFrontend::Open(WindowOptions options, std::string& error) {
  // Closing the window is the program's business (it may ask first), so
  // SDL must not turn it into a quit of its own.  Nor may it turn Ctrl+C
  // and SIGTERM into the same quit event: the one asks, the other must not.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  [[maybe_unused]] const SystemLibraryAllocations not_ours;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError() +
            " (is a display there? --frontend term runs in the terminal)";
    return nullptr;
  }
  int scale = options.scale;
  SDL_Rect usable{};
  const bool fit = scale <= 0 && SDL_GetDisplayUsableBounds(0, &usable) == 0;
  // The usable bounds leave out the desktop's panels already; the frame is
  // known once the window is there.
  if (scale <= 0) scale = fit ? FittingScale(usable.w, usable.h) : 1;
  SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        kWindowBaseWidth * scale, kWindowBaseHeight * scale,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  int top = 0, left = 0, bottom = 0, right = 0;
  if (fit && SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0) {
    const int framed = FittingScale(usable.w, usable.h, left + right, top + bottom);
    if (framed != scale) {
      scale = framed;
      SDL_SetWindowSize(window, kWindowBaseWidth * scale, kWindowBaseHeight * scale);
      SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  return std::unique_ptr<WindowFrontend>(new WindowFrontend(std::move(options), window, renderer));
}

WindowFrontend::WindowFrontend(WindowOptions options, SDL_Window* window, SDL_Renderer* renderer)
    : options_(std::move(options)),
      window_(window),
      renderer_(renderer),
      feeder_(std::move(options_.script)),
      start_ms_(SDL_GetTicks64()) {
  g_interrupted = 0;
  g_terminated_by = 0;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no restart: a wait is cut short
  for (std::size_t i = 0; i < std::size(kWindowSignals); ++i) {
    sigaction(kWindowSignals[i], nullptr, &previous_signals_[i]);
    // A signal the program was started with ignored (nohup) stays ignored.
    if (previous_signals_[i].sa_handler != SIG_IGN) sigaction(kWindowSignals[i], &sa, nullptr);
  }
  SDL_SetWindowMinimumSize(window_, 320, 200);
  SDL_StartTextInput();
  if (options_.sound) sound_ = OpenAudio();
  // Black at once, before the program has drawn anything.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
}

WindowFrontend::~WindowFrontend() {
  for (std::size_t i = 0; i < std::size(kWindowSignals); ++i) sigaction(kWindowSignals[i], &previous_signals_[i], nullptr);
  [[maybe_unused]] const SystemLibraryAllocations not_ours;
  if (texture_) SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  // The window goes first; a last sound may still play out.
  sound_.reset();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

uint64_t WindowFrontend::Now() const { return SDL_GetTicks64() - start_ms_; }

BlinkPhase WindowFrontend::Phase(const platform::Screen& screen, uint64_t now) const {
  if (!options_.blink) return {};
  const BlinkUse use = BlinkUsed(screen);
  BlinkPhase phase = BlinkPhaseAt(now);
  // What does not blink on this picture counts as steady, so that it does
  // not make a redraw.
  if (!use.text) phase.text_on = true;
  if (!use.cursor) phase.cursor_on = true;
  return phase;
}

void WindowFrontend::Present(const platform::Screen& screen) {
  const BlinkPhase phase = Phase(screen, Now());
  PaintFrame(screen, phase, frame_);
  ShowFrame();
  shown_ = true;
  shown_generation_ = screen.generation();
  shown_phase_ = phase;
  shown_at_ = Now();
  dirty_ = false;
}

void WindowFrontend::ShowFrame() {
  [[maybe_unused]] const SystemLibraryAllocations not_ours;  // the GL driver's first frame
  if (!texture_ || texture_w_ != frame_.width || texture_h_ != frame_.height) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frame_.width,
                                 frame_.height);
    texture_w_ = texture_ ? frame_.width : 0;
    texture_h_ = texture_ ? frame_.height : 0;
    if (texture_) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  }
  int out_w = 0;
  int out_h = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  placement_ = PlacePicture(frame_.width, frame_.height, out_w, out_h);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (texture_) {
    SDL_UpdateTexture(texture_, nullptr, frame_.argb.data(), frame_.width * static_cast<int>(sizeof(uint32_t)));
    const SDL_Rect dst{placement_.x, placement_.y, placement_.w, placement_.h};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  }
  SDL_RenderPresent(renderer_);
}

void WindowFrontend::ShowIfChanged(const platform::Screen& screen, bool throttle) {
  const uint64_t now = Now();
  const bool changed =
      !shown_ || dirty_ || screen.generation() != shown_generation_ || Phase(screen, now) != shown_phase_;
  if (!changed) return;
  if (throttle && shown_ && now - shown_at_ < kFrameMs) return;
  Present(screen);
}

void WindowFrontend::Type(platform::Key key) {
  typed_.Type(key);  // a key that finds the buffer full is dropped
}

void WindowFrontend::Refill(platform::Keyboard& keyboard) {
  typed_.Deliver(keyboard, feeder_);
}

bool WindowFrontend::AskInWindow(const platform::Screen& screen) {
  const std::vector<std::string> lines = {
      "Profile lines are loaded and will be lost.", "Close " + options_.title + "?", "",
      "Enter: close          Esc: go on"};
  auto show = [&] {
    PaintFrame(screen, BlinkPhase{}, frame_);
    PaintQuestion(frame_, lines);
    ShowFrame();
  };
  show();
  SDL_Event event;
  for (;;) {
    const bool got = SDL_WaitEventTimeout(&event, static_cast<int>(kIdleWaitMs));
    EndIfTerminated();
    if (g_interrupted) {
      g_interrupted = 0;
      return true;  // Ctrl+C again while asking: the person means it
    }
    if (!got) continue;
    switch (event.type) {
      case SDL_KEYDOWN:
        switch (event.key.keysym.sym) {
          case SDLK_RETURN:
          case SDLK_KP_ENTER: return true;
          case SDLK_ESCAPE: return false;
          default: break;
        }
        break;
      case SDL_TEXTINPUT:
        if (event.text.text[0] == 'y' || event.text.text[0] == 'Y') return true;
        if (event.text.text[0] == 'n' || event.text.text[0] == 'N') return false;
        break;
      case SDL_QUIT:
        return true;  // asked again while asking: the person means it
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) return true;
        show();
        break;
      default:
        break;
    }
  }
}

void WindowFrontend::CloseAsked(platform::VirtualPC& pc) {
  if (pc.close_loses_data()) {
    const std::string question = "Profile lines are loaded and will be lost.\nClose " + options_.title + "?";
    const std::string title = "Close " + options_.title;
    std::optional<bool> close;
    if (options_.confirm_close) {
      close = options_.confirm_close(title, question);
    } else {
      close = AskWithMessageBox(window_, title, question);
      // No message box here: the question goes over the picture instead.
      if (!close) close = AskInWindow(pc.screen());
    }
    dirty_ = true;
    if (!*close) return;
  }
  throw platform::CloseRequested{};
}

void WindowFrontend::Handle(platform::VirtualPC& pc, const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      // Asked to end from outside (a signal): as if the window was closed.
      CloseAsked(pc);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.windowID != SDL_GetWindowID(window_)) break;
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        CloseAsked(pc);
      } else {
        dirty_ = true;  // exposed, resized, restored: draw again
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = nullptr;
      dirty_ = true;
      break;
    case SDL_KEYDOWN:
      if (const std::optional<platform::Key> key = KeyFromKeyDown(event.key.keysym.sym, event.key.keysym.mod))
        Type(*key);
      break;
    case SDL_TEXTINPUT:
      for (const platform::Key& key : KeysFromText(event.text.text)) Type(key);
      break;
    default:
      break;
  }
}

void WindowFrontend::CheckSignals(platform::VirtualPC& pc) {
  EndIfTerminated();
  if (g_interrupted) {
    g_interrupted = 0;
    CloseAsked(pc);  // Ctrl+C counts as closing the window
  }
}

void WindowFrontend::Pump(platform::VirtualPC& pc, bool block) {
  SDL_Event event;
  CheckSignals(pc);
  while (SDL_PollEvent(&event)) Handle(pc, event);
  Refill(pc.keyboard());
  if (!block) {
    ShowIfChanged(pc.screen(), true);
    return;
  }
  while (pc.keyboard().empty()) {
    ShowIfChanged(pc.screen(), false);
    Uint32 wait = kIdleWaitMs;
    if (options_.blink) {
      const BlinkUse use = BlinkUsed(pc.screen());
      if (const uint64_t next = MsToNextBlink(Now(), use.text, use.cursor))
        wait = static_cast<Uint32>(std::min<uint64_t>(next + 1, kIdleWaitMs));
    }
    if (SDL_WaitEventTimeout(&event, static_cast<int>(wait))) {
      Handle(pc, event);
      while (SDL_PollEvent(&event)) Handle(pc, event);
    }
    CheckSignals(pc);
    Refill(pc.keyboard());
  }
}

}  // namespace frontend
