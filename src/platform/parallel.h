#pragma once
// Work spread over the machine's cores.  Long, regular work (a large logger
// pair, a folder of files to export, the curves of a printer plot) is cut
// into pieces that run at once on worker threads; what the pieces produce
// is put together in their own order, so that the result is byte for byte
// the result of doing them one after another.
//
// An exception thrown by a piece stops the pieces not yet started and
// reaches the caller (the first one thrown, if several are).
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

// Runs work(i) for every i in [0, count), several at once; returns when all
// have run.
void ParallelFor(size_t count, const std::function<void(size_t index)>& work);

// A pipeline of items through `slots` places the caller holds:
//   fill(slot)  one at a time, in order: puts the next item in the place, or
//               returns false when there are no more;
//   work(slot)  on any thread, several items at once;
//   drain(slot) one at a time, in the order the items were filled.
// At most `slots` items are under way at once, and a place is filled again
// only after its previous item was drained, so the memory the caller holds
// does not grow with the number of items.  slots of 0 is taken as 1.
void RunPipeline(size_t slots, const std::function<bool(size_t slot)>& fill,
                 const std::function<void(size_t slot)>& work,
                 const std::function<void(size_t slot)>& drain);

// The same as RunPipeline, but fill(slot) and drain(slot) always run on the
// calling thread (a caller that hands what it drains to a device keeps the
// device to itself); work(slot) runs on the worker threads, or on the caller
// when the item is next to be drained and no worker has taken it yet.  An
// exception from fill or drain reaches the caller at once, one from work
// when its item's turn to be drained comes (every earlier item drained),
// both once the work under way has stopped; work not yet started is then
// left out.
void RunAhead(size_t slots, const std::function<bool(size_t slot)>& fill,
              const std::function<void(size_t slot)>& work,
              const std::function<void(size_t slot)>& drain);

// One stage of a longer pipeline (below): kParallel runs on any thread,
// several items at once; kSerial runs one item at a time, in the order the
// items were filled.
struct PipelineStage {
  enum Kind { kParallel, kSerial };
  Kind kind;
  std::function<void(size_t slot)> work;
};

// RunPipeline with any number of stages after fill, each item through all
// of them in turn.  The places are held as above: at most `slots` items
// under way, a place filled again only after its item has left the last
// stage (a last stage that is parallel is followed by an empty serial one
// for that).  With no stages, fill alone runs.
void RunPipeline(size_t slots, const std::function<bool(size_t slot)>& fill,
                 const std::vector<PipelineStage>& stages);

// Runs body(k) for k in [0, count) at once, each on a thread of its own
// for as long as it runs (the caller's thread among them), for work whose
// items the bodies take from a common queue of the caller's.  Fewer bodies
// may run (a WorkerLimit, no more threads to be had), so a body may wait for
// items other bodies have taken, never for a body to start.  Returns when
// all have returned; the first exception thrown by one (by k) reaches the
// caller.
void RunOnWorkers(size_t count, const std::function<void(size_t body)>& body);

// The number of pieces worth cutting work into at once on this machine.
size_t WorkerCount();

// While one lives, at most `count` threads (the caller's among them) do
// the work of ParallelFor, RunPipeline, RunAhead and RunOnWorkers; with 1
// everything runs on the caller's thread.  For comparing a run on one thread with a run on many.
class WorkerLimit {
 public:
  explicit WorkerLimit(size_t count);
  ~WorkerLimit();
  WorkerLimit(const WorkerLimit&) = delete;
  WorkerLimit& operator=(const WorkerLimit&) = delete;

 private:
  struct Control;
  std::unique_ptr<Control> control_;
};

}  // namespace platform
