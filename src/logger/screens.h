#pragma once
// KORVEL's two screens that talk to the logger: the communication test and
// loading a program or format file into the logger.
#include <string>
#include <string_view>

#include "platform/errors.h"
#include "session/session.h"

namespace logger {

// Main-menu item "Polycorder Communication Test"; returns to the menu on
// Esc at the direction prompt.
void CommunicationTest(session::Session& s);

// Main-menu item "Load Polycorder 720 from PC"; returns to the menu on Esc
// at the file prompt.
void LoadPolycorderFromPc(session::Session& s);

// The count text shown after the line counter for the file name typed.
std::string CountText(std::string_view file_name);

// A link or file error as a message window: the error's text, and on the
// second line what the platform says about it (which device, the dialout
// group), then a key wait; the screen comes back as it was.
void ShowLinkError(session::Session& s, const platform::DosError& e, int source_page,
                   int work_page);

}  // namespace logger

namespace logger {

// Main-menu item "Convert DL Files to KORVEL Format": the File Conversion
// Menu; returns to the main menu on Esc.
void FileConversionMenu(session::Session& s);

}  // namespace logger
