#pragma once
// The Contour File Menu ("Write File for Contour Package"): the format, file
// name, dipole mode, orientation, components and survey geometry of a
// contour package file, its creation and the viewer.
#include "korvel/korvel_state.h"

namespace output {

constexpr int kContourMainMenu = 1;
constexpr int kContourEndProgram = 2;

// Runs the menu until the user leaves it; returns 1 (back to the main menu)
// or 2 (end the program).  The settings start afresh on every call.
int ContourFileMenu(korvel::Korvel& k);

}  // namespace output
