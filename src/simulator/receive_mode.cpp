// Receive mode 3-2: the logger asks for each line of a program file with
// an empty line (its mating call CR) and keeps the lines until the line
// "#", which ends the file. Then it asks again, for the next file.
#include "simulator/receive_mode.h"

namespace simulator {

ReceiveMode::ReceiveMode(LoggerMemory& memory, Faults& faults, ModeOptions options)
    : memory_(memory), faults_(faults), options_(std::move(options)) {}

void ReceiveMode::Start(Output& out) {
  out.Note("receive mode: waiting for a file to keep as " + options_.receive_name);
  Ask(out);
}

void ReceiveMode::Ask(Output& out) { SendReply(faults_, out, std::string(1, kCR)); }

void ReceiveMode::Received(std::string_view bytes, Output& out) {
  for (std::string& line : splitter_.Add(bytes)) {
    if (lines_.empty()) out.Note("receiving a file");
    lines_.push_back(std::move(line));
    if (lines_.back() == "#") {
      Keep(options_.receive_name, out);
      out.Note("kept " + options_.receive_name + " (" + std::to_string(lines_.size()) + " lines)");
      lines_.clear();
    }
    Ask(out);
  }
}

void ReceiveMode::Ended(Output& out) {
  if (splitter_.pending().size() > 0) lines_.push_back(splitter_.pending());
  if (lines_.empty()) return;
  // The line went before "#": what came is kept apart, never in place of a
  // whole file received earlier.
  const std::string name = options_.receive_name + ".PART";
  Keep(name, out);
  out.Note("line ended before \"#\": " + std::to_string(lines_.size()) + " lines kept as " + name);
  lines_.clear();
}

void ReceiveMode::Keep(const std::string& name, Output& out) {
  std::string bytes;
  for (const std::string& line : lines_) bytes += line + "\r\n";
  if (!memory_.Write(name, bytes)) out.Note("could not write " + name);
}

}  // namespace simulator
