#pragma once
// The PC speaker: beeps, tones and tunes in music-macro notation.  Every
// sound is recorded as a list of notes, which front ends play and tests read.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr double kTicksPerSecond = 18.2;

struct Note {
  double hz = 0;       // 0 = a rest
  double seconds = 0;  // how long it sounds (or rests)
  bool operator==(const Note&) const = default;
};

struct SoundEvent {
  enum Kind { kBeep, kTone, kTune } kind = kTone;
  double hz = 0;       // kTone: the frequency
  double ticks = 0;    // kTone: clock ticks (1/18.2 s)
  std::string tune;    // kTune: the music-macro text
  std::vector<Note> notes;  // what is heard, for every kind
};

// Parses a music-macro string as QBasic's PLAY: notes A-G with # or +
// (sharp) or - (flat), an optional length 1-64 and dots (each dot makes the
// length 3/2 times longer); O n octave 0-6 (default 4; octave 4 starts at
// middle C, A4 = 440 Hz, equal temperament); < and > (kept within 0-6);
// L n default length 1-64 (default 4); T n tempo 32-255 quarter notes per
// minute (default 120); P n pause; N n note number 1-84 (N1 = C of octave
// 0, 0 = a rest of the current length); MN (the default: 7/8 of a note
// sounds), ML (all of it), MS (3/4); MF and MB change nothing here.  The
// silent part of an MN or MS note is a Note of hz 0.  Values out of range
// are ignored; unknown characters (blanks, ';', X) are skipped.
std::vector<Note> ParseTune(std::string_view mml);

class SoundSink {
 public:
  virtual ~SoundSink() = default;
  virtual void Play(const SoundEvent& event) = 0;
};

class Speaker {
 public:
  void Beep();
  void Tone(double hz, double ticks);
  void Play(std::string_view mml);

  const std::vector<SoundEvent>& log() const { return log_; }
  void ClearLog() { log_.clear(); }
  // Seconds of sound made so far (a virtual clock advances by it).
  double total_seconds() const { return total_seconds_; }
  void set_sink(SoundSink* sink) { sink_ = sink; }

 private:
  void Emit(SoundEvent event);
  std::vector<SoundEvent> log_;
  SoundSink* sink_ = nullptr;
  double total_seconds_ = 0;
};

// Seconds the notes take together.
double Duration(const std::vector<Note>& notes);

}  // namespace platform
