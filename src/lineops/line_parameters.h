#pragma once
// The parameter dialog of one line: its name, dipole mode or orientation.
#include "korvel/korvel_state.h"

namespace lineops {

// Asks on the prompt line which parameter of `line` to change and changes
// it.  A new mode or orientation that the plot settings would hide makes
// that setting "B", so that the line stays in the plot.
void EditLineParameters(korvel::Korvel& k, int line);

}  // namespace lineops
