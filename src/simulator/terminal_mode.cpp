// Terminal mode 7-3: every line that arrives is shown on the display; every
// line typed on the logger (the simulator's stdin, or its script) is sent,
// ended by CR.
#include "simulator/terminal_mode.h"

namespace simulator {

std::optional<Duration> ScriptPause(std::string_view line) {
  constexpr std::string_view kPause = "@pause ";
  if (line.substr(0, kPause.size()) != kPause) return std::nullopt;
  double seconds = 0;
  if (!ParseSeconds(Trim(line.substr(kPause.size())), &seconds)) return std::nullopt;
  return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds));
}

void TerminalMode::Start(Output& out) {
  out.Note("terminal mode");
  for (const std::string& line : options_.script) {
    if (auto pause = ScriptPause(line)) {
      out.Pause(*pause);
    } else {
      Typed(line, out);
    }
  }
}

void TerminalMode::Received(std::string_view bytes, Output& out) {
  for (const std::string& line : splitter_.Add(bytes)) out.Note("<< " + Escape(line));
}

void TerminalMode::Typed(std::string_view line, Output& out) {
  out.Note(">> " + Escape(line));
  SendReply(faults_, out, std::string(line) + kCR);
}

}  // namespace simulator
