#pragma once
// A written record of the sounds a program makes, one line per sound:
//
//   beep
//   tone 100 Hz 1 tick          (frequency and length in clock ticks of
//   tone 800 Hz 0.5 ticks        1/18.2 s, shortest form of each number)
//   play L16T200CEGC            (the music-macro text as the program gave it)
#include <string>
#include <vector>

#include "platform/speaker.h"

namespace frontend {

std::string FormatSoundEvent(const platform::SoundEvent& event);

// Records every sound, then hands it on (to a sink that plays it, if any).
class SoundRecorder : public platform::SoundSink {
 public:
  explicit SoundRecorder(platform::SoundSink* next = nullptr) : next_(next) {}
  void Play(const platform::SoundEvent& event) override;
  // The lines so far, each ended by '\n'.
  std::string Text() const;
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  platform::SoundSink* next_;
  std::vector<std::string> lines_;
};

}  // namespace frontend
