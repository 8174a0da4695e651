#include "platform/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

namespace {

TEST(ParallelFor, EveryIndexRunsOnceAndAThrowReachesTheCaller) {
  for (size_t count : {0u, 1u, 7u, 5000u}) {
    std::vector<std::atomic<int>> runs(count);
    platform::ParallelFor(count, [&](size_t i) { ++runs[i]; });
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << count << " at " << i;
  }
  EXPECT_THROW(platform::ParallelFor(100, [](size_t i) {
                 if (i == 42) throw std::runtime_error("piece 42");
               }),
               std::runtime_error);
}

// Items numbered in fill order, worked on at once, drained: the drained
// order is the filled order, and no place is filled while its item is
// still under way (a place filled twice before its drain would lose one).
TEST(RunPipeline, DrainsInFillOrderWithoutReusingABusyPlace) {
  for (size_t slots : {0u, 1u, 3u, 16u}) {
    const size_t places = slots == 0 ? 1 : slots;
    std::vector<int> item(places, -1);
    std::vector<std::atomic<int>> busy(places);
    std::vector<int> drained;
    int next = 0;
    bool overlap = false;
    platform::RunPipeline(
        slots,
        [&](size_t slot) {
          if (next == 2000) return false;
          if (busy[slot].exchange(1) != 0) overlap = true;
          item[slot] = next++;
          return true;
        },
        [&](size_t slot) { item[slot] = item[slot] * 3 + 1; },
        [&](size_t slot) {
          drained.push_back((item[slot] - 1) / 3);
          busy[slot] = 0;
        });
    EXPECT_FALSE(overlap) << slots;
    ASSERT_EQ(drained.size(), 2000u) << slots;
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(drained[static_cast<size_t>(i)], i) << slots;
  }
}

using Runner = void (*)(size_t, const std::function<bool(size_t)>&, const std::function<void(size_t)>&,
                        const std::function<void(size_t)>&);

// Items numbered from 0 through 4 places, item 10 throwing in `stage` (0
// fill, 1 work, 2 drain): the throw reaches the caller and the filling
// stops.  Returns the items drained, in the order they were.
std::vector<int> DrainedBeforeAThrow(Runner run, int stage) {
  int filled = 0;
  std::vector<int> item(4);
  std::vector<int> drained;
  auto maybe_throw = [&](int at) {
    if (at == stage) throw std::runtime_error("stage " + std::to_string(stage));
  };
  EXPECT_THROW(run(
                   4,
                   [&](size_t slot) {
                     if (filled == 10) maybe_throw(0);
                     item[slot] = filled++;
                     return filled < 1000000;
                   },
                   [&](size_t slot) {
                     if (item[slot] == 10) maybe_throw(1);
                   },
                   [&](size_t slot) {
                     if (item[slot] == 10) maybe_throw(2);
                     drained.push_back(item[slot]);
                   }),
               std::runtime_error);
  EXPECT_LT(filled, 1000);
  return drained;
}

TEST(RunPipeline, AThrowInAnyStageReachesTheCallerAndStopsFilling) {
  for (int stage = 0; stage < 3; ++stage) {
    SCOPED_TRACE(stage);
    DrainedBeforeAThrow(static_cast<Runner>(&platform::RunPipeline), stage);
  }
}

// Items numbered in fill order and worked on ahead: every item is worked on
// once, drained in fill order, and fill and drain run on the caller's thread;
// the same with one thread.
TEST(RunAhead, DrainsInFillOrderOnTheCallersThreadWithAnyThreadCount) {
  for (bool one : {false, true}) {
    for (size_t slots : {0u, 1u, 3u, 16u}) {
      const size_t places = slots == 0 ? 1 : slots;
      std::vector<int> item(places, -1);
      std::vector<std::atomic<int>> worked(2000);
      std::vector<int> drained;
      int next = 0;
      bool elsewhere = false;
      const std::thread::id caller = std::this_thread::get_id();
      auto run = [&] {
        platform::RunAhead(
            slots,
            [&](size_t slot) {
              elsewhere = elsewhere || std::this_thread::get_id() != caller;
              if (next == 2000) return false;
              item[slot] = next++;
              return true;
            },
            [&](size_t slot) {
              ++worked[static_cast<size_t>(item[slot])];
              item[slot] = item[slot] * 3 + 1;
            },
            [&](size_t slot) {
              elsewhere = elsewhere || std::this_thread::get_id() != caller;
              drained.push_back((item[slot] - 1) / 3);
            });
      };
      if (one) {
        platform::WorkerLimit limit(1);
        run();
      } else {
        run();
      }
      SCOPED_TRACE(std::to_string(slots) + (one ? " on one thread" : ""));
      EXPECT_FALSE(elsewhere);
      ASSERT_EQ(drained.size(), 2000u);
      for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(drained[static_cast<size_t>(i)], i);
        ASSERT_EQ(worked[static_cast<size_t>(i)].load(), 1) << i;
      }
    }
  }
}

// A throw in any stage reaches the caller and nothing after its item is
// drained; a throw of work or drain comes after every earlier item was
// drained.
// A slow drain (a printer port that takes its time): the helpers run out
// of work and sleep between refills; every item is still worked once and
// drained in order, and the run ends (no helper left asleep).
TEST(RunAhead, HelpersThatFallAsleepAreWokenForMoreAndAtTheEnd) {
  constexpr int kItems = 24;
  std::vector<int> item(4, -1);
  std::vector<std::atomic<int>> worked(kItems);
  std::vector<int> drained;
  int next = 0;
  platform::RunAhead(
      4,
      [&](size_t slot) {
        if (next == kItems) return false;
        item[slot] = next++;
        return true;
      },
      [&](size_t slot) { ++worked[static_cast<size_t>(item[slot])]; },
      [&](size_t slot) {
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        drained.push_back(item[slot]);
      });
  ASSERT_EQ(drained.size(), static_cast<size_t>(kItems));
  for (int i = 0; i < kItems; ++i) {
    EXPECT_EQ(drained[static_cast<size_t>(i)], i);
    EXPECT_EQ(worked[static_cast<size_t>(i)].load(), 1) << i;
  }
}

TEST(RunAhead, AThrowInAnyStageReachesTheCallerAfterTheEarlierItems) {
  for (int stage = 0; stage < 3; ++stage) {
    SCOPED_TRACE(stage);
    const std::vector<int> drained = DrainedBeforeAThrow(&platform::RunAhead, stage);
    // A throwing fill leaves the items under way (at most 4) undrained.
    if (stage == 0) {
      EXPECT_GE(drained.size(), 6u);
      EXPECT_LE(drained.size(), 10u);
    } else {
      EXPECT_EQ(drained.size(), 10u);
    }
    for (size_t i = 0; i < drained.size(); ++i) EXPECT_EQ(drained[i], static_cast<int>(i));
  }
}

// Many stages: every serial stage sees the items in fill order, each item
// passes every stage once and in turn, no place is filled while its item
// is under way, and a throw in any stage reaches the caller; the same on
// one thread.
TEST(RunPipeline, ManyStagesKeepTheirOrderAndTheirPlaces) {
  using Stage = platform::PipelineStage;
  for (size_t threads : {0u, 1u}) {
    std::unique_ptr<platform::WorkerLimit> limit;
    if (threads == 1) limit = std::make_unique<platform::WorkerLimit>(1);
    for (const std::vector<Stage::Kind>& kinds :
         std::vector<std::vector<Stage::Kind>>{{},
                                               {Stage::kParallel},
                                               {Stage::kSerial, Stage::kParallel},
                                               {Stage::kParallel, Stage::kSerial, Stage::kParallel,
                                                Stage::kSerial}}) {
      for (size_t slots : {1u, 5u}) {
        const size_t count = 3000;
        std::vector<int> item(slots, -1);
        std::vector<std::atomic<int>> busy(slots);
        std::vector<std::vector<int>> seen(kinds.size());  // items in the order a serial stage saw them
        std::vector<std::atomic<int>> passes(count);
        bool overlap = false;
        int next = 0;
        std::vector<Stage> stages;
        for (size_t k = 0; k < kinds.size(); ++k) {
          stages.push_back({kinds[k], [&, k](size_t slot) {
                              const int i = item[slot];
                              if (passes[static_cast<size_t>(i)].fetch_add(1) != static_cast<int>(k)) {
                                overlap = true;
                              }
                              if (kinds[k] == Stage::kSerial) seen[k].push_back(i);
                              if (k + 1 == kinds.size()) busy[slot] = 0;
                            }});
        }
        platform::RunPipeline(
            slots,
            [&](size_t slot) {
              if (next == static_cast<int>(count)) return false;
              if (!kinds.empty() && busy[slot].exchange(1) != 0) overlap = true;
              item[slot] = next++;
              return true;
            },
            stages);
        EXPECT_FALSE(overlap) << kinds.size() << " stages, " << slots << " places";
        EXPECT_EQ(next, static_cast<int>(count));
        for (size_t i = 0; i < count; ++i) ASSERT_EQ(passes[i].load(), static_cast<int>(kinds.size()));
        for (size_t k = 0; k < kinds.size(); ++k) {
          if (kinds[k] != Stage::kSerial) continue;
          ASSERT_EQ(seen[k].size(), count);
          for (size_t i = 0; i < count; ++i) ASSERT_EQ(seen[k][i], static_cast<int>(i)) << "stage " << k;
        }
      }
    }
    for (size_t thrower = 0; thrower < 3; ++thrower) {
      int filled = 0;
      std::vector<Stage> stages;
      for (size_t k = 0; k < 3; ++k) {
        stages.push_back({k == 1 ? Stage::kSerial : Stage::kParallel, [&, k](size_t) {
                            if (k == thrower && filled > 20) throw std::runtime_error("stage");
                          }});
      }
      EXPECT_THROW(platform::RunPipeline(4, [&](size_t) { return ++filled < 1000000; }, stages),
                   std::runtime_error);
      EXPECT_LT(filled, 1000);
    }
  }
}

// The bodies run at once, each on a thread of its own (all of them meet
// before any goes on); under a limit of one only the caller's runs; a
// throw reaches the caller once every body has returned.
TEST(RunOnWorkers, BodiesRunAtOnceOnThreadsOfTheirOwn) {
  // As many as the machine runs at once (the most that are started).
  const size_t kBodies = std::min<size_t>(6, platform::WorkerCount());
  if (kBodies < 2) GTEST_SKIP() << "one core: no bodies at once";
  std::atomic<size_t> arrived{0};
  std::vector<std::thread::id> ids(kBodies);
  std::vector<int> met(kBodies, 0);  // not vector<bool>: its bits share bytes
  platform::RunOnWorkers(kBodies, [&](size_t k) {
    ids[k] = std::this_thread::get_id();
    ++arrived;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (arrived.load() < kBodies && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    met[k] = arrived.load() == kBodies ? 1 : 0;
  });
  for (size_t k = 0; k < kBodies; ++k) {
    EXPECT_EQ(met[k], 1) << k;
    for (size_t j = 0; j < k; ++j) EXPECT_NE(ids[j], ids[k]);
  }
  EXPECT_EQ(ids[0], std::this_thread::get_id());
  {
    platform::WorkerLimit limit(1);
    std::atomic<int> ran{0};
    platform::RunOnWorkers(kBodies, [&](size_t k) { ran += k == 0 ? 1 : 100; });
    EXPECT_EQ(ran.load(), 1);
  }
  std::atomic<int> returned{0};
  EXPECT_THROW(platform::RunOnWorkers(kBodies,
                                      [&](size_t k) {
                                        ++returned;
                                        if (k == kBodies - 1) throw std::runtime_error("the last body");
                                      }),
               std::runtime_error);
  EXPECT_EQ(returned.load(), static_cast<int>(kBodies));
}

}  // namespace
