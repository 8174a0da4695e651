#pragma once
#include <string>
#include <vector>

#include "simulator/lines.h"
#include "simulator/modes.h"

namespace simulator {

// Received files are kept with CR LF after every line, "#" included.
class ReceiveMode : public Mode {
 public:
  ReceiveMode(LoggerMemory& memory, Faults& faults, ModeOptions options);
  void Start(Output& out) override;
  void Received(std::string_view bytes, Output& out) override;
  void Ended(Output& out) override;

 private:
  void Ask(Output& out);
  void Keep(const std::string& name, Output& out);

  LoggerMemory& memory_;
  Faults& faults_;
  ModeOptions options_;
  LineSplitter splitter_;
  std::vector<std::string> lines_;
};

}  // namespace simulator
