// What a drawImage or createPattern call keeps while it waits for its image to load.
#pragma once

#include "dom/core/dom_object.h"
#include "dom/threads/es_thread.h"
#include "foundation/containers/weak.h"
#include "url/inline_load_listener.h"
#include "vector/fillers/span_filler.h"

namespace torvi {

/// What a call that waits for an image keeps until it is made again: the source and the destination rectangles,
/// -1 for a size that was not given, and a pattern's repetition.
struct CanvasImageArguments {
  double sx = 0, sy = 0, sw = -1, sh = -1;
  double dx = 0, dy = 0, dw = -1, dh = -1;
  SpreadMethod repeat_x = SpreadMethod::Repeat, repeat_y = SpreadMethod::Repeat;
};

class DomCanvasImageWait;

/// Hears the end of the waiting thread, which owns it; the wait object may go first, and the thread may be deleted
/// without a last signal.
class ImageWaitThreadListener final : public EsThreadListener {
 public:
  explicit ImageWaitThreadListener(DomCanvasImageWait& wait) : wait_(&wait) {}
  ~ImageWaitThreadListener() override;
  Status OnSignal(EsThread& thread, int signal) override;
  void Forget() { wait_ = nullptr; }

 private:
  DomCanvasImageWait* wait_;
};

/// The restart state of a call that waits for its image: it hears the end of the load, which lets the thread run
/// again, and through its thread listener the end of the thread, after which the load no longer needs it.
class DomCanvasImageWait final : public DomObject, public InlineLoadListener {
 public:
  DomCanvasImageWait(DomObject& element, const CanvasImageArguments& arguments, EsThread& thread)
      : element_(element), arguments_(arguments), thread_(&thread) {}
  ~DomCanvasImageWait() override;

  /// False when memory runs out.
  bool Listen(EsThread& thread);
  /// The thread has ended or its listener is gone: the load no longer needs this.
  void OnThreadGone();

  void OnFinished(const Url&) override { Unblock(); }
  void GCTrace(EsHeap& heap) override;

  /// Once only: the load may end while the listener is being attached, before the call has suspended.
  void Unblock();

  DomObject& element() const { return element_; }
  const CanvasImageArguments& arguments() const { return arguments_; }

 private:
  DomObject& element_;  ///< Kept alive by the trace.
  CanvasImageArguments arguments_;
  Weak<EsThread> thread_;
  ImageWaitThreadListener* listener_ = nullptr;  ///< Owned by the thread.
};

}  // namespace torvi
