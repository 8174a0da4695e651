#pragma once
// KORVEL.INI: the eight profile colours and the plot-gaps setting, one
// number per line, in the current directory.
#include "korvel/korvel_state.h"

namespace shell {

inline constexpr const char* kConfigFileName = "KORVEL.INI";

// Reads the nine numbers.  A missing file, fewer than nine numbers, a field
// that is not a number or a number outside the 16-bit range gives all nine
// defaults.
void ReadConfig(korvel::Korvel& k);

// Writes the nine numbers (created or truncated).  Throws platform::DosError.
void WriteConfig(korvel::Korvel& k);

}  // namespace shell
