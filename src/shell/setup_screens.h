#pragma once
#include "korvel/korvel_state.h"

namespace shell {

// The three setup dialogs of the main menu; each works on page 3, a copy of
// the main screen, and leaves page 0 shown.
void SelectColours(korvel::Korvel& k);
void ChangeVideoSetup(korvel::Korvel& k);
void MercurySwitchDialog(korvel::Korvel& k);

// "VGA   640 X 480", "EGA   640 X 350", "CGA   640 X 200" or
// "No Graphic Mode" for a plot mode chosen in the video dialog.
std::string VideoSetupModeText(int mode);

}  // namespace shell
