#pragma once
// The component arithmetic of the line operations (F1 on the plot screen):
// a new line made from the difference of two lines recorded on the same
// stations, from the amplitude SQRT(Q*Q+I*I) of one line's two components,
// or from the amplitude of the difference.  The new line is appended to the
// store and shown in a panel of its own.
#include <string>
#include <string_view>

#include "korvel/korvel_state.h"
#include "store/survey_store.h"

namespace lineops {

enum class ArithmeticKind : char {
  kSubtract = 'S',  // line 1 - line 2
  kAdd = 'A',       // SQRT(Q*Q+I*I) of one line
  kBoth = 'B',      // SQRT(Q*Q+I*I) of line 1 - line 2
};

// A reading of this value or more is a skipped reading to the arithmetic.
constexpr float kArithmeticSkipFrom = 7000.0f;
// The conductivity is scaled by this before it is combined with the inphase.
constexpr float kCondToInphase = 0.259f;

// The most lines the store holds (the loading limit): the arithmetic adds
// no line beyond it.
constexpr int kMaxArithmeticLines = store::kMaxLoadedLines;

// Why two lines cannot be combined.
enum class PairFault {
  kNone,
  kGeometry,    // their readings do not lie on the same stations
  kComponents,  // their component codes differ
};

// Readings are paired with readings: comment markers of either line are
// passed over.  The lines have the same geometry when their first and last
// readings lie on equal stations and every reading of line 1 has a partner
// in line 2 on an equal station (line 2 may go on past line 1's last
// reading).  The geometry is checked before the components.
PairFault CheckLinePair(const store::SurveyStore& s, int line1, int line2);

// The default name offered for the new line: line 1's name + "X" while it
// is shorter than 8 characters, else line 1's name itself.
std::string DefaultNewLineName(std::string_view name1);

// The name typed for the new line: its first 8 characters without trailing
// blanks, or `fallback` when nothing is left.
std::string NewLineName(std::string_view typed, std::string_view fallback);

// Appends the new line `name` built from line 1 (and line 2 for kSubtract
// and kBoth; ignored for kAdd) and puts it into a new panel of its own; the
// pair is expected to have passed CheckLinePair.  Comment markers of line 1
// are copied in their places; line 2's markers are passed over.  The line
// ends early when line 2 has no reading left or the point table is full.
// Returns the new line's number, or 0 (nothing changed) when the line table
// is full or not one point fits.
int AppendArithmeticLine(store::SurveyStore& s, ArithmeticKind kind, int line1, int line2,
                         const std::string& name);

// The whole dialog on the prompt line: the kind, picking, the checks, the
// confirmation, the name and the new line.
void ComponentArithmetic(korvel::Korvel& k);

}  // namespace lineops
