#pragma once
#include <optional>
#include <string>
#include <vector>

#include "simulator/modes.h"

namespace simulator {

class SendMode : public Mode {
 public:
  SendMode(LoggerMemory& memory, Faults& faults, ModeOptions options);
  void Start(Output& out) override;
  void Received(std::string_view bytes, Output& out) override;
  void Typed(std::string_view line, Output& out) override;

 private:
  bool Select(const std::string& name, Output& out);
  void Answer(Output& out);

  LoggerMemory& memory_;
  Faults& faults_;
  ModeOptions options_;
  size_t index_ = 0;                 // the file of send_files being served
  std::string file_;
  std::vector<std::string> lines_;   // its lines through "&"
  size_t next_ = 0;                  // the line that answers the next "A"
  size_t sent_ = 0;                  // bytes of the file sent so far
  std::optional<uint64_t> stop_;     // stop-mid-file for this file
  bool stopped_ = false;
};

}  // namespace simulator
