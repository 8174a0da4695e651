#pragma once
// Names in a folder found with letter case ignored, without reading the
// whole folder for every name looked up.
//
// The first lookup in a folder reads its listing into an index of names by
// their lower-case letters; later lookups are answered from the index.  The
// index is kept true by the host's change notices for the folder (inotify),
// which report every entry made, removed or renamed there, by this program
// or by any other, before the call that made the change returns; the notices
// are taken in before each lookup.  A folder is read again when the notices
// were lost (their queue overflowed), when the path names another folder
// than before, or when the folder's modification time moved without a
// notice (a file system whose changes by other machines are not reported).
// Where the notices cannot be had, every lookup reads the folder.
#include <string>

namespace platform {

// The entry of folder `dir` whose name equals `name` apart from letter case
// (A-Z, a-z); "" when there is none or the folder cannot be read.  With
// several candidates: the first in byte order.
std::string FindInFolderFolded(const std::string& dir, const std::string& name);

// Lookups from now on read the folder every time (false), or use the index
// (true, the default; the indexes kept meanwhile are brought up to date).
// Only the speed differs; for tests that compare them.
void UseFolderIndex(bool on);

}  // namespace platform
