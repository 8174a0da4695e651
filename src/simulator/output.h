#pragma once
// What a mode of the logger asks for in answer to what arrived: bytes to
// send, pauses on the line, notes for the logger's display, and the
// cancelling of what is still queued.
#include <chrono>
#include <string>
#include <vector>

namespace simulator {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;
using Duration = Clock::duration;

struct Action {
  enum class Kind {
    kSend,    // bytes onto the line, in order, after what is queued
    kPause,   // the line stays quiet this long before the next bytes
    kNote,    // a line for the display (and the transcript); not sent
    kCancel,  // drop every byte and pause still queued
  };
  Kind kind;
  std::string text;
  Duration pause{};
};

class Output {
 public:
  void Send(std::string bytes) { actions_.push_back({Action::Kind::kSend, std::move(bytes), {}}); }
  void Pause(Duration d) { actions_.push_back({Action::Kind::kPause, {}, d}); }
  void Note(std::string text) { actions_.push_back({Action::Kind::kNote, std::move(text), {}}); }
  void Cancel() { actions_.push_back({Action::Kind::kCancel, {}, {}}); }

  const std::vector<Action>& actions() const { return actions_; }
  std::vector<Action> Take() { return std::move(actions_); }

 private:
  std::vector<Action> actions_;
};

}  // namespace simulator
