#pragma once
// A mode of the logger fed byte streams by hand, with its memory in a map:
// what it sends, notes and pauses is gathered for the checks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "simulator/faults.h"
#include "simulator/memory.h"
#include "simulator/modes.h"

namespace simtest {

using namespace simulator;

class Harness {
 public:
  explicit Harness(ModeKind kind, ModeOptions options = {}, std::vector<Fault> faults = {})
      : kind_(kind), options_(std::move(options)), faults_(std::move(faults)) {}

  MapMemory memory;
  std::vector<std::string> notes;
  std::vector<Duration> pauses;
  int cancels = 0;

  // Starts the mode; the bytes it sends.
  std::string Start() {
    mode_ = MakeMode(kind_, memory, faults_, options_);
    Output out;
    mode_->Start(out);
    return Gather(out);
  }
  // Bytes from the PC, in one piece; the bytes sent in answer.
  std::string Feed(std::string_view bytes) {
    Output out;
    mode_->Received(bytes, out);
    return Gather(out);
  }
  // The same bytes cut into the pieces that start at the given offsets.
  std::string FeedCut(std::string_view bytes, const std::vector<size_t>& cuts) {
    std::string sent;
    size_t from = 0;
    for (size_t cut : cuts) {
      sent += Feed(bytes.substr(from, cut - from));
      from = cut;
    }
    return sent + Feed(bytes.substr(from));
  }
  std::string Type(std::string_view line) {
    Output out;
    mode_->Typed(line, out);
    return Gather(out);
  }
  std::string End() {
    Output out;
    mode_->Ended(out);
    return Gather(out);
  }
  bool Noted(std::string_view part) const {
    for (const std::string& n : notes) {
      if (n.find(part) != std::string::npos) return true;
    }
    return false;
  }

 private:
  std::string Gather(Output& out) {
    std::string sent;
    for (Action& a : out.Take()) {
      switch (a.kind) {
        case Action::Kind::kSend: sent += a.text; break;
        case Action::Kind::kNote: notes.push_back(a.text); break;
        case Action::Kind::kPause: pauses.push_back(a.pause); break;
        case Action::Kind::kCancel: ++cancels; break;
      }
    }
    return sent;
  }

  ModeKind kind_;
  ModeOptions options_;
  Faults faults_;
  std::unique_ptr<Mode> mode_;
};

// A line as the copy program sends it: padded with blanks to the width,
// then CR.
inline std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text + "\r";
}

}  // namespace simtest
