#include "platform/parallel.h"

#include <tbb/blocked_range.h>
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

size_t WorkerCount() {
  return static_cast<size_t>(std::max(1, tbb::info::default_concurrency()));
}

}  // namespace platform
