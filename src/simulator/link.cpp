/*
 * Keeps a timed queue in each direction between a mode and its caller. Received stamps incoming
 * bytes with delivery times, Due hands the ripe ones to the mode, and Apply turns the mode's
 * actions into queued items that Due then releases byte by byte. NextWake tells the caller when to
 * call Due again. Start comes first, because it sets the origin that all these times build on.
 */
#include "simulator/link.h"

#include <algorithm>

#include "simulator/lines.h"

namespace simulator {

Link::Link(Mode& mode, LinkOptions options, Observer* observer)
    : mode_(mode), options_(options), observer_(observer) {
  if (options_.pacing && options_.baud > 0) {
    // At 9600 baud this is about 1.04 ms. Without pacing it stays zero, so bytes are due as soon
    // as they are queued, though pauses still hold.
    byte_time_ = std::chrono::duration_cast<Duration>(std::chrono::duration<double>(10.0 / options_.baud));
  }
}

void Link::Log(TimePoint now, std::string_view what, std::string_view text) {
  if (!observer_) return;
  long long us = std::chrono::duration_cast<std::chrono::microseconds>(now - start_).count();
  std::string frac = std::to_string(us % 1000000);
  std::string secs = std::to_string(us / 1000000);
  // Seconds are padded to five columns and the fraction to six digits: 1234567 us prints as "
  // 1.234567".
  std::string line(secs.size() < 5 ? 5 - secs.size() : 0, ' ');
  line += secs + "." + std::string(6 - frac.size(), '0') + frac + " " + std::string(what) + " " + std::string(text);
  observer_->Transcript(line);
}

void Link::Event(std::string_view text, TimePoint now) {
  Log(now, "--", text);
  if (observer_) observer_->Display(text);
}

void Link::Start(TimePoint now) {
  start_ = now;
  out_ready_ = in_free_ = now;
  // Due tests the limit only after a byte has gone out, so a limit of 0 has to be caught here.
  if (options_.close_after && *options_.close_after == 0) closing_ = true;
  Output out;
  mode_.Start(out);
  Apply(out, now);
}

void Link::Received(std::string_view bytes, TimePoint now) {
  if (bytes.empty()) return;
  Log(now, "in ", "\"" + Escape(bytes) + "\"");
  for (char c : bytes) {
    // A burst lines up behind bytes still arriving, while an idle line starts afresh at now: three
    // bytes at t arrive one, two and three byte times later.
    in_free_ = std::max(in_free_, now) + byte_time_;
    in_.emplace_back(in_free_, c);
  }
}

void Link::Typed(std::string_view line, TimePoint now) {
  Output out;
  mode_.Typed(line, out);
  Apply(out, now);
}

void Link::End(TimePoint now) {
  Output out;
  mode_.Ended(out);
  Apply(out, now);
}

void Link::Apply(Output& out, TimePoint now) {
  for (Action& a : out.Take()) {
    switch (a.kind) {
      case Action::Kind::kSend:
        if (!a.text.empty()) out_.push_back({now, false, {}, std::move(a.text), 0});
        break;
      case Action::Kind::kPause:
        if (a.pause > Duration::zero()) out_.push_back({now, true, a.pause, {}, 0});
        break;
      case Action::Kind::kNote: Event(a.text, now); break;
      case Action::Kind::kCancel:
        if (!out_.empty()) Log(now, "--", "drops what is still queued");
        // Only items queued before the cancel go; sends that follow it in the same Output are
        // still queued.
        out_.clear();
        break;
    }
  }
}

std::string Link::Due(TimePoint now) {
  std::string arrived;
  TimePoint arrival = now;
  // Input is handled before output, so that a reply it causes can leave in this same call.
  while (!in_.empty() && in_.front().first <= now) {
    arrival = in_.front().first;
    arrived.push_back(in_.front().second);
    in_.pop_front();
  }
  if (!arrived.empty()) {
    // The answer counts from when the last byte came in, even if the
    // caller is late.
    Output out;
    mode_.Received(arrived, out);
    Apply(out, arrival);
  }
  std::string bytes;
  bool closed_now = false;
  while (!out_.empty() && !closing_) {
    Item& it = out_.front();
    if (it.pause) {
      // A pause takes no waiting here: it moves out_ready_ forward, and the items behind it become
      // due that much later.
      out_ready_ = std::max(out_ready_, it.queued) + it.length;
      out_.pop_front();
      continue;
    }
    // Idle time before the item was queued earns no credit; otherwise a reply after a long silence
    // would leave all at once.
    if (it.pos == 0) out_ready_ = std::max(out_ready_, it.queued);
    // A byte is handed over when its ten bits would have reached the far
    // end, as a real line delivers it.
    while (it.pos < it.bytes.size() && out_ready_ + byte_time_ <= now) {
      bytes.push_back(it.bytes[it.pos++]);
      out_ready_ += byte_time_;
      ++sent_;
      if (options_.close_after && sent_ >= *options_.close_after) {
        closing_ = closed_now = true;
        break;
      }
    }
    // An unfinished item stays in front with its pos, and the next call resumes there.
    if (closing_ || it.pos < it.bytes.size()) break;
    out_.pop_front();
  }
  if (!bytes.empty()) Log(now, "out", "\"" + Escape(bytes) + "\"");
  if (closed_now) {
    Log(now, "--", "misbehaving: closes the line after " + std::to_string(*options_.close_after) + " bytes");
  }
  return bytes;
}

std::optional<TimePoint> Link::NextWake() const {
  std::optional<TimePoint> wake;
  if (!in_.empty()) wake = in_.front().first;
  if (!out_.empty() && !closing_) {
    const Item& it = out_.front();
    // A pause needs no byte time, since Due can fold it into out_ready_ at once; a byte is due
    // only when fully sent.
    TimePoint t = std::max(out_ready_, it.queued) + (it.pause ? Duration::zero() : byte_time_);
    if (!wake || t < *wake) wake = t;
  }
  return wake;
}

}  // namespace simulator
