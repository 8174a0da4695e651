/*
 * Turns sound requests into lists of timed notes. A tune is read once from left to right by a
 * parser whose octave, default length, tempo and articulation carry over from one command to the
 * next; ParseTune makes a new parser for each string, so nothing carries over between strings.
 * Beep, Tone and Play each build a SoundEvent and hand it to Emit, which adds its duration to the
 * running total, passes it to the sink if one is set, and then logs it.
 */
#include "platform/speaker.h"

#include <cctype>
#include <cmath>

namespace platform {

namespace {

// Equal temperament, A in octave 4 = 440 Hz; octave 4 starts at middle C.
// semitone: 0 = C .. 11 = B of the octave (may run over into the next or
// previous octave through a sharp or a flat).
double NoteHz(int octave, int semitone) {
  // The exponent is the distance from A4 in octaves: octave 4, semitone 9 gives 0 and 440 Hz, and
  // octave 4, semitone 0 gives -9/12 and about 261.6 Hz.
  return 440.0 * std::pow(2.0, (octave - 4) + (semitone - 9) / 12.0);
}

class TuneParser {
 public:
  explicit TuneParser(std::string_view text) : text_(text) {}

  std::vector<Note> Parse() {
    while (pos_ < text_.size()) {
      const char c = Upper(text_[pos_++]);
      switch (c) {
        case 'A': case 'B': case 'C': case 'D': case 'E': case 'F': case 'G': PlayLetter(c); break;
        case 'N': {
          int n = 0;
          if (!Number(n)) break;
          const double secs = Dotted(WholeNote() / length_);
          if (n == 0) {
            Rest(secs);
          } else if (n >= 1 && n <= 84) {
            // Counting from 1, N58 gives octave 57 / 12 = 4 and semitone 57 % 12 = 9, which is 440
            // Hz.
            Sound(NoteHz((n - 1) / 12, (n - 1) % 12), secs);
          }
          break;
        }
        case 'O': {
          int n = 0;
          if (Number(n) && n >= 0 && n <= 6) octave_ = n;
          break;
        }
        case '<':
          if (octave_ > 0) --octave_;
          break;
        case '>':
          if (octave_ < 6) ++octave_;
          break;
        case 'L': {
          int n = 0;
          if (Number(n) && n >= 1 && n <= 64) length_ = n;
          break;
        }
        case 'T': {
          int n = 0;
          if (Number(n) && n >= 32 && n <= 255) tempo_ = n;
          break;
        }
        case 'P': {
          int n = 0;
          const int len = Number(n) && n >= 1 && n <= 64 ? n : length_;
          Rest(Dotted(WholeNote() / len));
          break;
        }
        case 'M': {
          if (pos_ >= text_.size()) break;
          // The letter is only looked at here: one that is no M command stays in the text and is
          // read as a command of its own.
          const char m = Upper(text_[pos_]);
          if (m == 'N') {
            ++pos_, articulation_ = 7.0 / 8.0;
          } else if (m == 'L') {
            ++pos_, articulation_ = 1.0;
          } else if (m == 'S') {
            ++pos_, articulation_ = 3.0 / 4.0;
          } else if (m == 'F' || m == 'B') {
            ++pos_;  // foreground / background: the same notes either way
          }
          break;
        }
        default:
          break;  // blanks, ';' and anything unknown are skipped
      }
    }
    return std::move(notes_);
  }

 private:
  static char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

  // Seconds of a whole note: four quarter notes at the tempo.
  double WholeNote() const { return 4.0 * 60.0 / tempo_; }

  // Takes optional blanks and then digits. Without a digit it returns false and leaves both n and
  // the position as they were, so the caller's default stands.
  bool Number(int& n) {
    size_t p = pos_;
    while (p < text_.size() && text_[p] == ' ') ++p;
    if (p >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[p]))) return false;
    long v = 0;
    while (p < text_.size() && std::isdigit(static_cast<unsigned char>(text_[p]))) {
      // The value stops growing at six digits, so it cannot overflow, but the remaining digits are
      // still consumed and never read as commands.
      if (v < 100000) v = v * 10 + (text_[p] - '0');
      ++p;
    }
    pos_ = p;
    n = static_cast<int>(v);
    return true;
  }

  // Each dot makes the length 3/2 times longer.
  double Dotted(double seconds) {
    while (pos_ < text_.size() && text_[pos_] == '.') {
      seconds *= 1.5;
      ++pos_;
    }
    return seconds;
  }

  void PlayLetter(char letter) {
    // The table is indexed from A while an octave starts at C, so A and B stand at its top end.
    static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    int semitone = kSemitone[letter - 'A'];
    if (pos_ < text_.size()) {
      const char s = text_[pos_];
      if (s == '#' || s == '+') {
        ++semitone, ++pos_;
      } else if (s == '-') {
        --semitone, ++pos_;
      }
    }
    int n = 0;
    // The length has to be read before Dotted runs, because the dots follow the digits. A length
    // outside 1-64 is consumed and the L length used instead.
    const int len = Number(n) && n >= 1 && n <= 64 ? n : length_;
    Sound(NoteHz(octave_, semitone), Dotted(WholeNote() / len));
  }

  // A note sounds for the articulation's share of its length; the rest of
  // it is silence.
  void Sound(double hz, double seconds) {
    const double on = seconds * articulation_;
    notes_.push_back(Note{hz, on});
    // At the defaults a quarter note lasts 0.5 s and becomes 0.4375 s of sound and 0.0625 s of
    // rest. With ML nothing is left over and no rest is added.
    if (seconds - on > 0) notes_.push_back(Note{0, seconds - on});
  }
  void Rest(double seconds) { notes_.push_back(Note{0, seconds}); }

  std::string_view text_;
  size_t pos_ = 0;
  int octave_ = 4;
  int length_ = 4;
  int tempo_ = 120;
  double articulation_ = 7.0 / 8.0;  // MN, the default
  std::vector<Note> notes_;
};

}  // namespace

std::vector<Note> ParseTune(std::string_view mml) { return TuneParser(mml).Parse(); }

double Duration(const std::vector<Note>& notes) {
  double s = 0;
  for (const Note& n : notes) s += n.seconds;
  return s;
}

void Speaker::Beep() {
  SoundEvent e;
  e.kind = SoundEvent::kBeep;
  e.hz = 800;
  e.ticks = 0.25 * kTicksPerSecond;
  e.notes = {Note{800, 0.25}};
  Emit(std::move(e));
}

void Speaker::Tone(double hz, double ticks) {
  SoundEvent e;
  e.kind = SoundEvent::kTone;
  e.hz = hz;
  e.ticks = ticks;
  // Without a positive duration the event has no notes, but it is still sent and logged.
  if (ticks > 0) e.notes = {Note{hz, ticks / kTicksPerSecond}};
  Emit(std::move(e));
}

void Speaker::Play(std::string_view mml) {
  SoundEvent e;
  e.kind = SoundEvent::kTune;
  e.tune = std::string(mml);
  e.notes = ParseTune(mml);
  Emit(std::move(e));
}

void Speaker::Emit(SoundEvent event) {
  total_seconds_ += Duration(event.notes);
  // The sink has to see the event before the next line moves its contents into the log.
  if (sink_) sink_->Play(event);
  log_.push_back(std::move(event));
}

}  // namespace platform
