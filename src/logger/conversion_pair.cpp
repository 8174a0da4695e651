// The conversion of one pair as both programs run it, around the algorithm
// of conversion.cpp: what the screen shows, and the output written under a
// temporary name until it is complete.
#include "logger/conversion.h"
#include "platform/errors.h"
#include "platform/rename.h"
#include "session/session.h"

namespace logger {

ConversionResult ConvertLoggerPair(session::Session& s, const std::string& header_name,
                                   const std::string& data_name, const std::string& output_name,
                                   bool tell_no_lines) {
  auto& files = s.pc.files();
  auto& ui = s.ui;
  const bool had_output = files.Exists(output_name);
  const std::string temp = platform::TemporaryNameFor(output_name);
  ConversionResult result;
  try {
    result = ConvertLoggerFiles(files, header_name, data_name, temp, ui.variant(),
                                [&](const std::string& line) {
                                  ui.SetColour(12, 0);
                                  ui.ClearRows(22, 22);
                                  ui.PrintCentred("Currently converts line " + line + " from file " +
                                                      data_name,
                                                  22);
                                });
    platform::RenameFile(temp, output_name);
  } catch (const platform::DosError&) {
    // What was written stays only where it replaces nothing.
    try {
      if (files.Exists(temp)) {
        if (had_output) {
          files.Delete(temp);
        } else {
          platform::RenameFile(temp, output_name);
        }
      }
    } catch (const platform::DosError&) {
    }
    ui.SetColour(7, 0);
    throw;
  }
  if (result.no_lines && tell_no_lines) {
    ui.ShowMessage(1, 0, 3, "There is no lines in file (H)" + data_name, std::string_view(), 10, 10);
  }
  ui.SetColour(7, 0);
  s.pc.Tone(50, 1);
  return result;
}

}  // namespace logger
