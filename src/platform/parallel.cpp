#include "platform/parallel.h"

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_pipeline.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <thread>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
#include <exception>
#include <memory>
#include <system_error>
#include <vector>

namespace platform {

void ParallelFor(size_t count, const std::function<void(size_t index)>& work) {
  if (count == 0) return;
  if (count == 1) {
    work(0);
    return;
  }
  tbb::parallel_for(tbb::blocked_range<size_t>(0, count, 1), [&](const tbb::blocked_range<size_t>& r) {
    for (size_t i = r.begin(); i != r.end(); ++i) work(i);
  });
}

void RunPipeline(size_t slots, const std::function<bool(size_t slot)>& fill,
                 const std::function<void(size_t slot)>& work,
                 const std::function<void(size_t slot)>& drain) {
  RunPipeline(slots, fill, {{PipelineStage::kParallel, work}, {PipelineStage::kSerial, drain}});
}

namespace {

// A place of RunAhead: the state of the item in it and what its work threw.
struct AheadPlace {
  static constexpr int kQueued = 0, kTaken = 1, kDone = 2;
  std::atomic<int> state{kDone};
  std::atomic<bool> waited{false};  // the caller sleeps on the state
  std::exception_ptr error;
};

// Spins of Pause while RunAhead waits for a worker's item before it sleeps
// (some hundreds of microseconds).
constexpr int kSpins = 20000;

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

}  // namespace

void RunAhead(size_t slots, const std::function<bool(size_t slot)>& fill,
              const std::function<void(size_t slot)>& work,
              const std::function<void(size_t slot)>& drain) {
  slots = std::max<size_t>(slots, 1);
  const std::unique_ptr<AheadPlace[]> place(new AheadPlace[slots]);
  std::atomic<bool> stop{false};
  // Items filled and drained so far, for the helpers to look among.
  std::atomic<size_t> filled_so_far{0}, drained_so_far{0};
  // Bumped at every refill and at the end: what a sleeping helper waits on.
  std::atomic<uint32_t> refills{0};
  std::atomic<int> sleepers{0};
  // Whoever takes a queued item first runs its work.
  auto take = [&](size_t slot) {
    AheadPlace& p = place[slot];
    int queued = AheadPlace::kQueued;
    if (!p.state.compare_exchange_strong(queued, AheadPlace::kTaken, std::memory_order_acq_rel))
      return false;
    if (!stop.load(std::memory_order_relaxed)) {
      try {
        work(slot);
      } catch (...) {
        p.error = std::current_exception();
      }
    }
    p.state.store(AheadPlace::kDone, std::memory_order_seq_cst);
    if (p.waited.load(std::memory_order_seq_cst)) p.state.notify_all();
    return true;
  };
  // Helpers stay for the whole run, taking queued items as they come: the
  // pool's threads are woken once, not for every item.  Without work for a
  // while they sleep until the next refill.
  auto helper = [&] {
    int idle = 0;
    while (!stop.load(std::memory_order_relaxed)) {
      const uint32_t seen = refills.load(std::memory_order_seq_cst);
      const size_t filled = filled_so_far.load(std::memory_order_acquire);
      bool took = false;
      for (size_t i = drained_so_far.load(std::memory_order_relaxed); i < filled && !took; ++i) {
        const size_t slot = i % slots;
        took = place[slot].state.load(std::memory_order_relaxed) == AheadPlace::kQueued && take(slot);
      }
      if (took) {
        idle = 0;
        continue;
      }
      if (++idle < kSpins) {
        Pause();
        continue;
      }
      sleepers.fetch_add(1, std::memory_order_seq_cst);
      if (refills.load(std::memory_order_seq_cst) == seen && !stop.load(std::memory_order_seq_cst))
        refills.wait(seen, std::memory_order_seq_cst);
      sleepers.fetch_sub(1, std::memory_order_seq_cst);
      idle = 0;
    }
  };
  auto wake_helpers = [&] {
    refills.fetch_add(1, std::memory_order_seq_cst);
    if (sleepers.load(std::memory_order_seq_cst) > 0) refills.notify_all();
  };
  tbb::task_group group;
  // However this ends, no helper is left running.
  struct Join {
    tbb::task_group& group;
    std::atomic<bool>& stop;
    const std::function<void()>& wake;
    ~Join() {
      stop.store(true, std::memory_order_seq_cst);
      wake();
      group.wait();
    }
  };
  const std::function<void()> wake = wake_helpers;
  Join join{group, stop, wake};
  const size_t helpers = std::min(WorkerCount() - 1, slots);
  for (size_t h = 0; h < helpers; ++h) group.run(helper);

  size_t filled = 0, drained = 0;
  bool more = true;
  for (;;) {
    // Places are filled again when half of them are free (or none is under
    // way): the helpers find a batch of items rather than each.
    const bool refill = filled - drained <= slots / 2;
    const size_t before = filled;
    while (more && refill && filled - drained < slots) {
      const size_t slot = filled % slots;
      if (!fill(slot)) {
        more = false;
        break;
      }
      place[slot].error = nullptr;
      place[slot].state.store(AheadPlace::kQueued, std::memory_order_release);
      ++filled;
    }
    if (filled != before) {
      filled_so_far.store(filled, std::memory_order_release);
      wake_helpers();
    }
    if (drained == filled) break;
    const size_t slot = drained % slots;
    AheadPlace& p = place[slot];
    take(slot);
    // The pieces are short: a helper's item is waited for spinning a while
    // (a sleep and a wake-up would cost more than the piece), then asleep.
    for (int spins = 0; p.state.load(std::memory_order_acquire) != AheadPlace::kDone && spins < kSpins;
         ++spins)
      Pause();
    if (p.state.load(std::memory_order_acquire) != AheadPlace::kDone) {
      p.waited.store(true, std::memory_order_seq_cst);
      for (int s; (s = p.state.load(std::memory_order_seq_cst)) != AheadPlace::kDone;)
        p.state.wait(s, std::memory_order_acquire);
      p.waited.store(false, std::memory_order_relaxed);
    }
    if (p.error) std::rethrow_exception(p.error);
    drain(slot);
    ++drained;
    drained_so_far.store(drained, std::memory_order_relaxed);
  }
}

void RunPipeline(size_t slots, const std::function<bool(size_t slot)>& fill,
                 const std::vector<PipelineStage>& stages) {
  slots = std::max<size_t>(slots, 1);
  size_t filled = 0;
  tbb::filter<void, size_t> chain = tbb::make_filter<void, size_t>(
      tbb::filter_mode::serial_in_order, [&](tbb::flow_control& fc) -> size_t {
        const size_t slot = filled % slots;
        if (!fill(slot)) {
          fc.stop();
          return 0;
        }
        ++filled;
        return slot;
      });
  for (const PipelineStage& stage : stages) {
    const auto mode = stage.kind == PipelineStage::kSerial ? tbb::filter_mode::serial_in_order
                                                           : tbb::filter_mode::parallel;
    const auto* work = &stage.work;
    chain = chain & tbb::make_filter<size_t, size_t>(mode, [work](size_t slot) {
              (*work)(slot);
              return slot;
            });
  }
  // Items leave in fill order, so that item n's place is free again by
  // the time item n + slots is filled.
  tbb::parallel_pipeline(
      slots, chain & tbb::make_filter<size_t, void>(tbb::filter_mode::serial_in_order, [](size_t) {}));
}

void RunOnWorkers(size_t count, const std::function<void(size_t body)>& body) {
  // Threads of their own rather than the pool's tasks: each body runs for
  // the whole of the work, keeping its thread (and what it holds warm there).
  count = std::min(count, tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism));
  if (count == 0) return;
  std::vector<std::exception_ptr> errors(count);
  auto run = [&](size_t k) {
    try {
      body(k);
    } catch (...) {
      errors[k] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(count - 1);
  for (size_t k = 1; k < count; ++k) {
    try {
      threads.emplace_back(run, k);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the bodies running take every item
    }
  }
  run(0);
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& e : errors) {
    if (e) std::rethrow_exception(e);
  }
}

size_t WorkerCount() {
  return static_cast<size_t>(std::max(1, tbb::info::default_concurrency()));
}

struct WorkerLimit::Control {
  explicit Control(size_t count)
      : limit(tbb::global_control::max_allowed_parallelism, std::max<size_t>(count, 1)) {}
  tbb::global_control limit;
};

WorkerLimit::WorkerLimit(size_t count) : control_(std::make_unique<Control>(count)) {}

WorkerLimit::~WorkerLimit() = default;

}  // namespace platform
