// Beeps, tones and the music-macro parser.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/speaker.h"

namespace platform {
namespace {

// Turns music strings into notes with ParseTune and compares the pitch and length of each entry
// with lists built from small helpers, then checks what Speaker logs for beeps, tones and tunes. A
// rest is a note of 0 Hz, so in the default style one letter gives two entries: the sound and the
// short silence after it. Frequencies follow equal temperament from A at 440 Hz, and lengths are
// in seconds.
constexpr double kC4 = 261.6255653005986;
constexpr double kE4 = 329.6275569128699;
constexpr double kG4 = 391.99543598174927;
// A semitone is a factor of 2^(1/12). C lies nine of them below this A: 440 / 2^(9/12) is about
// 261.63.
constexpr double kA4 = 440.0;

struct Expect {
  double hz;
  double seconds;
};

void ExpectNotes(const std::string& mml, const std::vector<Expect>& want) {
  SCOPED_TRACE(mml);
  const std::vector<Note> got = ParseTune(mml);
  // The count is asserted first because the loop indexes both lists; a short result ends this
  // helper and not the calling test.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].hz, want[i].hz, 1e-6) << "note " << i;
    EXPECT_NEAR(got[i].seconds, want[i].seconds, 1e-9) << "note " << i;
  }
}

// A note in the default MN style: 7/8 sounds, 1/8 rests.
std::vector<Expect> Normal(double hz, double seconds) { return {{hz, seconds * 7 / 8}, {0, seconds / 8}}; }

std::vector<Expect> Concat(std::initializer_list<std::vector<Expect>> parts) {
  std::vector<Expect> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(Tune, TheProgramsTune) {
  // Sixteenth notes at tempo 200: 60/200/4 = 0.075 s each.
  const double d = 0.075;
  std::vector<Expect> want;
  for (int i = 0; i < 4; ++i)
    for (double hz : {kC4, kE4, kG4}) {
      auto n = Normal(hz, d);
      want.insert(want.end(), n.begin(), n.end());
    }
  auto last = Normal(kC4, d);
  want.insert(want.end(), last.begin(), last.end());
  ExpectNotes("L16T200CEGCEGCEGCEGC", want);
  // Three notes four times and a last C make 13 notes. Their rests count towards the duration, so
  // it comes to 13 * 0.075 = 0.975 s.
  EXPECT_NEAR(Duration(ParseTune("L16T200CEGCEGCEGCEGC")), 13 * d, 1e-9);
}

TEST(Tune, Table) {
  // A minute divided by 120 beats gives 0.5 s a quarter.
  const double q = 0.5;  // a quarter note at the default tempo 120
  struct Case {
    std::string mml;
    std::vector<Expect> want;
  };
  // A dot lengthens a note by half, and a second dot does so again: 0.5 * 1.5 * 1.5 = 1.125 s.
  // Octave steps stop at 0 and 6, a tempo or length out of range leaves the old one in force, and
  // unknown characters or note numbers yield no entry.
  const std::vector<Case> cases = {
      {"A", Normal(kA4, q)},
      {"a", Normal(kA4, q)},
      {"C", Normal(kC4, q)},
      {"C#", Normal(kC4 * std::pow(2.0, 1 / 12.0), q)},
      {"C+", Normal(kC4 * std::pow(2.0, 1 / 12.0), q)},
      {"E-", Normal(kE4 / std::pow(2.0, 1 / 12.0), q)},
      {"C-", Normal(kC4 / std::pow(2.0, 1 / 12.0), q)},  // B of octave 3
      {"B#", Normal(kC4 * 2, q)},                          // C of octave 5
      {"O2A", Normal(110, q)},
      {"O0C", Normal(kC4 / 16, q)},
      {"O6B", Normal(kA4 * 4 * std::pow(2.0, 2 / 12.0), q)},
      {"O4>A", Normal(880, q)},
      {"O4<A", Normal(220, q)},
      {"O0<A", Normal(27.5, q)},   // octave stays in 0-6
      {"O6>A", Normal(1760, q)},
      {"A8", Normal(kA4, 0.25)},
      {"A1", Normal(kA4, 2.0)},
      {"L8A", Normal(kA4, 0.25)},
      {"L8A2", Normal(kA4, 1.0)},
      {"A.", Normal(kA4, 0.75)},
      {"A..", Normal(kA4, 1.125)},
      {"A8.", Normal(kA4, 0.375)},
      {"T60A", Normal(kA4, 1.0)},
      {"T255A4", Normal(kA4, 60.0 / 255)},
      {"T20A", Normal(kA4, q)},    // tempo out of range: ignored
      {"T300A", Normal(kA4, q)},
      {"L0A", Normal(kA4, q)},     // length out of range: ignored
      {"MLA", {{kA4, q}}},
      {"MSA", {{kA4, q * 3 / 4}, {0, q / 4}}},
      {"MNA", Normal(kA4, q)},
      {"MFMBA", Normal(kA4, q)},
      {"P4", {{0, q}}},
      {"P8.", {{0, 0.375}}},
      {"L2P", {{0, 1.0}}},
      {"N0", {{0, q}}},
      {"N34", Normal(110, q)},     // (34-1)/12 = octave 2, semitone 9: A
      {"N1", Normal(kC4 / 16, q)},
      {"N49", Normal(kC4, q)},
      {"N84", Normal(kC4 / 16 * std::pow(2.0, 83 / 12.0), q)},
      {"N85", {}},
      {"C E  G", Concat({Normal(kC4, q), Normal(kE4, q), Normal(kG4, q)})},
      {"X;Z!", {}},
      {"", {}},
  };
  for (const Case& c : cases) ExpectNotes(c.mml, c.want);
}

TEST(Speaker, BeepIsEightHundredHertzForAQuarterSecond) {
  Speaker s;
  s.Beep();
  ASSERT_EQ(s.log().size(), 1u);
  const SoundEvent& e = s.log()[0];
  EXPECT_EQ(e.kind, SoundEvent::kBeep);
  ASSERT_EQ(e.notes.size(), 1u);
  // Unlike a note of a tune, a beep has no rest after it, so the total below is exactly a quarter
  // of a second.
  EXPECT_EQ(e.notes[0], (Note{800, 0.25}));
  EXPECT_DOUBLE_EQ(s.total_seconds(), 0.25);
}

TEST(Speaker, ToneLastsTicksOverEighteenPointTwo) {
  Speaker s;
  s.Tone(100, 3);
  const SoundEvent& e = s.log().at(0);
  EXPECT_EQ(e.kind, SoundEvent::kTone);
  EXPECT_EQ(e.hz, 100);
  EXPECT_EQ(e.ticks, 3);
  ASSERT_EQ(e.notes.size(), 1u);
  // A tone's length is given in clock ticks at 18.2 a second, so 3 ticks last about 0.165 s.
  EXPECT_DOUBLE_EQ(e.notes[0].seconds, 3 / 18.2);
}

TEST(Speaker, PlayRecordsTheTuneAndItsNotes) {
  // A sink that just counts shows that events are passed on as well as logged. It is declared
  // before the speaker and so outlives it, which matters because the speaker is given its address.
  struct Sink : SoundSink {
    int played = 0;
    void Play(const SoundEvent&) override { ++played; }
  } sink;
  Speaker s;
  s.set_sink(&sink);
  s.Play("L16T200CEG");
  s.Beep();
  // The tune arrives as one event however many notes it has, and the beep is the second.
  EXPECT_EQ(sink.played, 2);
  ASSERT_EQ(s.log().size(), 2u);
  EXPECT_EQ(s.log()[0].kind, SoundEvent::kTune);
  EXPECT_EQ(s.log()[0].tune, "L16T200CEG");
  // The logged event holds the parsed notes beside the original string.
  EXPECT_EQ(s.log()[0].notes, ParseTune("L16T200CEG"));
  s.ClearLog();
  EXPECT_TRUE(s.log().empty());
}

}  // namespace
}  // namespace platform
