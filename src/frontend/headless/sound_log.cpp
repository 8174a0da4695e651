/*
 * Words sound events as log lines and keeps them in the order they were played.
 */
#include "frontend/headless/sound_log.h"

#include <cstdio>

namespace frontend {

namespace {

// Six significant digits without trailing zeros: 100 gives "100" and 0.5 gives "0.5".
std::string Number(double value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", value);
  return buf;
}

}  // namespace

std::string FormatSoundEvent(const platform::SoundEvent& event) {
  switch (event.kind) {
    case platform::SoundEvent::kBeep:
      return "beep";
    case platform::SoundEvent::kTone:
      return "tone " + Number(event.hz) + " Hz " + Number(event.ticks) + (event.ticks == 1 ? " tick" : " ticks");
    case platform::SoundEvent::kTune:
      return "play " + event.tune;
  }
  return "sound";
}

void SoundRecorder::Play(const platform::SoundEvent& event) {
  lines_.push_back(FormatSoundEvent(event));
  // The line is recorded first, whatever the next sink does. That sink is not owned and must
  // outlive the recorder.
  if (next_) next_->Play(event);
}

std::string SoundRecorder::Text() const {
  std::string out;
  for (const std::string& line : lines_) out += line + '\n';
  return out;
}

}  // namespace frontend
