#pragma once
// The speaker's sound as samples: the notes of a sound event turned into a
// square wave, the way the PC's timer drives its speaker.
#include <cstdint>
#include <vector>

#include "platform/speaker.h"

namespace frontend {

// Loud enough to hear, soft enough not to startle: about a fifth of full
// scale.
constexpr int16_t kSquareAmplitude = 6000;

// The notes one after another as mono signed 16-bit samples at `rate`
// samples per second.  A note starts at the sample nearest its start time
// (the sum of the lengths before it), so a long tune does not drift and the
// whole sound takes round(total seconds x rate) samples.  Within a note the
// wave starts high and changes sign every half period; a note of 0 Hz (a
// rest), a negative or non-finite frequency, or one too high to be sampled
// at this rate (at or above rate / 2) is silence.
std::vector<int16_t> SquareWave(const std::vector<platform::Note>& notes, int rate,
                                int16_t amplitude = kSquareAmplitude);

}  // namespace frontend
