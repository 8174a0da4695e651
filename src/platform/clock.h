#pragma once
// Time of day and date.  The real clock reads the host; the virtual clock
// moves only when the program waits or sounds, so scripted runs repeat.
#include <chrono>
#include <string>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since midnight, with hundredths.
  virtual double SecondsSinceMidnight() const = 0;
  // "MM-DD-YYYY".
  virtual std::string Date() const = 0;
  // The program waits (or a sound plays) for this long.
  virtual void Sleep(double seconds) = 0;
  // A sound of this length was handed to the speaker.  The virtual PC calls
  // this (not Sleep) for Beep, Tone and Play: a virtual clock moves on by
  // the sound's length, while the real clock does not wait, because the
  // front end plays the sound on its own.
  virtual void SoundPlayed(double seconds) { (void)seconds; }
  // The program waited this long outside Sleep: blocked on a device (a
  // printer, a serial port; the time really waited), or, in a scripted run,
  // looking at an empty keyboard.  A virtual clock moves on by it, so that
  // time limits keep their meaning; the real clock has moved by itself.
  virtual void Waited(double seconds) { (void)seconds; }
};

// Looks on while a device keeps the program waiting.  Waiting() is called
// about ten times a second with the seconds waited so far: it shows that the
// program waits and returns false when the user gives up (Esc), which ends
// the wait at once.  Done() is called when the wait is over.
class WaitWatch {
 public:
  virtual ~WaitWatch() = default;
  virtual bool Waiting(double seconds) = 0;
  virtual void Done() {}
};

// Tells the clock, when it goes out of scope, how long the host really
// waited since it was made (no clock: nothing to tell).  Devices wrap their
// blocking waits in one.
class WaitTimer {
 public:
  explicit WaitTimer(Clock* clock) : clock_(clock), start_(std::chrono::steady_clock::now()) {}
  ~WaitTimer() {
    if (clock_ == nullptr) return;
    clock_->Waited(std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count());
  }
  WaitTimer(const WaitTimer&) = delete;
  WaitTimer& operator=(const WaitTimer&) = delete;

 private:
  Clock* clock_;
  std::chrono::steady_clock::time_point start_;
};

class RealClock : public Clock {
 public:
  double SecondsSinceMidnight() const override;
  std::string Date() const override;
  void Sleep(double seconds) override;
};

// Starts at a fixed moment (default 09:00:00 on 01-02-2026) and moves only by
// Sleep, SoundPlayed and Advance.  Past midnight the time starts again at 0;
// the date does not change.
class VirtualClock : public Clock {
 public:
  explicit VirtualClock(double start_seconds = 9 * 3600.0, std::string date = "01-02-2026");
  double SecondsSinceMidnight() const override;
  std::string Date() const override { return date_; }
  void Sleep(double seconds) override { Advance(seconds); }
  void SoundPlayed(double seconds) override { Advance(seconds); }
  void Waited(double seconds) override { Advance(seconds); }
  void Advance(double seconds);

 private:
  double seconds_;
  std::string date_;
};

}  // namespace platform
