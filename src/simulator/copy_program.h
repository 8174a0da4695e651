/*
 * Answers a PC's file requests as a small state machine. Received cuts the bytes into lines, and
 * Line acts on each according to state_: a request loads a file and sends its count, a "go" sends
 * the lines, and the next one moves on to the file in next_, if there is one.
 */
#pragma once
#include <string>
#include <vector>

#include "simulator/lines.h"
#include "simulator/modes.h"

namespace simulator {

class CopyProgram : public Mode {
 public:
  CopyProgram(LoggerMemory& memory, Faults& faults, ModeOptions options);
  void Start(Output& out) override;
  void Received(std::string_view bytes, Output& out) override;

 private:
  enum class State { kWaitRequest, kWaitGo, kWaitGoAfterFile };
  void Line(const std::string& line, Output& out);
  void Request(const std::string& name, Output& out);
  bool Load(const std::string& name, size_t width);
  void Count(long count, Output& out);
  void Missing(const std::string& name, Output& out);
  void SendFile(Output& out);

  // Held by reference, so both must outlive this object.
  LoggerMemory& memory_;
  Faults& faults_;
  ModeOptions options_;
  LineSplitter splitter_;
  State state_ = State::kWaitRequest;
  std::string file_;                 // the file loaded
  std::vector<std::string> lines_;   // its lines as they go out
  std::string next_;                 // the data file still to come
};

}  // namespace simulator
