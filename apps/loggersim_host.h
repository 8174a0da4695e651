#pragma once
// The host side of the logger simulator: its directory of logger files,
// the pseudo-terminal or device it serves, and the line settings.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "simulator/memory.h"

namespace loggersim {

// The logger's memory kept as the files of one directory. Files are
// replaced through a temporary file and a rename, so that a reader never
// sees half a file.
class DirectoryMemory : public simulator::LoggerMemory {
 public:
  explicit DirectoryMemory(std::filesystem::path dir) : dir_(std::move(dir)) {}
  std::optional<std::string> Read(const std::string& name) override;
  bool Write(const std::string& name, const std::string& bytes) override;
  std::vector<std::string> Names() override;

 private:
  std::filesystem::path dir_;
};

// A line: the descriptor the simulator reads and writes, and, for its own
// pseudo-terminal, the slave it keeps open itself.
struct Line {
  int fd = -1;
  int held_slave = -1;
  std::string path;  // the path the programs open
  bool own_pty = false;
};

// Opens a new pseudo-terminal with its slave set to raw 8N1 at the baud
// rate; the slave stays open in the simulator, so its settings hold while
// programs open and close it. Nothing and an error text on failure.
std::optional<Line> OpenPty(long baud, std::string* error);
// Opens a device (a serial port, or one end of a socat pair) and sets it
// to raw 8N1 at the baud rate when it is a terminal.
std::optional<Line> OpenDevice(const std::string& path, long baud, std::string* error);
void CloseLine(Line& line);
// Gives the other side up to a second to take what was written (a pty
// throws away what is unread when it is closed).
void DrainLine(const Line& line);

// Whether the baud rate is one the host's terminal settings know.
bool KnownBaud(long baud);

}  // namespace loggersim
