// The resident copy program DUMP. It shows READY, then serves requests:
//   name CR   -> count reply of "H" + name; after "go" the header file's
//                lines; after the next "go" the count reply of "D" + name;
//                after "go" its lines; the last "go" ends the pair.
//   ALL CR    -> count reply of FILEDIR, after "go" its lines.
//   XXXXX???? -> the end of an "ALL" run; no reply.
// A file the program does not hold is answered with the count -1, and the
// program waits for the next request. "go" is the line " 10 ".
#include "simulator/copy_program.h"
#include "simulator/lines.h"

namespace simulator {

std::string CountReply(long count) {
  std::string digits = std::to_string(count);
  std::string reply(digits.size() < 10 ? 10 - digits.size() : 0, ' ');
  return reply + digits + kCR;
}

CopyProgram::CopyProgram(LoggerMemory& memory, Faults& faults, ModeOptions options)
    : memory_(memory), faults_(faults), options_(std::move(options)) {}

void CopyProgram::Start(Output& out) {
  out.Note("READY");
  out.Send(std::string("READY") + kCR);
}

void CopyProgram::Received(std::string_view bytes, Output& out) {
  for (const std::string& line : splitter_.Add(bytes)) Line(Trim(line), out);
}

bool CopyProgram::Load(const std::string& name, size_t width) {
  file_ = name;
  lines_.clear();
  if (!IsSafeName(name)) return false;
  if (auto bytes = memory_.Read(name)) {
    for (std::string& line : SplitLines(*bytes)) {
      if (line == "&") break;  // the PC writes the end mark itself
      lines_.push_back(std::move(line));
    }
  } else if (name == kDirectoryFile) {
    // No directory file of its own: the program lists every pair it holds.
    lines_ = SurveyNames(memory_);
  } else {
    return false;
  }
  for (std::string& line : lines_) {
    if (line.size() < width) line.resize(width, ' ');
  }
  return true;
}

void CopyProgram::Request(const std::string& name, Output& out) {
  next_.clear();
  if (name == "ALL") {
    Load(std::string(kDirectoryFile), kDirectoryLineWidth);
    out.Note("request ALL: " + std::string(kDirectoryFile) + " of " + std::to_string(lines_.size()) + " lines");
    Count(lines_.size(), out);
    state_ = State::kWaitGo;
    return;
  }
  if (!Load("H" + name, kHeaderLineWidth)) {
    Missing("H" + name, out);
    return;
  }
  next_ = "D" + name;
  out.Note("request " + Escape(name) + ": H" + Escape(name) + " of " + std::to_string(lines_.size()) + " lines");
  Count(lines_.size(), out);
  state_ = State::kWaitGo;
}

void CopyProgram::Count(long count, Output& out) {
  out.Pause(options_.turnaround);
  SendReply(faults_, out, CountReply(count));
}

void CopyProgram::Missing(const std::string& name, Output& out) {
  out.Note((IsSafeName(name) ? "not held: " : "refused unsafe name: ") + Escape(name));
  Count(-1, out);
  state_ = State::kWaitRequest;
  next_.clear();
}

void CopyProgram::SendFile(Output& out) {
  std::string bytes;
  for (const std::string& line : lines_) bytes += line + kCR;
  if (auto stop = faults_.TakeStop(file_); stop && *stop < bytes.size()) {
    out.Note("misbehaving: stops " + file_ + " after " + std::to_string(*stop) + " bytes");
    bytes.resize(*stop);
  }
  out.Note("sending " + file_ + " (" + std::to_string(lines_.size()) + " lines)");
  out.Send(std::move(bytes));
  state_ = State::kWaitGoAfterFile;
}

void CopyProgram::Line(const std::string& line, Output& out) {
  const bool go = line == "10";
  switch (state_) {
    case State::kWaitRequest:
      if (line.empty() || go) return;  // stray CR or "go": nothing asked
      if (line == kEndOfRun) {
        out.Note("end of the ALL run");
        return;
      }
      Request(line, out);
      return;
    case State::kWaitGo:
      if (go) {
        SendFile(out);
        return;
      }
      break;
    case State::kWaitGoAfterFile:
      if (go) {
        state_ = State::kWaitRequest;
        if (!next_.empty()) {
          std::string data = next_;
          next_.clear();
          if (!Load(data, kDataLineWidth)) {
            Missing(data, out);
            return;
          }
          Count(lines_.size(), out);
          state_ = State::kWaitGo;
        }
        return;
      }
      break;
  }
  if (line.empty()) return;
  // Anything else while a pair is under way: the PC has started over, so
  // what is still queued is dropped and the line is a new request.
  out.Cancel();
  state_ = State::kWaitRequest;
  out.Note("new request before the last one ended");
  Line(line, out);
}

}  // namespace simulator
