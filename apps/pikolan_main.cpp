// PIKOLAN: `pikolan [options] [FOLDER]` starts in FOLDER when one is given
// (file names given to the options are taken from where it was started).
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "frontend/run.h"
#include "transfer/pikolan.h"

namespace {

// These options' values are file names, which main must make absolute before chdir changes what a
// relative name refers to.
bool TakesFile(const std::string& option) {
  return option == "--keys" || option == "--screen-dump" || option == "--attr-dump" || option == "--png" ||
         option == "--sound-log" || option == "--sound-log-append";
}

// If the path cannot be made absolute, it comes back as given.
std::string Absolute(const std::string& path) {
  std::error_code ec;
  const auto abs = std::filesystem::absolute(path, ec);
  return ec ? path : abs.string();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  std::string folder;
  for (size_t i = 1; i < args.size(); ++i) {
    std::string& a = args[i];
    if (a.rfind("--", 0) == 0) {
      const size_t eq = a.find('=');
      if (eq != std::string::npos) {
        // Started in /home/u, "--png=a.png" becomes "--png=/home/u/a.png"; other options keep
        // their value as typed.
        if (TakesFile(a.substr(0, eq))) a = a.substr(0, eq + 1) + Absolute(a.substr(eq + 1));
      } else if (i + 1 < args.size() && (TakesFile(a) || a == "--frontend" || a == "--adapter")) {
        if (TakesFile(a)) args[i + 1] = Absolute(args[i + 1]);
        // Steps over the option's value, which would otherwise be taken for the folder.
        ++i;
      }
      continue;
    }
    if (a.rfind("-", 0) == 0 || !folder.empty()) continue;  // left for the option parser to refuse
    folder = a;
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
    // The erase moved the next argument into slot i, so the loop's ++i must land on it again; i is
    // at least 1 here, so this cannot wrap.
    --i;
  }
  // Comes after the loop because Absolute resolves against the current directory.
  if (!folder.empty() && chdir(folder.c_str()) != 0) {
    std::cerr << "pikolan: cannot start in " << folder << ": " << std::strerror(errno) << '\n';
    return 2;
  }
  // The pointers lead into the strings of args, which must stay unchanged while RunProgram runs;
  // the closing null, as in argv, is not counted.
  std::vector<char*> out;
  for (std::string& a : args) out.push_back(a.data());
  out.push_back(nullptr);
  return frontend::RunProgram(
      static_cast<int>(args.size()), out.data(),
      {"pikolan", "korvel", [](platform::VirtualPC& pc) { return transfer::RunPikolan(pc); }});
}
