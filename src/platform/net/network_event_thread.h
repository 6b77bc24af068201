#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <semaphore>
#include <span>

#include "platform/kernel/thread.h"
#include "platform/net/socket.h"

namespace torvi::platform {

struct NetEvent {
  uint64_t token;
  bool readable;  // also at the end of the stream and after an error
  bool writable;
};

/// What a watched handle is to be reported ready for.
struct NetInterest {
  bool read = false;
  bool write = false;
};

/// Sleeps until a watched handle is ready and then tells its owner, who collects the events on its own thread.
/// The thread starts with the first handle watched, allocates nothing and touches no socket. Watch, Collect and
/// Resume are called on the owner's thread.
class NetworkEventThread {
 public:
  /// `wake_owner` runs on the event thread, and not again before the owner has called Resume; while it answers that
  /// it could not wake the owner, it is called again a little later.
  explicit NetworkEventThread(std::function<bool()> wake_owner);
  ~NetworkEventThread();

  /// A handle is reported for as long as it stays ready. False when it cannot be watched.
  bool Watch(NetHandle handle, uint64_t token, NetInterest interest);
  void Forget(NetHandle handle);

  /// The events of this moment, as many as fit.
  std::span<NetEvent> Collect(std::span<NetEvent> buffer);
  void Resume();

 private:
  void Run();

  std::function<bool()> wake_owner_;
  int watched_;
  int stop_event_;
  std::atomic<bool> stopping_ = false;
  std::counting_semaphore<> resumed_{0};
  Thread thread_;
};

}  // namespace torvi::platform
