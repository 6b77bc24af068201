#pragma once

namespace torvi::platform {

inline constexpr int kWaitForever = -1;

class KernelLock;

/// A signal between the threads of one process. Waits take real time, whichever clock is installed.
class Event {
 public:
  /// An automatic event is reset by the one wait that it ends.
  enum class ResetMode { Automatic, Manual };

  explicit Event(ResetMode mode = ResetMode::Automatic) : mode_(mode) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  /// False when the time ran out.
  bool Wait(int timeout_ms = kWaitForever);

  /// For waits on several things: whether the event is set, which resets an automatic one.
  bool Take(const KernelLock&);

 private:
  ResetMode mode_;
  bool is_set_ = false;
};

}  // namespace torvi::platform
