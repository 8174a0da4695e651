#pragma once
// The logger's side of each serial exchange, as pure state machines: bytes
// from the PC in, actions (bytes to send, pauses, notes) out.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "simulator/faults.h"
#include "simulator/memory.h"
#include "simulator/output.h"

namespace simulator {

enum class ModeKind { kCopy, kReceive, kSend, kTerminal, kPlotter };

struct ModeOptions {
  // The copy program waits this long before each count reply, so that the
  // reply never arrives while the PC is still emptying its receive queue
  // right after its request or its "go".
  Duration turnaround = std::chrono::milliseconds(20);
  // Send mode: the files served one after the other, each through its "&".
  std::vector<std::string> send_files;
  // Receive mode: the name under which a received program file is kept.
  std::string receive_name = "RECEIVED.720";
  // Terminal mode: lines sent at the start, each followed by CR; a line
  // "@pause SECONDS" is not sent but keeps the line quiet that long.
  std::vector<std::string> script;
};

class Mode {
 public:
  virtual ~Mode() = default;
  // The mode begins (the logger's mode is started).
  virtual void Start(Output&) {}
  // Bytes arrived from the PC, in any pieces.
  virtual void Received(std::string_view bytes, Output& out) = 0;
  // A line typed on the simulator's own keyboard (its stdin).
  virtual void Typed(std::string_view, Output&) {}
  // The line is gone for good (the run ends).
  virtual void Ended(Output&) {}
};

std::unique_ptr<Mode> MakeMode(ModeKind kind, LoggerMemory& memory, Faults& faults, ModeOptions options);

// The count reply of the copy program: the number right-aligned in 10
// columns, then CR; the PC waits for at least 10 characters.
std::string CountReply(long count);

// The shortest lines the PC's fast copy can take line by line: it reads a
// line once this many characters wait.
inline constexpr size_t kHeaderLineWidth = 80;
inline constexpr size_t kDataLineWidth = 6;
inline constexpr size_t kDirectoryLineWidth = 10;

// The name of the copy program's directory file.
inline constexpr std::string_view kDirectoryFile = "FILEDIR";
// The request that ends an "ALL" run; it gets no reply.
inline constexpr std::string_view kEndOfRun = "XXXXX????";

}  // namespace simulator
