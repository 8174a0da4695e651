/*
 * Holds the logger's files in a map and finds complete surveys in any LoggerMemory by pairing file
 * names.
 */
#include "simulator/memory.h"

#include <algorithm>
#include <set>

namespace simulator {

std::optional<std::string> MapMemory::Read(const std::string& name) {
  // Noted before the lookup, so names that are not held are recorded too.
  reads.push_back(name);
  auto it = files.find(name);
  if (it == files.end()) return std::nullopt;
  return it->second;
}

bool MapMemory::Write(const std::string& name, const std::string& bytes) {
  files[name] = bytes;
  return true;
}

std::vector<std::string> MapMemory::Names() {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files) names.push_back(name);
  return names;
}

std::vector<std::string> SurveyNames(LoggerMemory& memory) {
  std::vector<std::string> all = memory.Names();
  std::set<std::string> held(all.begin(), all.end());
  std::vector<std::string> surveys;
  for (const std::string& name : all) {
    // "HABC" counts only if "DABC" is held as well, and yields "ABC"; a bare "H" has no survey
    // name.
    if (name.size() > 1 && name[0] == 'H' && held.count("D" + name.substr(1))) {
      surveys.push_back(name.substr(1));
    }
  }
  // Names promises no order, so the result is sorted here.
  std::sort(surveys.begin(), surveys.end());
  return surveys;
}

}  // namespace simulator
