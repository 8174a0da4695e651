#include "frontend/headless/headless.h"

namespace frontend {

void HeadlessFrontend::Pump(platform::VirtualPC& pc, bool block) {
  if (!block) {
    // Time passes while a program polls; only a virtual clock is moved
    // (a real one moves by itself).
    if (auto* clock = dynamic_cast<platform::VirtualClock*>(&pc.clock())) clock->Advance(kPollSeconds);
  }
  feeder_.Feed(pc.keyboard());
  if (block && pc.keyboard().empty()) throw platform::ScriptEnded{};
}

}  // namespace frontend
