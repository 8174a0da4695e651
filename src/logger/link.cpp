/*
 * Runs the serial exchange with the logger as reads and writes on one file channel. Bytes go
 * through a FieldReader, which is kept in the Link, so a field cut short by a timeout goes on in
 * the next ReceiveField unless TakePartialField removes it. ReceiveField and WaitForCount share
 * WaitSlice, which checks Esc and the time limit before each short wait. Open has to come before
 * sending or receiving.
 */
#include "logger/link.h"

#include <array>

#include "platform/errors.h"
#include "platform/serial.h"
#include "ui/error_texts.h"
#include "ui/numtext.h"

namespace logger {

bool FieldReader::Feed(uint8_t byte) {
  if (complete_) {
    // The caller did not take the last field; it is dropped.
    field_.clear();
    started_ = complete_ = false;
  }
  // The flag outlives Take, so the LF of a CR LF is dropped even when the field before it has
  // already been handed out. An LF that follows no CR is kept as a character.
  if (after_cr_) {
    after_cr_ = false;
    if (byte == '\n') return false;
  }
  if (byte == '\r' || byte == ',') {
    after_cr_ = byte == '\r';
    complete_ = true;
    return true;
  }
  // Blanks are skipped only until the first other character: " 1 2," gives "1 2".
  if (!started_ && byte == ' ') return false;
  started_ = true;
  field_.push_back(static_cast<char>(byte));
  if (field_.size() >= kMaxField) {
    complete_ = true;
    return true;
  }
  return false;
}

std::string FieldReader::Take() {
  std::string out;
  out.swap(field_);
  started_ = complete_ = false;
  return out;
}

Link::~Link() {
  // A link that was not opened, or was closed already, leaves the channel alone.
  if (!open_) return;
  try {
    s_.pc.files().Close(kLinkChannel);
  } catch (const platform::DosError&) {
    // Nothing to report from a destructor; the channel is free again.
  }
}

void Link::Open(std::string_view port_name) {
  auto& files = s_.pc.files();
  files.Close(kLinkChannel);
  open_ = false;
  // A fresh reader, so that half a field from an earlier connection is not joined to the first one
  // of this.
  reader_ = FieldReader();
  files.Open(kLinkChannel, std::string(port_name) + std::string(kLinkSettings),
             platform::OpenMode::kRandom);
  // Set only once the open has succeeded; if it throws, the destructor has nothing to close.
  open_ = true;
}

void Link::Close() {
  // Cleared first, so that the destructor does not try again when Close throws.
  open_ = false;
  s_.pc.files().Close(kLinkChannel);
}

void Link::SendText(std::string_view text) { s_.pc.files().Print(kLinkChannel, text); }

void Link::SendLine(std::string_view text) {
  std::string line(text);
  line.push_back('\r');
  s_.pc.files().Print(kLinkChannel, line);
}

void Link::SendNumber(int32_t value) { SendLine(ui::NumPrint(value)); }

int Link::WaitingCount() { return static_cast<int>(s_.pc.files().Length(kLinkChannel)); }

std::string Link::TakeWaiting(int n) { return s_.pc.files().ReadBytes(kLinkChannel, n); }

bool Link::WaitSlice(double start, double limit_seconds, bool watch_esc, WaitResult& result) {
  // Esc is looked at before the clock, so it wins when the limit has passed as well.
  if (watch_esc && s_.pc.PollEsc()) {
    result = WaitResult::kStopped;
    return false;
  }
  double slice = kSliceSeconds;
  if (limit_seconds >= 0) {
    const double elapsed =
        platform::ElapsedOnClock(start, s_.pc.clock().SecondsSinceMidnight());
    if (elapsed >= limit_seconds) {
      result = WaitResult::kTimedOut;
      return false;
    }
    // The last slice is shortened to end at the limit: with a limit of 0.12 s and 0.1 s gone, it
    // lasts 0.02 s.
    if (limit_seconds - elapsed < slice) slice = limit_seconds - elapsed;
  }
  s_.pc.files().WaitInput(kLinkChannel, slice);
  return true;
}

WaitResult Link::ReceiveField(std::string& field, double limit_seconds, bool watch_esc) {
  auto& files = s_.pc.files();
  // Taken once, so the limit covers the whole field and does not start again with each byte.
  const double start = s_.pc.clock().SecondsSinceMidnight();
  WaitResult result = WaitResult::kDone;
  for (;;) {
    // Bytes are taken one at a time, so that what follows the field stays
    // in the queue for the next read.
    for (;;) {
      // The queue is emptied before Esc or the limit is looked at, so a field that has already
      // arrived is delivered even with a limit of 0.
      const std::string b = files.ReadBytes(kLinkChannel, 1);
      if (b.empty()) break;
      if (reader_.Feed(static_cast<uint8_t>(b[0]))) {
        field = reader_.Take();
        return WaitResult::kDone;
      }
    }
    if (!WaitSlice(start, limit_seconds, watch_esc, result)) return result;
  }
}

WaitResult Link::WaitForCount(int count, double limit_seconds, bool watch_esc) {
  const double start = s_.pc.clock().SecondsSinceMidnight();
  WaitResult result = WaitResult::kDone;
  // With enough characters waiting, this returns at once without looking at Esc.
  while (WaitingCount() < count) {
    if (!WaitSlice(start, limit_seconds, watch_esc, result)) return result;
  }
  return WaitResult::kDone;
}

namespace {

using namespace platform;

constexpr std::array<ui::ErrorTextEntry, 6> kLinkErrors{{
    {kErrDeviceTimeout, "Device timeout"},
    {kErrDeviceFault, "Device fault. Check Polycorder connection"},
    {kErrDeviceIO, "Device I/O error. Bad serial port or disk"},
    {kErrCommBufferOverflow, "Communication buffer overflow"},
    {kErrDeviceUnavailable, "The drive you named is anavailable"},
    {kErrPermissionDenied, "Permission denied"},
}};

}  // namespace

std::string LinkErrorText(int code) { return ui::ErrorText(kLinkErrors, code); }

}  // namespace logger
