// Times the allocator against the C library's, and the message queue.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/core/engine_globals.h"
#include "support/allocation_failure.h"

namespace torvi {
namespace {

// TimeAllocator runs the same pattern of sizes through the engine's allocator and through malloc,
// and Run then times posting and delivering a message. NanosecondsEach divides by this count, so
// the work it is given must do exactly that many operations. The program fails when the allocator
// takes more than twice malloc's time for some batch size, or when the message loop allocates at
// all.
constexpr size_t kOperations = 2'000'000;

/// The best of several runs, since the machine may be busy.
template <class Work>
double NanosecondsEach(Work work) {
  auto best = std::chrono::duration<double, std::nano>::max();
  for (int run = 0; run < 7; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work();
    best = std::min<decltype(best)>(best, std::chrono::steady_clock::now() - start);
  }
  return best.count() / kOperations;
}

/// Allocates `batch` blocks of 16 to 256 bytes, frees them all, and starts again.
double TimeAllocator(void* (*allocate)(size_t), void (*release)(void*), size_t batch) {
  std::vector<void*> blocks(batch);
  return NanosecondsEach([&] {
    // The batch must divide kOperations or the last round would overshoot the count; 1, 50 and
    // 20,000 all do.
    for (size_t done = 0; done < kOperations; done += batch) {
      // The multiplier scatters the sizes yet gives both allocators the same ones: positions 0, 1,
      // 2, 3 and 4 ask for 16, 81, 146, 211 and 35 bytes.
      for (size_t i = 0; i < batch; ++i) blocks[i] = allocate(16 + (done + i) * 2654435761u % 241);
      for (void* block : blocks) release(block);
    }
  });
}

// The handler is empty, so the time measured is that of the queue and the dispatch.
struct Sink : MessageObject {
  void HandleCallback(MessageId, MessageParam, MessageParam) override {}
};

bool Run() {
  bool passed = true;
  for (const size_t batch : {1, 50, 20'000}) {
    const double ours = TimeAllocator(AllocatorMalloc, AllocatorFree, batch);
    const double theirs = TimeAllocator(std::malloc, std::free, batch);
    std::printf("allocate and free, %5zu at a time: %5.1f ns; malloc %5.1f ns (%.2fx)\n", batch, ours, theirs,
                ours / theirs);
    // Accumulating the verdict lets the remaining batch sizes be timed and printed after one has
    // failed.
    passed &= ours <= 2 * theirs;
  }

  constexpr MessageId kMessage{1000};
  EngineGlobals globals;
  Sink sink;
  MainMessageHandler()->SetCallBack(&sink, kMessage);
  // Created after the handler is registered, so that allocations made by the setup are not
  // counted.
  const AllocationFailure counter(AllocationFailure::kNever);
  const double each = NanosecondsEach([&] {
    for (size_t i = 0; i < kOperations; ++i) {
      PostDelayedMessage(MainMessageHandler(), kMessage);
      // Running the queue after each post keeps it short, so this measures one message's round
      // trip and not a growing backlog.
      globals.RunMessages();
    }
  });
  std::printf("post and deliver: %.1f ns, %zu allocations\n", each, counter.AllocationCount());
  return passed && counter.AllocationCount() == 0;
}

}  // namespace
}  // namespace torvi

int main() { return torvi::Run() ? EXIT_SUCCESS : EXIT_FAILURE; }
