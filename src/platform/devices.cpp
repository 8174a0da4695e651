/*
 * Finds the setting text for a port and opens the PC's devices as channels. FindPortSetting tries
 * the environment, then the ports file in the current directory, then the user's own, and stops at
 * the first value; both files go through ReadSmallFile and PortEntry. ScreenChannel splits its
 * bytes into characters and line ends, so that it can scroll rows 1 to 24 itself. PcDevices hands
 * the PC's clock to serial and printer channels.
 */
#include "platform/devices.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/errors.h"
#include "platform/serial.h"

namespace platform {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// A ports file is a few lines; anything past this is not one.
constexpr size_t kPortsFileLimit = 64 * 1024;

// Opens without blocking, so a path that names a pipe with no writer cannot hang the program.
// Returns nullopt when the file cannot be opened, but an empty string when it opens and holds
// nothing.
std::optional<std::string> ReadSmallFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
    if (text.size() > kPortsFileLimit) break;
  }
  ::close(fd);
  return text;
}

// $XDG_CONFIG_HOME/korvel, else ~/.config/korvel; "" when neither is known.
std::string UserSettingsDirectory() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
    return std::string(xdg) + "/korvel";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    return std::string(home) + "/.config/korvel";
  }
  return {};
}

std::optional<PortSetting> FromFile(const std::string& path, const std::string& port,
                                    bool user_owned) {
  const std::optional<std::string> text = ReadSmallFile(path);
  if (!text) return std::nullopt;
  int line = 0;
  std::optional<std::string> entry = PortEntry(*text, port, &line);
  if (!entry) return std::nullopt;
  return PortSetting{*entry, path + " line " + std::to_string(line), user_owned};
}

}  // namespace

// Skipped lines are counted too, so the number matches what an editor shows. With port "LPT1" and
// the two lines "; ports" and "lpt1 = out.txt", the first is passed over and the second gives
// "out.txt" with line number 2.
std::optional<std::string> PortEntry(std::string_view file_text, std::string_view port,
                                     int* line_number) {
  const std::string wanted = Upper(Trim(port));
  int number = 0;
  size_t pos = 0;
  while (pos < file_text.size()) {
    size_t end = file_text.find('\n', pos);
    if (end == std::string_view::npos) end = file_text.size();
    std::string_view line = Trim(file_text.substr(pos, end - pos));
    pos = end + 1;
    ++number;
    if (line.empty() || line[0] == ';' || line[0] == '#' || line[0] == '[') continue;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    if (Upper(Trim(line.substr(0, eq))) != wanted) continue;
    std::string_view value = Trim(line.substr(eq + 1));
    if (value.empty()) continue;
    if (line_number != nullptr) *line_number = number;
    return std::string(value);
  }
  return std::nullopt;
}

std::optional<PortSetting> FindPortSetting(std::string_view port) {
  const std::string name = Upper(Trim(port));
  const std::string variable = "KORVEL_" + name;
  if (const char* value = std::getenv(variable.c_str()); value != nullptr) {
    std::string_view v = Trim(value);
    if (!v.empty()) return PortSetting{std::string(v), variable, true};
  }
  if (auto here = FromFile(Files::HostPath(kPortsFileName), name, false)) return here;
  const std::string dir = UserSettingsDirectory();
  if (!dir.empty()) {
    if (auto mine = FromFile(Files::HostPath(dir + "/" + std::string(kPortsFileName)), name, true)) {
      return mine;
    }
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- SCRN:

void ScreenChannel::Write(std::string_view bytes) {
  for (char ch : bytes) {
    // after_cr_ is kept between calls, so a CR that ends one Write and an LF that starts the next
    // still make one line end. Two LFs in a row make two.
    if (ch == '\n' && after_cr_) {
      after_cr_ = false;  // the LF of a CR LF pair
      continue;
    }
    after_cr_ = ch == '\r';
    if (ch == '\r' || ch == '\n') {
      LineEnd();
    } else {
      PutByte(ch);
    }
  }
}

void ScreenChannel::PutByte(char ch) {
  if (!screen_.graphics() && screen_.wrap_pending() && screen_.cursor_row() >= kWindowBottom) {
    // The row is full at the bottom of the window: the text goes on at the
    // start of a fresh bottom row.
    ScrollWindow();
    screen_.Locate(kWindowBottom, 1);
  }
  screen_.Print(std::string_view(&ch, 1));
}

void ScreenChannel::LineEnd() {
  if (screen_.graphics()) {
    screen_.NewLine();
    return;
  }
  const int row = screen_.cursor_row();
  if (row < kWindowBottom) {
    screen_.Locate(row + 1, 1);
  } else {
    ScrollWindow();
    screen_.Locate(kWindowBottom, 1);
  }
}

// Copies rows from top to bottom, so each row is read before it is overwritten. Leaves row 24
// blank in the caller's colours, with the cursor at its start.
void ScreenChannel::ScrollWindow() {
  const int fg = screen_.foreground(), bg = screen_.background();
  const TextPage& page = screen_.page(screen_.active_page());
  // Each row takes the cells of the row below it, written a run of equal
  // attributes at a time.
  for (int row = 1; row < kWindowBottom; ++row) {
    const Cell* from = &page[static_cast<size_t>(row * kTextCols)];
    std::string run;
    int start = 1;
    // Goes one step past the last column so that the final run is flushed too; the test of col
    // comes first, so from[] is not read beyond the row.
    for (int col = 1; col <= kTextCols + 1; ++col) {
      const bool flush = col > kTextCols || (col > start && from[col - 1].attr != from[start - 1].attr);
      if (flush) {
        const uint8_t attr = from[start - 1].attr;
        // Bits 0 to 3 are the foreground, bits 4 to 6 the background, and bit 7 is passed on as 16
        // added to the foreground: 0x9E gives foreground 14 + 16 = 30 and background 1.
        screen_.SetColour((attr & 0x0F) | ((attr & 0x80) ? 16 : 0), (attr >> 4) & 7);
        screen_.Locate(row, start);
        screen_.Print(run);
        run.clear();
        start = col;
      }
      if (col <= kTextCols) run.push_back(static_cast<char>(from[col - 1].ch));
    }
  }
  // Must come before the blanks are printed, since the loop leaves the colours of the last run it
  // copied.
  screen_.SetColour(fg, bg);
  screen_.Locate(kWindowBottom, 1);
  screen_.Print(std::string(kTextCols, ' '));
  screen_.Locate(kWindowBottom, 1);
}

// ---------------------------------------------------------------- provider

std::unique_ptr<Channel> PcDevices::OpenSerial(int port, std::string_view settings) {
  return OpenSerialPort(port, settings, &clock_);
}

// watch_ is null until set_wait_watch is called, so a printer opened before that gets none.
std::unique_ptr<Channel> PcDevices::OpenPrinter(int port) {
  return OpenPrinterTarget(ConfiguredPrinterTarget(port), printer_timeouts_, &clock_, watch_);
}

std::unique_ptr<Channel> PcDevices::OpenScreen() { return std::make_unique<ScreenChannel>(screen_); }

}  // namespace platform
