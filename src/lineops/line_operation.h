#pragma once
// The plot screen's line operations: one window listing the plotted lines,
// picking from it, and the operation chosen by the code.
#include <cstdint>

#include "korvel/korvel_state.h"

namespace lineops {

enum OperationCode : int16_t {
  kStatus = 0,
  kSave = 1,
  kParameters = 2,
  kArithmetic = 3,
  kSelect = 4,
  kMerge = 5,
};

// Results handed back in the code.
constexpr int16_t kRebuildPanels = 10;
constexpr int16_t kNoLineSelected = 9;
constexpr int16_t kTooFewLinesSelected = 8;

// Runs the operation on the graphics screen and puts the screen area it
// used back.  For select and merge the code may come back as 10, 9 or 8;
// neither leaves the code unchanged with no panel shown (it becomes 10).
// Saving (1) and the component arithmetic (3) leave the code as it is.
void LineOperation(korvel::Korvel& k, int16_t& code);

}  // namespace lineops
