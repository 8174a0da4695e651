// The speaker's square wave: lengths, periods and silences.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "frontend/audio/square_wave.h"

namespace frontend {
namespace {

using platform::Note;

// Sample positions where the wave changes sign within [from, to).
std::vector<size_t> SignChanges(const std::vector<int16_t>& s, size_t from, size_t to) {
  std::vector<size_t> at;
  for (size_t i = from + 1; i < to; ++i)
    if ((s[i] > 0) != (s[i - 1] > 0)) at.push_back(i);
  return at;
}

TEST(SquareWave, ToneHasItsPeriodAndLength) {
  struct Case {
    double hz;
    double seconds;
    int rate;
  };
  const std::vector<Case> cases = {
      {440, 0.5, 44100},            // A4
      {800, 0.25, 48000},           // the beep
      {500, 1 / 18.2, 44100},       // a one-tick wrong-key tone
      {50, 2 / 18.2, 22050},        // a low two-tick tone
      {261.6255653, 0.075, 44100},  // C4, a sixteenth note at tempo 200
      {3000, 0.1, 8000},            // near the top of what the rate holds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hz << " Hz " << c.seconds << " s at " << c.rate);
    const std::vector<int16_t> s = SquareWave({Note{c.hz, c.seconds}}, c.rate);
    ASSERT_EQ(s.size(), static_cast<size_t>(std::llround(c.seconds * c.rate)));
    for (int16_t v : s) ASSERT_TRUE(v == kSquareAmplitude || v == -kSquareAmplitude) << v;
    EXPECT_EQ(s.front(), kSquareAmplitude);  // starts high
    const std::vector<size_t> changes = SignChanges(s, 0, s.size());
    ASSERT_GE(changes.size(), 3u);
    // Half periods: every sign change within a sample of where it belongs,
    // so the pitch holds over the whole tone.
    const double half = c.rate / (2.0 * c.hz);
    for (size_t k = 0; k < changes.size(); ++k)
      ASSERT_NEAR(static_cast<double>(changes[k]), (k + 1) * half, 1.0) << "change " << k;
  }
}

TEST(SquareWave, TuneKeepsNoteBoundariesWithoutDrift) {
  // Thirteen notes of 0.075 s with MN's silences: 0.065625 s sound, 0.009375 s rest.
  std::vector<Note> notes;
  for (int i = 0; i < 13; ++i) {
    notes.push_back(Note{i % 2 ? 329.63 : 261.63, 0.075 * 7 / 8});
    notes.push_back(Note{0, 0.075 / 8});
  }
  const int rate = 44100;
  const std::vector<int16_t> s = SquareWave(notes, rate);
  ASSERT_EQ(s.size(), static_cast<size_t>(std::llround(13 * 0.075 * rate)));
  double t = 0;
  for (size_t n = 0; n < notes.size(); ++n) {
    const auto first = static_cast<size_t>(std::llround(t * rate));
    t += notes[n].seconds;
    const auto end = static_cast<size_t>(std::llround(t * rate));
    SCOPED_TRACE(n);
    if (notes[n].hz == 0) {
      for (size_t i = first; i < end; ++i) ASSERT_EQ(s[i], 0) << i;
    } else {
      EXPECT_EQ(s[first], kSquareAmplitude);
      EXPECT_NE(s[end - 1], 0);
      // The note's own pitch: its first sign change at half its period.
      const std::vector<size_t> changes = SignChanges(s, first, end);
      ASSERT_FALSE(changes.empty());
      EXPECT_NEAR(static_cast<double>(changes[0] - first), rate / (2 * notes[n].hz), 1.0);
    }
  }
}

TEST(SquareWave, SilenceAndNothing) {
  const int rate = 44100;
  for (const double hz : {0.0, -5.0, 22050.0, 30000.0, std::nan("")}) {
    const std::vector<int16_t> s = SquareWave({Note{hz, 0.01}}, rate);
    ASSERT_EQ(s.size(), 441u) << hz;
    for (int16_t v : s) ASSERT_EQ(v, 0) << hz;
  }
  EXPECT_TRUE(SquareWave({}, rate).empty());
  EXPECT_TRUE(SquareWave({Note{440, 0}}, rate).empty());
  EXPECT_TRUE(SquareWave({Note{440, -1}}, rate).empty());
  EXPECT_TRUE(SquareWave({Note{440, 1}}, 0).empty());
}

}  // namespace
}  // namespace frontend
