#pragma once

#include "document/document_reflow_requests.h"

namespace torvi {

class FramesDocument;

/// The pending MSG_REFLOW of one document: whether it is posted and how soon, and what the reflow that it brings is
/// to do besides: check the layout mode again, or rebuild a frameset whose markup changed.
class ReflowScheduler final : public DocumentReflowRequests {
 public:
  explicit ReflowScheduler(FramesDocument& document) : document_(document) {}
  ReflowScheduler(const ReflowScheduler&) = delete;
  ReflowScheduler& operator=(const ReflowScheduler&) = delete;

  /// While the document loads, a reflow waits for more of it; while scripts run, for them.
  void PostReflowMessage(ReflowPosting posting = {}) override;
  bool PostForcedReflow() override;

  bool IsPosted() const { return posted_ != Posted::None; }
  void Cancel();
  /// A reflow that was put off while scripts ran is posted again at once.
  void RepostDelayed();
  /// The posted message has arrived.
  void OnMessageArrived() { posted_ = Posted::None; }
  /// Whether the reflow is to check the layout mode, which it then does.
  bool TakeCheckMode();
  /// Whether the frameset is to be built anew, which the reflow then does.
  bool TakeFramesetChange();

 private:
  enum class Posted { None, Immediate, Delayed };

  FramesDocument& document_;
  Posted posted_ = Posted::None;
  bool check_mode_ = false;
  bool frameset_changed_ = false;
};

}  // namespace torvi
