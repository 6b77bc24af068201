#include "dom/window_proxy.h"

#include "browsing/document_manager.h"
#include "browsing/frames_document.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/nodes/dom_document.h"
#include "dom/window/dom_location.h"
#include "dom/window/dom_window.h"
#include "foundation/status.h"
#include "script/es_engine.h"
#include "script/es_host_object.h"

namespace torvi {
namespace {

/// The window of the frame's current document, whose environment is made when it has none yet. Every global read of
/// the frame's scripts comes here, so the window found is kept while the frame shows the same document and no
/// environment has ended: a document ends its environment before it goes away.
class FrameWindowResolver final : public DomProxyResolver {
 public:
  explicit FrameWindowResolver(DocumentManager& manager) : manager_(manager) {}

  Status Resolve(DomObject*& target) override {
    if (DomObject* kept = Kept()) {
      target = kept;
      return STATUS_OK;
    }
    FramesDocument* document = manager_.GetCurrentDocument();
    Forget();
    target = nullptr;
    if (!document) return STATUS_OK;
    const Status status = document->GetScripts().ConstructScriptEnvironment();
    if (RanOutOfMemory(status)) return status;
    DomEnvironment* environment = DomEnvironment::Of(document->GetScripts());
    if (!environment) return STATUS_OK;
    target = &environment->GetWindow();
    document_ = document;
    window_ = target;
    generation_ = Generation();
    return STATUS_OK;
  }

  void Forget() override { window_ = nullptr; }
  DomObject* Kept() const override {
    return window_ && manager_.GetCurrentDocument() == document_ && generation_ == Generation() ? window_ : nullptr;
  }

 private:
  DocumentManager& manager_;
  FramesDocument* document_ = nullptr;
  DomObject* window_ = nullptr;
  uint64_t generation_ = 0;
};

/// The document or the location of whatever window the frame's window proxy reaches.
class WindowPartResolver final : public DomProxyResolver {
 public:
  WindowPartResolver(DomProxyObject& window, bool location) : window_(window), location_(location) {}

  Status Resolve(DomObject*& target) override {
    // Every read of the document goes through here: while the window proxy keeps the window that the part was
    // found in, the part stands, and the window need not be resolved again.
    if (part_ && generation_ == Generation() && window_of_part_ == window_.KeptTarget()) {
      target = part_;
      return STATUS_OK;
    }
    target = nullptr;
    DomObject* window = nullptr;
    const Status status = window_.ResolveTarget(window);
    if (status != STATUS_OK) return status;
    if (part_ && window == window_of_part_ && generation_ == Generation()) {
      target = part_;
      return STATUS_OK;
    }
    Forget();
    if (!window || !window->Is(DomKind::Window)) return STATUS_OK;
    auto* dom_window = static_cast<DomWindow*>(window);
    DomEnvironment& environment = dom_window->GetDomEnvironment();
    if (location_) {
      target = DomLocationOf(*dom_window);
    } else {
      if (const Status made = environment.EnsureDocument(); made != STATUS_OK) return made;
      target = environment.GetDocument();
    }
    // A window keeps its location for good, and its environment tells of each change of its document.
    part_ = target;
    window_of_part_ = window;
    generation_ = Generation();
    return STATUS_OK;
  }

  void Forget() override { part_ = nullptr; }

 private:
  DomProxyObject& window_;
  bool location_;
  DomObject* part_ = nullptr;
  DomObject* window_of_part_ = nullptr;
  uint64_t generation_ = 0;
};

/// A closed window's proxy still answers close(), which does nothing.
EsCallResult CloseNothing(const DomCall&, EsExportedValue& result) {
  result = std::monostate();
  return EsCallResult::Value;
}

void Unprotect(DomProxyObject* proxy) {
  if (proxy && proxy->GetEngineObject() && EsEngine::TryGet()) EsHeap::Get().Unprotect(*proxy->GetEngineObject());
}

}  // namespace

// Scripts of other documents may still hold the proxies; they must no longer reach for the frame.
WindowProxy::~WindowProxy() { WindowClosed(); }

WindowProxy& GetWindowProxy(DocumentManager& manager) {
  if (!manager.GetScriptProxy()) manager.SetScriptProxy(std::make_unique<WindowProxy>(manager));
  return static_cast<WindowProxy&>(*manager.GetScriptProxy());
}

Status WindowProxy::Create(DomObject* home) {
  // The proxies live in the runtime of the first window they reach; they keep it, and only it, alive.
  FrameWindowResolver first(manager_);
  DomObject* window = nullptr;
  if (const Status status = first.Resolve(window); status != STATUS_OK) return status;
  if (!window) window = home;
  if (!window) return STATUS_OK;
  DomRuntime& runtime = *window->GetDomRuntime();
  EsObject* prototype = runtime.GetEngineRuntime().GetPrototype(EsStandardClass::Object);

  const auto make = [&](std::unique_ptr<DomProxyResolver> resolver) -> DomProxyObject* {
    DomProxyObject* proxy =
        DomObject::Bind(std::make_unique<DomProxyObject>(nullptr, std::move(resolver)), runtime, prototype, "Object");
    if (proxy) EsHeap::Get().Protect(*proxy->GetEngineObject());
    return proxy;
  };
  window_ = make(std::make_unique<FrameWindowResolver>(manager_));
  if (!window_) return STATUS_NO_MEMORY;
  document_ = make(std::make_unique<WindowPartResolver>(*window_, false));
  location_ = make(std::make_unique<WindowPartResolver>(*window_, true));
  if (!document_ || !location_) return STATUS_NO_MEMORY;
  return TrapFrame::Run([&] { DomAddFunction(*window_, CloseNothing, "close"); });
}

Status WindowProxy::GetWindowProxyObject(EsObject*& object, DomObject* home) {
  object = nullptr;
  if (!window_ && !closed_) {
    if (const Status status = Create(home); status != STATUS_OK) return status;
  }
  object = window_ ? window_->GetEngineObject() : nullptr;
  return STATUS_OK;
}

Status WindowProxy::GetDocumentProxyObject(EsObject*& object) {
  if (const Status status = GetWindowProxyObject(object); status != STATUS_OK) return status;
  object = document_ ? document_->GetEngineObject() : nullptr;
  return STATUS_OK;
}

Status WindowProxy::GetLocationProxyObject(EsObject*& object) {
  if (const Status status = GetWindowProxyObject(object); status != STATUS_OK) return status;
  object = location_ ? location_->GetEngineObject() : nullptr;
  return STATUS_OK;
}

void WindowProxy::SetTarget(DomWindow* window) {
  if (window_) window_->SetTarget(window);
}

void WindowProxy::Reset() {
  for (DomProxyObject* proxy : {window_, document_, location_})
    if (proxy) proxy->SetTarget(nullptr);
}

void WindowProxy::WindowClosed() {
  closed_ = true;
  // A global read may have kept the document proxy that the window gave.
  EsHostObject::AnswersChanged();
  // After the engine has stopped, the proxies are gone with its heap.
  if (!window_ || !EsEngine::TryGet()) {
    window_ = document_ = location_ = nullptr;
    return;
  }
  if (EsObject* object = window_->GetEngineObject())
    object->PutProperty(EsKey(EsAtom::FromText(u"closed")), EsValue::Boolean(true));
  for (DomProxyObject* proxy : {window_, document_, location_}) {
    if (!proxy) continue;
    proxy->SetResolver(nullptr);
    proxy->SetTarget(nullptr);
    Unprotect(proxy);
  }
  window_ = document_ = location_ = nullptr;
}

Status GetDocumentReference(DomEnvironment& environment, EsObject*& object) {
  object = nullptr;
  if (FramesDocument* document = environment.GetFramesDocument())
    return GetWindowProxy(*document->GetDocManager()).GetDocumentProxyObject(object);
  if (const Status status = environment.EnsureDocument(); status != STATUS_OK) return status;
  object = environment.GetDocument() ? environment.GetDocument()->GetEngineObject() : nullptr;
  return STATUS_OK;
}

Status GetLocationReference(DomEnvironment& environment, EsObject*& object) {
  object = nullptr;
  if (FramesDocument* document = environment.GetFramesDocument())
    return GetWindowProxy(*document->GetDocManager()).GetLocationProxyObject(object);
  auto* window = dynamic_cast<DomWindow*>(&environment.GetWindow());
  DomObject* location = window ? DomLocationOf(*window) : nullptr;
  object = location ? location->GetEngineObject() : nullptr;
  return STATUS_OK;
}

}  // namespace torvi
