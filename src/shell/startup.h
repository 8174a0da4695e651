#pragma once
#include "korvel/korvel_state.h"

namespace shell {

// Sets the graphics settings for a plot mode: 12, 9 or 2 (0 leaves them).
void SetGraphicsSettings(korvel::Korvel& k, int mode);

// The start-up text of a mode ("VGA  640 x 480", ...).
const char* StartupModeText(int mode);

// Tries 640x480, then 640x350, then 640x200.  False when the adapter has
// none of them; the fatal message is then on the screen.
bool GraphicsTrial(korvel::Korvel& k);

// Start-up up to the main menu: configuration, graphics trial, empty store.
// False after the fatal graphics message.
bool Startup(korvel::Korvel& k);

}  // namespace shell
