#include "platform/clock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

namespace platform {

namespace {

constexpr double kSecondsPerDay = 86400.0;

// Keeps whole hundredths, as the PC's TIMER shows them.
double Hundredths(double seconds) { return std::floor(seconds * 100.0 + 1e-6) / 100.0; }

}  // namespace

double RealClock::SecondsSinceMidnight() const {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  const double s = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec / 1e9;
  return Hundredths(s);
}

std::string RealClock::Date() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

void RealClock::Sleep(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

VirtualClock::VirtualClock(double start_seconds, std::string date) : seconds_(0), date_(std::move(date)) {
  Advance(start_seconds);
}

double VirtualClock::SecondsSinceMidnight() const { return Hundredths(seconds_); }

void VirtualClock::Advance(double seconds) {
  if (!(seconds > 0)) return;  // time never runs backwards (also rejects NaN)
  // Past midnight the time starts again at 0; the date stays (a scripted run
  // needs no calendar).
  seconds_ = std::fmod(seconds_ + seconds, kSecondsPerDay);
}

}  // namespace platform
