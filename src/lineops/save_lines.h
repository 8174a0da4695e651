#pragma once
// Saving lines (F9 on the plot screen): a file name asked for on the prompt
// line, an existing file overwritten only when the user says so, lines
// picked from the window (or all of them) and written, in the order picked,
// to a new data file.
#include <span>
#include <string>

#include "ui/error_texts.h"
#include "korvel/korvel_state.h"

namespace lineops {

// The texts saving shows for the DOS error numbers; any other number is
// "An unexpected error has occured".
extern const std::span<const ui::ErrorTextEntry> kSaveErrors;
std::string SaveErrorText(int code);

// The whole dialog.  A file error shows its text and starts the dialog again
// from the name prompt; Esc at the name prompt or while picking ends it.  A
// file an error stopped part way stays on disk as far as it was written.
void SaveLines(korvel::Korvel& k);

}  // namespace lineops
