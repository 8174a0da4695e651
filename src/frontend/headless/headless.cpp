#include "frontend/headless/headless.h"

namespace frontend {

void HeadlessFrontend::Pump(platform::VirtualPC& pc, bool block) {
  if (!block) {
    // Time passes while a program polls (a real clock moves by itself).
    pc.clock().Waited(kPollSeconds);
  }
  feeder_.Feed(pc.keyboard());
  if (block && pc.keyboard().empty()) throw platform::ScriptEnded{};
}

}  // namespace frontend
