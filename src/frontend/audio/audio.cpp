#include "frontend/audio/audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include "frontend/audio/square_wave.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace frontend {

namespace {

// Sound that is still waiting to be heard when a new one comes is limited:
// a wrong key held down beeps on every repeat, and on the PC each beep held
// the program up, so the sounds never ran far behind.  Here the program goes
// on at once; past this backlog new sounds are dropped instead of piling up.
constexpr double kMaxBacklogSeconds = 2.0;
// When the program ends, what is still queued may play out for this long.
constexpr Uint32 kDrainMilliseconds = 1500;

// Opening an audio device on a machine without one makes the ALSA library
// print its complaints on standard error, which would scribble over a
// terminal front end's screen.  "No sound" is the whole answer we need, so
// standard error is quietened for the time the device is being looked for.
class QuietStderr {
 public:
  QuietStderr() {
    saved_ = dup(STDERR_FILENO);
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null_fd >= 0) dup2(null_fd, STDERR_FILENO);
    if (null_fd >= 0) close(null_fd);
  }
  ~QuietStderr() {
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// The sound libraries SDL loads keep memory for the life of the process and
// are unloaded before the end, so a leak checker would blame them on us:
// what they take while the device is opened and closed is not counted.
struct SystemLibraryAllocations {
#if defined(__SANITIZE_ADDRESS__)
  __lsan::ScopedDisabler disabler;
#endif
};

class SdlSpeaker : public platform::SoundSink {
 public:
  SdlSpeaker(SDL_AudioDeviceID device, int rate) : device_(device), rate_(rate) {}
  ~SdlSpeaker() override {
    const Uint32 until = SDL_GetTicks() + kDrainMilliseconds;
    while (SDL_GetQueuedAudioSize(device_) > 0 && !SDL_TICKS_PASSED(SDL_GetTicks(), until)) SDL_Delay(10);
    [[maybe_unused]] const SystemLibraryAllocations not_ours;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  SdlSpeaker(const SdlSpeaker&) = delete;
  SdlSpeaker& operator=(const SdlSpeaker&) = delete;

  void Play(const platform::SoundEvent& event) override {
    const double backlog = SDL_GetQueuedAudioSize(device_) / (sizeof(int16_t) * static_cast<double>(rate_));
    if (backlog > kMaxBacklogSeconds) return;
    const std::vector<int16_t> samples = SquareWave(event.notes, rate_);
    if (samples.empty()) return;
    SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size() * sizeof(int16_t)));
  }

 private:
  SDL_AudioDeviceID device_;
  int rate_;
};

}  // namespace

std::unique_ptr<platform::SoundSink> OpenAudio() {
  QuietStderr quiet;
  [[maybe_unused]] const SystemLibraryAllocations not_ours;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;  // about 23 ms: a key's beep follows the key closely
  want.callback = nullptr;  // samples are queued
  SDL_AudioSpec have{};
  // The rate may differ (the samples are made for the device's rate); format
  // and channels are converted by SDL when the device wants others.
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0 || have.freq <= 0) {
    if (device != 0) SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  SDL_PauseAudioDevice(device, 0);
  return std::make_unique<SdlSpeaker>(device, have.freq);
}

}  // namespace frontend
