/*
 * Turns a list of notes into one run of signed samples, placing each note by the running total of
 * seconds before it.
 */
#include "frontend/audio/square_wave.h"

#include <cmath>

namespace frontend {

std::vector<int16_t> SquareWave(const std::vector<platform::Note>& notes, int rate, int16_t amplitude) {
  std::vector<int16_t> samples;
  if (rate <= 0) return samples;
  double start_seconds = 0;
  for (const platform::Note& note : notes) {
    const double length = std::isfinite(note.seconds) && note.seconds > 0 ? note.seconds : 0;
    // Both ends are rounded from the running total, so rounding errors do not add up: three notes
    // of 0.0014 s at rate 1000 end at samples 1, 3 and 4, where rounding each length alone would
    // end at 3.
    const auto first = static_cast<size_t>(std::llround(start_seconds * rate));
    start_seconds += length;
    const auto end = static_cast<size_t>(std::llround(start_seconds * rate));
    if (end <= first) continue;
    samples.reserve(end);
    const bool audible = std::isfinite(note.hz) && note.hz > 0 && note.hz < rate / 2.0;
    if (!audible) {
      samples.resize(end, 0);
      continue;
    }
    const double cycles_per_sample = note.hz / rate;
    for (size_t i = 0; i < end - first; ++i) {
      const double phase = static_cast<double>(i) * cycles_per_sample;
      const bool high = phase - std::floor(phase) < 0.5;
      samples.push_back(high ? amplitude : static_cast<int16_t>(-amplitude));
    }
  }
  return samples;
}

}  // namespace frontend
