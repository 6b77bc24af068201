#pragma once

#include "browsing/frame_script_proxy.h"
#include "foundation/status.h"

namespace torvi {

class DocumentManager;
class DomEnvironment;
class DomObject;
class DomProxyObject;
class DomWindow;
class EsObject;

/// What scripts of other documents hold of a frame: its window, document and location, which always reach those of
/// the frame's current document. It outlives the frame's documents, and answers "closed" once the frame is gone.
class WindowProxy final : public FrameScriptProxy {
 public:
  explicit WindowProxy(DocumentManager& manager) : manager_(manager) {}
  ~WindowProxy() override;

  DocumentManager& GetManager() const { return manager_; }
  /// Made on first use. Null, with STATUS_OK, when the frame can run no scripts. A frame whose first page has not
  /// arrived yet has no window to make them beside; they are then made in `home`'s runtime, when one is given.
  Status GetWindowProxyObject(EsObject*& object, DomObject* home = nullptr);
  Status GetDocumentProxyObject(EsObject*& object);
  Status GetLocationProxyObject(EsObject*& object);
  /// Points the proxy at a window that is known before the frame's document has it.
  void SetTarget(DomWindow* window);
  /// The frame's document has a new script environment, or none: the proxies look for their targets afresh.
  void Reset() override;
  /// The window is closed: the proxy answers "closed" from now on and reaches nothing.
  void WindowClosed();

 private:
  Status Create(DomObject* home);

  DocumentManager& manager_;
  DomProxyObject* window_ = nullptr;
  DomProxyObject* document_ = nullptr;
  DomProxyObject* location_ = nullptr;
  bool closed_ = false;
};

/// The document and location objects that a window or document hands out: proxies for a document in a frame, so
/// that references to them survive the frame's navigation.
Status GetDocumentReference(DomEnvironment& environment, EsObject*& object);
Status GetLocationReference(DomEnvironment& environment, EsObject*& object);

/// The frame's proxy, made on first use.
WindowProxy& GetWindowProxy(DocumentManager& manager);

}  // namespace torvi
