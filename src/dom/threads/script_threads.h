#pragma once

#include <optional>
#include <utility>

#include "document/scripts/script_step.h"
#include "dom/dom_environment.h"
#include "dom/threads/es_thread.h"
#include "url/url.h"

namespace torvi {

/// Marks an action of the user: threads queued in front of it report that action as their origin.
class EsOriginThread final : public EsThread {
 public:
  Status Execute(int& budget) override;
  Kind GetType() const override { return Kind::Origin; }
};

/// Runs a step of the document's own work, such as restoring form values or going on with a submit, between the
/// handlers that it waits for or sets off.
class EsStepThread final : public EsThread {
 public:
  explicit EsStepThread(std::function<bool()> run) : step_(std::move(run)) { step_.set_thread(this); }
  Status Execute(int& budget) override;
  ScriptStep& step() { return step_; }

 private:
  ScriptStep step_;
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
  bool HasOwnOrigin() const override { return true; }

  /// Records on whose behalf the timer was set: the chain of the thread that set it, if any.
  void CaptureOrigin(const EsThread* creator) { origin_ = creator ? creator->GetOriginInfo() : GetInfo(); }
  uint32_t GetDelay() const { return delay_ms_; }
  /// Takes effect from the next run.
  void SetDelay(uint32_t delay_ms) { delay_ms_ = delay_ms; }
  /// How many short timers have set each other up to this one; the window slows them down by it.
  uint32_t GetNesting() const { return nesting_; }
  void SetNesting(uint32_t nesting) { nesting_ = nesting; }
  void SetDueTime(double now_ms) { due_ms_ = now_ms + delay_ms_; }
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

/// The program of a javascript: address. A string that it leaves becomes the frame's new document.
class EsJavascriptUrlThread final : public EsThread {
 public:
  EsJavascriptUrlThread(std::unique_ptr<EsContext> context, WideString source, Url url, JavascriptUrlOptions options);

  /// Queues the thread in front of `interrupted`, if given; the chain's origin decides where a new window opens.
  [[nodiscard]] static Status Start(ScriptScheduler& scheduler, WideView text, const Url& url,
                                    JavascriptUrlOptions options, EsThread* interrupted);

  Status Execute(int& budget) override;
  Kind GetType() const override { return Kind::JavascriptUrl; }
  /// What the thread recorded when it was made, and whether a window has been opened for it since.
  EsThreadInfo GetOriginInfo() const override {
    EsThreadInfo info = origin_;
    info.has_opened_window = info.has_opened_window || HasOpenedWindow();
    return info;
  }
  bool HasOwnOrigin() const override { return true; }
  /// The address in quotes, cut to keep the whole within 127 characters.
  WideString GetInfoString() const override;

  /// The javascript: address that the thread runs.
  const Url& GetUrl() const { return url_; }
  /// The text that runs, or ran; a user script's hook may replace it before the thread starts.
  const WideString& GetSource() const { return source_; }
  void SetSource(WideString source) { source_ = std::move(source); }
  /// Writes the text that the address produced, or `text` in its place, as the frame's new document; nothing for a
  /// result that is no string. A user script's hook, when it listens, decides this once the thread has ended.
  void WriteResult(std::optional<WideString> text = std::nullopt);

 private:
  enum class Phase { BeforeEvent, Running, AfterEvent };

  [[nodiscard]] Status Compile();

  WideString source_;
  bool compiled_ = false;
  Url url_;
  JavascriptUrlOptions options_;
  Phase phase_ = Phase::BeforeEvent;
  EsThreadInfo origin_;
};

}  // namespace torvi
