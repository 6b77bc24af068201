#pragma once

#include <utility>

#include "dom/threads/es_thread.h"

namespace torvi {

/// Marks an action of the user: threads queued in front of it report that action as their origin.
class EsOriginThread final : public EsThread {
 public:
  Status Execute(int& budget) override;
  Kind GetType() const override { return Kind::Origin; }
};

/// The program of one SCRIPT element.
class EsInlineScriptThread final : public EsThread {
 public:
  EsInlineScriptThread(std::unique_ptr<EsContext> context, std::unique_ptr<EsProgram> program);
  Kind GetType() const override { return Kind::InlineScript; }
  WideString GetInfoString() const override { return u"Inline script thread"; }
};

/// A program or call that runs after a delay, once or again and again.
class EsTimeoutThread final : public EsThread {
 public:
  EsTimeoutThread(std::unique_ptr<EsContext> context, uint32_t delay_ms, bool repeat);

  Status Execute(int& budget) override;
  Kind GetType() const override { return Kind::Timeout; }
  EsThreadInfo GetOriginInfo() const override { return origin_; }
  WideString GetInfoString() const override;

  /// Records on whose behalf the timer was set: the chain of the thread that set it, if any.
  void CaptureOrigin(const EsThread* creator) { origin_ = creator ? creator->GetOriginInfo() : GetInfo(); }
  uint32_t GetDelay() const { return delay_ms_; }
  /// Takes effect from the next run.
  void SetDelay(uint32_t delay_ms) { delay_ms_ = delay_ms; }
  /// How many short timers have set each other up to this one; the window slows them down by it.
  uint32_t GetNesting() const { return nesting_; }
  void SetNesting(uint32_t nesting) { nesting_ = nesting; }
  void SetDueTime(double now_ms) { due_ms_ = now_ms + delay_ms_; }
  double GetDueTime() const { return due_ms_; }
  /// 0 once due.
  uint32_t GetRemaining(double now_ms) const;
  bool IsDueBefore(const EsTimeoutThread& other) const { return due_ms_ < other.due_ms_; }
  bool GetRepeat() const { return repeat_; }
  /// The run under way is the last.
  void ClearRepeat() { repeat_ = false; }
  uint32_t GetId() const { return id_; }
  void SetId(uint32_t id) { id_ = id; }
  uint32_t GetFireCount() const { return fire_count_; }
  /// True once after each run of a repeating timeout, which then goes back to wait for its next turn.
  bool TakeRequeue() { return std::exchange(requeue_, false); }

 private:
  EsThreadInfo origin_;
  uint32_t delay_ms_;
  uint32_t fire_count_ = 0;
  uint32_t nesting_ = 0;
  double due_ms_ = 0;
  bool repeat_;
  bool requeue_ = false;
  uint32_t id_ = 0;
};

}  // namespace torvi
