#include "platform/pc.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <array>
#include <climits>

#include "platform/devices.h"

namespace platform {

// The notice on the bottom row while a device keeps the program waiting.
class VirtualPC::DeviceWaitNotice : public WaitWatch {
 public:
  explicit DeviceWaitNotice(VirtualPC& pc) : pc_(pc) {}

  bool Waiting(double seconds) override {
    if (!shown_ && seconds >= kDeviceWaitShownAfter) Show();
    return !pc_.PollEsc();
  }
  void Done() override {
    if (shown_) Hide();
  }

 private:
  void Show() {
    Screen& scr = pc_.screen_;
    if (scr.graphics()) return;
    shown_ = true;
    page_ = scr.visible_page();
    for (int c = 1; c <= kTextCols; ++c) saved_[static_cast<size_t>(c - 1)] = scr.cell(page_, kTextRows, c);
    std::string text(kDeviceWaitText);
    text.resize(kTextCols - 2, ' ');
    Write(std::string(1, ' ') + text + ' ', nullptr);
  }
  void Hide() {
    shown_ = false;
    Write({}, saved_.data());
  }
  // Writes row 25 of the visible page, as text in black on grey or as the
  // saved cells, and leaves the active page, cursor and colours as they were.
  void Write(const std::string& text, const Cell* cells) {
    Screen& scr = pc_.screen_;
    const int active = scr.active_page(), fg = scr.foreground(), bg = scr.background();
    scr.SetActivePage(page_);
    const int row = scr.cursor_row(), col = scr.cursor_col();
    for (int c = 1; c <= kTextCols; ++c) {
      const Cell cell = cells ? cells[c - 1] : Cell{static_cast<uint8_t>(text[static_cast<size_t>(c - 1)]), 0x70};
      scr.SetColour((cell.attr & 0x0F) | ((cell.attr & 0x80) ? 16 : 0), (cell.attr >> 4) & 0x07);
      scr.Locate(kTextRows, c);
      scr.Print(std::string(1, static_cast<char>(cell.ch)));
    }
    scr.Locate(row, col);
    scr.SetActivePage(active);
    scr.SetColour(fg, bg);
  }

  VirtualPC& pc_;
  bool shown_ = false;
  int page_ = 0;
  std::array<Cell, kTextCols> saved_{};
};

VirtualPC::VirtualPC(Adapter adapter, std::unique_ptr<Clock> clock)
    : screen_(adapter),
      clock_(clock ? std::move(clock) : std::make_unique<RealClock>()),
      devices_(std::make_unique<PcDevices>(screen_, *clock_)),
      wait_notice_(std::make_unique<DeviceWaitNotice>(*this)) {
  files_.set_devices(devices_.get());
  devices_->set_wait_watch(wait_notice_.get());
}

VirtualPC::VirtualPC(Adapter adapter) : VirtualPC(adapter, std::make_unique<RealClock>()) {}

VirtualPC::~VirtualPC() = default;

// ---------------------------------------------------------------- keyboard

void VirtualPC::Pump(bool block) {
  if (frontend_) {
    frontend_->Pump(*this, block);
  } else if (block) {
    // Nobody can type: a wait would never end.
    throw ScriptEnded{};
  }
}

std::optional<Key> VirtualPC::PollKey() {
  if (keyboard_.empty()) Pump(false);
  Key key;
  if (!keyboard_.Take(key)) return std::nullopt;
  return key;
}

bool VirtualPC::PollEsc() {
  if (keyboard_.empty()) Pump(false);
  // The queue has no look-ahead of its own: it is taken out and put back
  // (a half-taken extended key comes back as the character it would give).
  std::vector<Key> waiting;
  Key key;
  while (keyboard_.Take(key)) waiting.push_back(key);
  const bool esc = !waiting.empty() && waiting.front() == Key::Char(static_cast<uint8_t>(kEsc));
  for (size_t i = esc ? 1 : 0; i < waiting.size(); ++i) keyboard_.Push(waiting[i]);
  return esc;
}

Key VirtualPC::WaitKey() {
  Key key;
  while (!keyboard_.Take(key)) Pump(true);
  return key;
}

char VirtualPC::WaitChar() {
  uint8_t ch = 0;
  while (!keyboard_.TakeChar(ch)) Pump(true);
  return static_cast<char>(ch);
}

std::string VirtualPC::InputLine(std::string_view prompt) {
  return *ReadLineInput(prompt, false);
}

std::optional<std::string> VirtualPC::InputLineOrEsc(std::string_view prompt) {
  return ReadLineInput(prompt, true);
}

std::optional<std::string> VirtualPC::ReadLineInput(std::string_view prompt, bool esc_ends) {
  screen_.Print(prompt);
  const bool cursor_was_visible = screen_.cursor_visible();
  screen_.SetCursorVisible(true);
  std::string line;
  for (;;) {
    Key key;
    try {
      key = WaitKey();
    } catch (...) {
      screen_.SetCursorVisible(cursor_was_visible);
      throw;
    }
    if (key.extended()) continue;  // extended keys do nothing here
    const uint8_t ch = key.ch;
    if (ch == static_cast<uint8_t>(kEnter)) break;
    if (esc_ends && ch == static_cast<uint8_t>(kEsc)) {
      screen_.SetCursorVisible(cursor_was_visible);
      return std::nullopt;
    }
    if (ch == static_cast<uint8_t>(kBackspace)) {
      if (line.empty()) continue;
      line.pop_back();
      // The cell of the last character: under the cursor when a wrap is
      // pending, else left of it (at the end of the row above after a wrap).
      int row = screen_.cursor_row();
      int col = screen_.cursor_col();
      if (!screen_.wrap_pending()) {
        if (col > 1) {
          --col;
        } else if (row > 1) {
          --row;
          col = kTextCols;
        }
      }
      screen_.Locate(row, col);
      screen_.Print(" ");
      screen_.Locate(row, col);
      continue;
    }
    if (ch < 0x20) continue;  // other control characters are not typed
    line += static_cast<char>(ch);
    screen_.Print(key.text());
  }
  screen_.NewLine();
  screen_.SetCursorVisible(cursor_was_visible);
  return line;
}

// ---------------------------------------------------------------- sound

void VirtualPC::Beep() {
  speaker_.Beep();
  clock_->SoundPlayed(Duration(speaker_.log().back().notes));
}

void VirtualPC::Tone(double hz, double ticks) {
  speaker_.Tone(hz, ticks);
  clock_->SoundPlayed(Duration(speaker_.log().back().notes));
}

void VirtualPC::Play(std::string_view mml) {
  speaker_.Play(mml);
  clock_->SoundPlayed(Duration(speaker_.log().back().notes));
}

// ---------------------------------------------------------------- program end

void VirtualPC::End(int status) { throw ProgramExit{status}; }

void VirtualPC::SwitchTo(const std::string& program) { throw ProgramSwitch{program}; }

std::string CompanionPath(const std::string& program) {
  if (program.empty() || program.find('/') != std::string::npos) return "";
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "";
  std::string path(exe, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  path = path.substr(0, slash + 1) + program;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0) return "";
  return path;
}

void ExecProgram(const std::string& path, const std::vector<std::string>& args) {
  std::vector<std::string> argv_text = args;
  if (argv_text.empty()) argv_text.push_back(path);
  std::vector<char*> argv;
  argv.reserve(argv_text.size() + 1);
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  execv(path.c_str(), argv.data());
  // Only on failure; errno tells why.
}

}  // namespace platform

