#pragma once
// The scripted front end: types a key script ahead of the program and ends
// the run when the program waits for a key the script does not have.
#include <vector>

#include "frontend/input/keyscript.h"
#include "platform/pc.h"

namespace frontend {

class HeadlessFrontend : public ScriptedFrontend {
 public:
  // How far a virtual clock moves each time the program polls the keyboard
  // without waiting, so that loops which poll until a time has passed end.
  static constexpr double kPollSeconds = 0.01;

  explicit HeadlessFrontend(std::vector<platform::Key> script = {}) : feeder_(std::move(script)) {}

  // One script key whenever the keyboard queue is empty.  A blocking pump
  // with the script used up throws platform::ScriptEnded.
  void Pump(platform::VirtualPC& pc, bool block) override;

  const ScriptFeeder& feeder() const override { return feeder_; }

 private:
  ScriptFeeder feeder_;
};

}  // namespace frontend
