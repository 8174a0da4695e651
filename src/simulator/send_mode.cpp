// Send mode 2-2: the logger answers each "A" from the PC with the next line
// of the selected file, ended by CR; the file ends with a line "&" (added
// when the file has none, since the PC stops only there). After the "&"
// the next file of the list is selected, and after the last the first.
// A name typed on the simulator's keyboard selects that file instead.
#include "simulator/send_mode.h"

#include "simulator/lines.h"

namespace simulator {

SendMode::SendMode(LoggerMemory& memory, Faults& faults, ModeOptions options)
    : memory_(memory), faults_(faults), options_(std::move(options)) {}

void SendMode::Start(Output& out) {
  if (options_.send_files.empty()) {
    out.Note("send mode: no file to send");
    return;
  }
  Select(options_.send_files[0], out);
}

bool SendMode::Select(const std::string& name, Output& out) {
  std::optional<std::string> bytes;
  if (IsSafeName(name)) bytes = memory_.Read(name);
  if (!bytes) {
    out.Note("send mode: no file " + Escape(name));
    return false;
  }
  file_ = name;
  lines_.clear();
  for (std::string& line : SplitLines(*bytes)) {
    lines_.push_back(std::move(line));
    if (lines_.back() == "&") break;
  }
  if (lines_.empty() || lines_.back() != "&") lines_.push_back("&");
  next_ = 0;
  sent_ = 0;
  stopped_ = false;
  stop_ = faults_.TakeStop(name);
  out.Note("send mode: " + name + " selected (" + std::to_string(lines_.size()) + " lines with \"&\")");
  return true;
}

void SendMode::Received(std::string_view bytes, Output& out) {
  for (char c : bytes) {
    if (c == 'A') Answer(out);
  }
}

void SendMode::Typed(std::string_view line, Output& out) {
  std::string name = Trim(line);
  if (name.empty()) return;
  for (size_t i = 0; i < options_.send_files.size(); ++i) {
    if (options_.send_files[i] == name) index_ = i;
  }
  Select(name, out);
}

void SendMode::Answer(Output& out) {
  if (stopped_ || lines_.empty()) return;
  std::string reply = lines_[next_] + kCR;
  if (stop_ && sent_ + reply.size() > *stop_) {
    reply.resize(*stop_ - sent_);
    stopped_ = true;
    out.Note("misbehaving: stops " + file_ + " after " + std::to_string(*stop_) + " bytes");
    if (!reply.empty()) out.Send(std::move(reply));
    return;
  }
  sent_ += reply.size();
  SendReply(faults_, out, std::move(reply));
  if (++next_ == lines_.size()) {
    out.Note("send mode: " + file_ + " sent");
    next_ = 0;  // the same file again should the next one be gone
    sent_ = 0;
    if (!options_.send_files.empty()) {
      index_ = (index_ + 1) % options_.send_files.size();
      Select(options_.send_files[index_], out);
    }
  }
}

}  // namespace simulator
