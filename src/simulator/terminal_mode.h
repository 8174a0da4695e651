#pragma once
#include <optional>
#include <string_view>

#include "simulator/lines.h"
#include "simulator/modes.h"

namespace simulator {

// The pause a script line "@pause SECONDS" asks for; nothing for any other
// line (a line starting with "@" that is not a valid pause included).
std::optional<Duration> ScriptPause(std::string_view line);

class TerminalMode : public Mode {
 public:
  TerminalMode(Faults& faults, ModeOptions options) : faults_(faults), options_(std::move(options)) {}
  void Start(Output& out) override;
  void Received(std::string_view bytes, Output& out) override;
  void Typed(std::string_view line, Output& out) override;

 private:
  Faults& faults_;
  ModeOptions options_;
  LineSplitter splitter_;
};

}  // namespace simulator
