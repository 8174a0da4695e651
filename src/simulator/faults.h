#pragma once
// Misbehaviours on request, so that tests can show what the programs do
// when the logger fails them. All are counted, never random.
//
//   drop-reply:N              the N-th reply is not sent
//   stall:N:SECONDS           the line stays quiet SECONDS before the N-th reply
//   garbage:N                 the N-th reply is replaced by a line of garbage
//   stop-mid-file:NAME:BYTES  sending file NAME stops after BYTES bytes (once)
//   close-after:BYTES         the line is closed after BYTES bytes were sent
//
// A reply is what a mode sends in answer to one request: the count reply of
// the copy program, the line that answers one "A" in send mode, the empty
// line that asks for the next line in receive mode (the first one, sent at
// the start, is reply 1), and each line sent in terminal mode.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "simulator/output.h"

namespace simulator {

struct Fault {
  enum class Kind { kDropReply, kStall, kGarbage, kStopMidFile, kCloseAfter };
  Kind kind;
  uint64_t count = 0;     // reply number (1-based) or byte count
  double seconds = 0;     // stall
  std::string file;       // stop-mid-file
};

// Parses one --misbehave value; on failure returns nothing and sets error.
std::optional<Fault> ParseFault(std::string_view text, std::string* error);

// The garbage sent in place of a reply: non-printing and high bytes, a
// few letters and signs, ended by CR so that it completes a line.
std::string_view GarbageLine();

// The fate of one reply.
struct ReplyPlan {
  uint64_t number = 0;
  bool drop = false;
  bool garbage = false;
  Duration stall{};
};

class Faults {
 public:
  Faults() = default;
  explicit Faults(std::vector<Fault> faults) : faults_(std::move(faults)) {}

  // Counts one more reply and says what becomes of it.
  ReplyPlan NextReply();
  // The byte count at which sending this file stops, when that is still to
  // happen; the first call that returns a count uses the fault up.
  std::optional<uint64_t> TakeStop(const std::string& file);
  // The byte count after which the line is closed.
  std::optional<uint64_t> CloseAfter() const;

 private:
  std::vector<Fault> faults_;
  std::vector<bool> used_;
  uint64_t replies_ = 0;
};

// Sends one reply as the faults decide, with a note for every misbehaviour.
void SendReply(Faults& faults, Output& out, std::string bytes);

}  // namespace simulator
