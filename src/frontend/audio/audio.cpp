#include "frontend/audio/audio.h"

namespace frontend {

std::unique_ptr<platform::SoundSink> OpenAudio() { return nullptr; }

}  // namespace frontend
