#pragma once
// Writing a whole host file (a path as the host names it) so that it is
// never seen half written: the bytes go to a hidden file beside it, which
// takes the name only once everything is on the disk.  An older file of
// the name stays as it was when anything fails.
#include <string>
#include <string_view>

namespace platform {

// True when written; false with errno set (nothing left behind).
bool ReplaceHostFile(const std::string& path, std::string_view bytes);

}  // namespace platform
