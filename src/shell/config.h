#pragma once
// KORVEL.INI: the eight profile colours and the plot-gaps setting, one
// number per line, in the current directory.
#include <string>

#include "korvel/korvel_state.h"

namespace shell {

inline constexpr const char* kConfigFileName = "KORVEL.INI";

// Reads the nine numbers.  A missing file, fewer than nine numbers, a field
// that is not a number or a number outside the 16-bit range gives all nine
// defaults.
void ReadConfig(korvel::Korvel& k);

// Writes the nine numbers.  The file is replaced only when the new one is
// complete; on failure the old one (or none) stays and platform::DosError
// is thrown.
void WriteConfig(korvel::Korvel& k);

// The one line that tells that the settings could not be written.
std::string ConfigNotWrittenText(int code);

}  // namespace shell
