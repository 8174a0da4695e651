// The speaker through an SDL audio device: what reaches the device, and a
// machine without one.
#include <gtest/gtest.h>
#include <SDL.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontend/audio/audio.h"
#include "frontend/audio/square_wave.h"

namespace frontend {
namespace {

namespace fs = std::filesystem;

// Chooses SDL's audio driver for one test and puts the choice back after.
class AudioDriver {
 public:
  explicit AudioDriver(const char* name) { SDL_SetHint(SDL_HINT_AUDIODRIVER, name); }
  ~AudioDriver() { SDL_ResetHint(SDL_HINT_AUDIODRIVER); }
};

platform::SoundEvent ToneEvent(double hz, double seconds) {
  platform::SoundEvent e;
  e.kind = platform::SoundEvent::kTone;
  e.hz = hz;
  e.ticks = seconds * platform::kTicksPerSecond;
  e.notes = {platform::Note{hz, seconds}};
  return e;
}

TEST(AudioDevice, ToneReachesTheDeviceAsASquareWave) {
  const fs::path file = fs::temp_directory_path() / ("korvel-audio-" + std::to_string(getpid()) + ".raw");
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  {
    AudioDriver driver("disk");
    std::unique_ptr<platform::SoundSink> sink = OpenAudio();
    ASSERT_NE(sink, nullptr) << SDL_GetError();
    sink->Play(ToneEvent(1000, 0.2));
    // Closing lets what is queued play out first.
  }
  unsetenv("SDL_DISKAUDIOFILE");
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(file);
  std::vector<int16_t> s(bytes.size() / 2);
  std::memcpy(s.data(), bytes.data(), s.size() * 2);

  // The device wrote silence, the tone, silence: the tone is the stretch
  // from the first to the last sample that is not zero.
  size_t first = 0;
  while (first < s.size() && s[first] == 0) ++first;
  ASSERT_LT(first, s.size()) << "no sound reached the device";
  size_t end = s.size();
  while (end > first && s[end - 1] == 0) --end;
  const int rate = 44100;  // asked for, and what the disk driver takes
  EXPECT_NEAR(static_cast<double>(end - first), 0.2 * rate, 2);
  int changes = 0;
  for (size_t i = first + 1; i < end; ++i) {
    ASSERT_TRUE(s[i] == kSquareAmplitude || s[i] == -kSquareAmplitude) << i;
    if ((s[i] > 0) != (s[i - 1] > 0)) ++changes;
  }
  EXPECT_NEAR(changes, 2 * 1000 * 0.2, 2);  // 200 periods, two changes each
}

TEST(AudioDevice, PlayingDoesNotHoldTheProgramUp) {
  AudioDriver driver("dummy");
  std::unique_ptr<platform::SoundSink> sink = OpenAudio();
  ASSERT_NE(sink, nullptr) << SDL_GetError();
  platform::SoundEvent tune;
  tune.kind = platform::SoundEvent::kTune;
  tune.notes = platform::ParseTune("T60L1CDEF");  // four seconds
  const auto start = std::chrono::steady_clock::now();
  sink->Play(tune);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(AudioDevice, NoDeviceMeansNoSoundNotAFailure) {
  AudioDriver driver("no-such-driver");
  EXPECT_EQ(OpenAudio(), nullptr);
}

}  // namespace
}  // namespace frontend
