#pragma once

#include <cstdint>
#include <functional>

#include "foundation/messages/message_object.h"

namespace torvi {

class Timer;

/// Told when a timer fires; it may restart or delete the timer.
class TimerListener {
 public:
  virtual ~TimerListener() = default;
  virtual void OnTimeOut(Timer* timer) = 0;
};

/// A one-shot timer on the engine's message queue. Destroying it stops it.
class Timer final : private MessageObject {
 public:
  Timer() = default;
  explicit Timer(TimerListener* listener) : listener_(listener) {}
  /// The action may restart or delete the timer.
  explicit Timer(std::function<void()> action) : action_(std::move(action)) {}
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  ~Timer() override { Stop(); }

  void SetListener(TimerListener* listener) { listener_ = listener; }
  /// Replaces a pending firing.
  void Start(uint32_t delay_ms);
  /// Returns the milliseconds that were left.
  uint32_t Stop();
  bool IsRunning() const { return running_; }

 private:
  void HandleCallback(MessageId message, MessageParam par1, MessageParam par2) override;

  TimerListener* listener_ = nullptr;
  std::function<void()> action_;
  double due_time_ = 0;
  bool running_ = false;
};

}  // namespace torvi
