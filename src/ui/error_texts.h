#pragma once
// Texts the file dialogs show for the DOS error numbers they know.  Each
// dialog has its own table (they differ in a few entries and in what they
// say for an unknown number); ErrorText looks a number up in one of them.
#include <span>
#include <string>
#include <string_view>

namespace ui {

struct ErrorTextEntry {
  int code;
  std::string_view text;
};

// What a dialog says for a number that is not in its table.
enum class UnknownError {
  kWithNumber,  // "An unexpected error has occured (" + number text + ")"
  kPlain,       // "An unexpected error has occured"
};

// The table of the Enter Data Files Menu, which the program's other file
// dialogs (the contour files) share.
extern const std::span<const ErrorTextEntry> kEnterDataFilesErrors;
// The table of the dialogs that write files (saving lines, converting
// logger files): the same with the disk-full and write-protection texts.
extern const std::span<const ErrorTextEntry> kWritingFilesErrors;

std::string ErrorText(std::span<const ErrorTextEntry> table, int code,
                      UnknownError unknown = UnknownError::kWithNumber);

// The text the Enter Data Files Menu shows for the error number.
std::string EnterDataFilesErrorText(int code);

}  // namespace ui
