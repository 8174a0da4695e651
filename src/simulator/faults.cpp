/*
 * Makes the simulator misbehave on request. ParseFault turns a text such as "stall:2:5" into a
 * Fault, and SendReply asks Faults::NextReply what to do with each reply before sending it.
 * TakeStop and CloseAfter only report byte counts; acting on them is left to the caller, as
 * CopyProgram::SendFile does.
 */
#include "simulator/faults.h"

#include <charconv>

#include "simulator/lines.h"

namespace simulator {

namespace {

// Keeps empty parts and returns at least one, so p[0] in ParseFault exists even for an empty text.
// "stall::5" gives three parts, the middle one empty.
std::vector<std::string_view> SplitColons(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t colon = text.find(':', start);
    if (colon == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, colon - start));
    start = colon + 1;
  }
}

// The whole text must be an unsigned number: "12x", "-1" and a value too large for 64 bits are all
// refused.
bool ParseCount(std::string_view text, uint64_t* value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<Fault> ParseFault(std::string_view text, std::string* error) {
  std::vector<std::string_view> p = SplitColons(text);
  Fault f{};
  auto fail = [&](const std::string& why) -> std::optional<Fault> {
    *error = "misbehaviour \"" + std::string(text) + "\": " + why;
    return std::nullopt;
  };
  const std::string_view kind = p[0];
  if (kind == "drop-reply" || kind == "garbage") {
    f.kind = kind == "drop-reply" ? Fault::Kind::kDropReply : Fault::Kind::kGarbage;
    // Replies are numbered from 1, so a count of 0 could never match and is refused. The byte
    // counts further down may be 0.
    if (p.size() != 2 || !ParseCount(p[1], &f.count) || f.count == 0) {
      return fail("wants " + std::string(kind) + ":N with a reply number N from 1");
    }
  } else if (kind == "stall") {
    f.kind = Fault::Kind::kStall;
    if (p.size() != 3 || !ParseCount(p[1], &f.count) || f.count == 0 || !ParseSeconds(p[2], &f.seconds)) {
      return fail("wants stall:N:SECONDS (reply number from 1, at most 3600 seconds)");
    }
  } else if (kind == "stop-mid-file") {
    f.kind = Fault::Kind::kStopMidFile;
    if (p.size() != 3 || p[1].empty() || !ParseCount(p[2], &f.count)) {
      return fail("wants stop-mid-file:NAME:BYTES");
    }
    f.file = std::string(p[1]);
  } else if (kind == "close-after") {
    f.kind = Fault::Kind::kCloseAfter;
    if (p.size() != 2 || !ParseCount(p[1], &f.count)) return fail("wants close-after:BYTES");
  } else {
    return fail("unknown; known are drop-reply, stall, garbage, stop-mid-file, close-after");
  }
  return f;
}

std::string_view GarbageLine() {
  static const char kGarbage[] = "\x15\xfe?%\x07#z\x80\x1bQ!\xff~0\x02\xa7\r";
  // The length is given so that the terminating zero is not sent. The array is static, so the view
  // stays valid.
  return {kGarbage, sizeof kGarbage - 1};
}

ReplyPlan Faults::NextReply() {
  ReplyPlan plan;
  plan.number = ++replies_;
  for (const Fault& f : faults_) {
    // The count field holds bytes for the stop and close faults. A "close-after:3" therefore gets
    // past this test at reply 3, and the default branch ignores it.
    if (f.count != plan.number) continue;
    switch (f.kind) {
      case Fault::Kind::kDropReply: plan.drop = true; break;
      case Fault::Kind::kGarbage: plan.garbage = true; break;
      case Fault::Kind::kStall:
        // Stalls for the same reply add up: two of 5 seconds make 10.
        plan.stall += std::chrono::duration_cast<Duration>(std::chrono::duration<double>(f.seconds));
        break;
      default: break;
    }
  }
  return plan;
}

std::optional<uint64_t> Faults::TakeStop(const std::string& file) {
  // Gives each fault a flag and keeps those already set. A stop is used up once returned, so two
  // for the same file apply to its first and second sending.
  used_.resize(faults_.size(), false);
  for (size_t i = 0; i < faults_.size(); ++i) {
    if (faults_[i].kind == Fault::Kind::kStopMidFile && faults_[i].file == file && !used_[i]) {
      used_[i] = true;
      return faults_[i].count;
    }
  }
  return std::nullopt;
}

std::optional<uint64_t> Faults::CloseAfter() const {
  std::optional<uint64_t> at;
  for (const Fault& f : faults_) {
    // With several faults the smallest byte count wins.
    if (f.kind == Fault::Kind::kCloseAfter && (!at || f.count < *at)) at = f.count;
  }
  return at;
}

void SendReply(Faults& faults, Output& out, std::string bytes) {
  // Each call uses up a number, even when the reply is then dropped. A stall comes first and can
  // go with either of the others; a drop wins over garbage.
  ReplyPlan plan = faults.NextReply();
  const std::string n = std::to_string(plan.number);
  if (plan.stall != Duration::zero()) {
    out.Note("misbehaving: stalls before reply " + n);
    out.Pause(plan.stall);
  }
  if (plan.drop) {
    out.Note("misbehaving: drops reply " + n);
    return;
  }
  if (plan.garbage) {
    out.Note("misbehaving: garbage instead of reply " + n);
    out.Send(std::string(GarbageLine()));
    return;
  }
  out.Send(std::move(bytes));
}

}  // namespace simulator
