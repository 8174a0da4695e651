#pragma once
#include "korvel/korvel_state.h"

namespace shell {

// Runs the main menu until the program ends; returns the exit status.
int MainMenu(korvel::Korvel& k);

// Draws the whole main screen with item 1 highlighted.
void DrawMainScreen(korvel::Korvel& k);

// Rewrites the status block (profiles, data points, comments) and the setup
// block (mercury switch, video mode, colour display).
void WriteStatusValues(korvel::Korvel& k);

// End Program: the configuration is written and the screen cleared.
// status: the exit status (not 0 when the system asked the program to end).
[[noreturn]] void EndProgram(korvel::Korvel& k, int status = 0);

}  // namespace shell
