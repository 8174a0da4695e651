#pragma once
// The speaker's sounds played as a square wave through SDL audio.
#include <memory>

#include "platform/speaker.h"

namespace frontend {

// A sink that plays every sound event; nullptr when no audio device can be
// opened (the program then runs silently, it never fails for want of sound).
std::unique_ptr<platform::SoundSink> OpenAudio();

}  // namespace frontend
