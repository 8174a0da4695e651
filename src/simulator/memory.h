#pragma once
// The logger's memory: its files by name. The simulator program keeps them
// in a directory (apps/loggersim_files.cpp); tests keep them in a map.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace simulator {

class LoggerMemory {
 public:
  virtual ~LoggerMemory() = default;
  // The bytes of the file, nothing when the logger does not hold it. Only
  // called with names that IsSafeName accepts.
  virtual std::optional<std::string> Read(const std::string& name) = 0;
  // Keeps the bytes as the whole file (replacing an older one); whether it
  // worked. Only called with names that IsSafeName accepts.
  virtual bool Write(const std::string& name, const std::string& bytes) = 0;
  // The names of all files held, in any order.
  virtual std::vector<std::string> Names() = 0;
};

// A memory held in a map, for tests and for runs without a directory.
class MapMemory : public LoggerMemory {
 public:
  std::optional<std::string> Read(const std::string& name) override;
  bool Write(const std::string& name, const std::string& bytes) override;
  std::vector<std::string> Names() override;

  std::map<std::string, std::string> files;
  std::vector<std::string> reads;  // every name asked for, in order
};

// The survey names the logger holds: every X for which both "H" + X and
// "D" + X are held, sorted.
std::vector<std::string> SurveyNames(LoggerMemory& memory);

}  // namespace simulator
