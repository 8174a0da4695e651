#include "platform/parallel.h"

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_pipeline.h>

#include <algorithm>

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
  slots = std::max<size_t>(slots, 1);
  // With at most `slots` items alive and the last stage in order, item n's
  // place (n mod slots) is free again by the time item n + slots is filled.
  size_t filled = 0;
  tbb::parallel_pipeline(
      slots,
      tbb::make_filter<void, size_t>(tbb::filter_mode::serial_in_order,
                                     [&](tbb::flow_control& fc) -> size_t {
                                       const size_t slot = filled % slots;
                                       if (!fill(slot)) {
                                         fc.stop();
                                         return 0;
                                       }
                                       ++filled;
                                       return slot;
                                     }) &
          tbb::make_filter<size_t, size_t>(tbb::filter_mode::parallel,
                                           [&](size_t slot) {
                                             work(slot);
                                             return slot;
                                           }) &
          tbb::make_filter<size_t, void>(tbb::filter_mode::serial_in_order,
                                         [&](size_t slot) { drain(slot); }));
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
