/*
 * Builds the mode object for a ModeKind, so that callers need only the Mode interface. The
 * receive, send and plotter modes keep references to the memory and faults passed in, which must
 * therefore outlive them.
 */
#include "simulator/modes.h"

#include "simulator/copy_program.h"
#include "simulator/plotter_mode.h"
#include "simulator/receive_mode.h"
#include "simulator/send_mode.h"
#include "simulator/terminal_mode.h"

namespace simulator {

std::unique_ptr<Mode> MakeMode(ModeKind kind, LoggerMemory& memory, Faults& faults, ModeOptions options) {
  switch (kind) {
    case ModeKind::kCopy: return std::make_unique<CopyProgram>(memory, faults, std::move(options));
    case ModeKind::kReceive: return std::make_unique<ReceiveMode>(memory, faults, std::move(options));
    case ModeKind::kSend: return std::make_unique<SendMode>(memory, faults, std::move(options));
    case ModeKind::kTerminal: return std::make_unique<TerminalMode>(faults, std::move(options));
    case ModeKind::kPlotter: return std::make_unique<PlotterMode>(memory, faults);
  }
  // Reached only by a value outside the enumerators.
  return nullptr;
}

}  // namespace simulator
