// The fast copy against a logger that answers in the same instant the
// request arrives: a reply must never be lost to the emptying of the
// receive queue, and what waited in the queue before a request (the copy
// program's READY, bytes left from an earlier exchange) must never be read
// as the reply.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "frontend/input/keyscript.h"
#include "platform/frontend.h"
#include "platform/pc.h"
#include "simulator/faults.h"
#include "simulator/memory.h"
#include "simulator/modes.h"
#include "common/temp_dir.h"
#include "transfer/pikolan.h"

namespace {

namespace fs = std::filesystem;

// The logger's copy program on COM1 without a line between: whatever the PC
// writes is handed to the program at once, and its answer is in the
// receive queue before Write returns.
class InstantLogger : public platform::Channel {
 public:
  InstantLogger(simulator::LoggerMemory& memory, std::string leftover, platform::Clock& clock)
      : clock_(clock) {
    simulator::ModeOptions options;
    options.turnaround = simulator::Duration::zero();
    mode_ = simulator::MakeMode(simulator::ModeKind::kCopy, memory, faults_, options);
    simulator::Output out;
    mode_->Start(out);
    Apply(out);
    for (char c : leftover) queue_.push_back(c);
  }
  void Write(std::string_view bytes) override {
    simulator::Output out;
    mode_->Received(bytes, out);
    Apply(out);
  }
  int ReadByte() override {
    if (queue_.empty()) return -1;
    const int b = static_cast<unsigned char>(queue_.front());
    queue_.pop_front();
    return b;
  }
  void Unread(uint8_t b) override { queue_.push_front(static_cast<char>(b)); }
  bool AtEnd() override { return queue_.empty(); }
  int64_t Length() override { return static_cast<int64_t>(queue_.size()); }
  int64_t QueueSize() override { return 4096; }
  // Nothing more comes while the PC waits: the waited time passes on the
  // PC's clock, as it does on a real port.
  bool WaitInput(double seconds) override {
    clock_.Waited(seconds);
    return !queue_.empty();
  }
  void Close() override {}

 private:
  void Apply(simulator::Output& out) {
    for (const simulator::Action& a : out.Take()) {
      if (a.kind == simulator::Action::Kind::kSend) queue_.insert(queue_.end(), a.text.begin(), a.text.end());
      if (a.kind == simulator::Action::Kind::kCancel) queue_.clear();
    }
  }
  platform::Clock& clock_;
  simulator::Faults faults_{{}};
  std::unique_ptr<simulator::Mode> mode_;
  std::deque<char> queue_;
};

class InstantPorts : public platform::DeviceProvider {
 public:
  InstantPorts(simulator::LoggerMemory& memory, std::string leftover, platform::Clock& clock)
      : memory_(memory), leftover_(std::move(leftover)), clock_(clock) {}
  std::unique_ptr<platform::Channel> OpenSerial(int, std::string_view) override {
    return std::make_unique<InstantLogger>(memory_, leftover_, clock_);
  }
  std::unique_ptr<platform::Channel> OpenPrinter(int) override { return nullptr; }

 private:
  simulator::LoggerMemory& memory_;
  std::string leftover_;
  platform::Clock& clock_;
};

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The fields of a file's lines from line `skip` on (lines are split at
// commas, as the copy receives them), without surrounding blanks.
std::vector<std::string> Fields(const std::string& bytes, size_t skip) {
  std::vector<std::string> fields;
  size_t line = 0, from = 0;
  for (size_t end; (end = bytes.find('\r', from)) != std::string::npos; from = end + 1, ++line) {
    std::string text = bytes.substr(from, end - from);
    if (!text.empty() && text[0] == '\n') text.erase(0, 1);
    if (line < skip || text == "&") continue;
    for (size_t a = 0;;) {
      const size_t comma = text.find(',', a);
      std::string f = text.substr(a, comma == std::string::npos ? std::string::npos : comma - a);
      f.erase(0, f.find_first_not_of(' '));
      f.erase(f.find_last_not_of(' ') + 1);
      fields.push_back(f);
      if (comma == std::string::npos) break;
      a = comma + 1;
    }
  }
  return fields;
}

class InstantLoggerCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(temp_.Enter("korvel-instant-"));
    for (const auto& e : fs::directory_iterator(fs::path(KORVEL_SOURCE_DIR) / "demo" / "logger"))
      memory_.files[e.path().filename().string()] = ReadBytes(e.path());
  }
  void TearDown() override { temp_.Leave(); }

  // Runs PIKOLAN with the key script until the keys run out.
  void Run(const std::string& keys, const std::string& leftover) {
    platform::VirtualPC pc(platform::Adapter::kVga, std::make_unique<platform::VirtualClock>());
    InstantPorts ports(memory_, leftover, pc.clock());
    pc.files().set_devices(&ports);
    for (const platform::Key& k : frontend::ParseKeyScript(keys)) pc.keyboard().Push(k);
    try {
      transfer::RunPikolan(pc);
    } catch (const platform::ScriptEnded&) {
    }
    screen_.clear();
    const auto cells = pc.screen().VisibleCells();
    for (size_t i = 0; i < cells.size(); ++i) {
      screen_.push_back(static_cast<char>(cells[i].ch));
      if (i % 80 == 79) screen_.push_back('\n');
    }
    pc.files().set_devices(nullptr);
  }

  testcommon::TempDir temp_;
  simulator::MapMemory memory_;
  std::string screen_;
};

// Past both start screens, the file chosen, then item 5 (copy).
const std::string kCopy = "<Down><Down><Down><Down><Enter>";

TEST_F(InstantLoggerCopy, EveryReplyArrivesWhateverWaitedBeforeTheRequest) {
  // Nothing but READY, then a half line and a whole line of noise that an
  // earlier exchange left behind.
  for (const std::string leftover : {"", "  12", "OK\r\n      9999\r"}) {
    SCOPED_TRACE("leftover: " + leftover);
    for (const auto& e : fs::directory_iterator(fs::current_path())) fs::remove_all(e.path());
    Run("xx<Enter>SITE4<Enter>" + kCopy, leftover);
    EXPECT_EQ(screen_.find("NO CONNECTION"), std::string::npos) << screen_;
    ASSERT_TRUE(fs::exists("SITE4.R17")) << screen_;
    EXPECT_NE(screen_.find("Files copied from Polycorder"), std::string::npos) << screen_;
    // The files arrive whole and alone: every field the logger holds, in
    // order, after the three lines the copy puts first, and nothing else.
    for (const char* name : {"HSITE4", "DSITE4"}) {
      EXPECT_EQ(Fields(ReadBytes(name), 3), Fields(memory_.files[name], 0)) << name;
    }
    EXPECT_EQ(screen_.find("incomplete"), std::string::npos) << screen_;
  }
}

TEST_F(InstantLoggerCopy, AllRunGetsEveryCountReply) {
  Run("xx<Enter><Enter>" + kCopy, "junk\r");
  EXPECT_EQ(screen_.find("NO CONNECTION"), std::string::npos) << screen_;
  EXPECT_TRUE(fs::exists("SITE4.R17")) << screen_;
  EXPECT_TRUE(fs::exists("SITE5.R17")) << screen_;
  EXPECT_TRUE(fs::exists("HMAG1")) << screen_;
  EXPECT_NE(screen_.find("GONE"), std::string::npos) << screen_;  // listed but not held
}

}  // namespace
