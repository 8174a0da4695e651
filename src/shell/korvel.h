#pragma once
#include "platform/pc.h"

namespace korvel {
struct Korvel;
}

namespace shell {

// Runs KORVEL on the PC from start-up to its end.  Returns the exit status
// (End Program, the fatal graphics message); switching to the companion
// throws platform::ProgramSwitch.
int RunKorvel(platform::VirtualPC& pc);

// The same for a program state made by the caller (tests fill its store).
int RunKorvel(korvel::Korvel& k);

}  // namespace shell
