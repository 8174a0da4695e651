#pragma once
// Putting a file written under a temporary name in place of its real name in
// one step, so that a reader never meets a half-written file under the real
// name and an older file stays whole until the new one is complete.
#include <string>
#include <string_view>

namespace platform {

// The temporary name a file to be written as `name` is written under first:
// beside it (same directory), hidden from directory listings.
std::string TemporaryNameFor(std::string_view name);

// Renames `from` to `to`, replacing a file of that name (names as users type
// them, see Files::HostPath).  DosError as the host reports it.
void RenameFile(std::string_view from, std::string_view to);

}  // namespace platform
