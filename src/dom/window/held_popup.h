// A window that the pop-up rules held back and the embedder keeps: until it opens, the script that asked for it holds
// stand-ins for its window, document and location, and what it writes into that document is kept for the window.
#pragma once

#include <memory>

#include "browsing/tabs/window_listeners.h"
#include "dom/core/dom_object.h"
#include "dom/window/window_ui_request.h"
#include "foundation/containers/weak.h"

namespace torvi {

class FramesDocument;
class Tab;

/// The proxy that the script holds: it stands for the stand-in window first, and for the real one once it opens.
class PendingWindowProxy final : public DomProxyObject, public WeakTarget {
 public:
  explicit PendingWindowProxy(DomObject& pending) : DomProxyObject(&pending, nullptr) {}
  /// From now on the proxy reaches whatever window the tab shows.
  void PointAt(Tab& tab);
};

/// What the stand-ins and the deferred open share; it outlives whichever of them goes first.
struct PendingWindowState {
  WindowUiRequest::NewWindow wanted;
  Weak<FramesDocument> opener;
  WideString written;  ///< Through the stand-in document.
  bool document_open = false;
  bool document_closed = false;
  bool performed = false;
  Weak<PendingWindowProxy> proxy;
};

/// The embedder's hold on the window. Perform opens it and hands it what the page wrote meanwhile.
class DeferredPopup final : public DeferredWindowOpen {
 public:
  explicit DeferredPopup(std::shared_ptr<PendingWindowState> state) : state_(std::move(state)) {}
  void Perform() override;
  void Discard() override { state_->performed = true; }

 private:
  std::shared_ptr<PendingWindowState> state_;
};

/// Makes the stand-in window and the proxy for it in `runtime`. Null when memory runs out.
EsObject* MakePendingWindowProxy(DomRuntime& runtime, std::shared_ptr<PendingWindowState> state);

}  // namespace torvi
