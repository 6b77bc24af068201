#include "dom/window/held_popup.h"

#include "browsing/document_manager.h"
#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "dom/core/dom_binding.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/nodes/node_values.h"
#include "dom/window/dom_window.h"
#include "dom/window_proxy.h"
#include "script/es_engine.h"
#include "url/url_api.h"

namespace torvi {
namespace {

/// The companions that the stand-in window makes on first use.

EsObject* PlainPrototype(DomRuntime& runtime) {
  return runtime.GetEngineRuntime().GetPrototype(EsStandardClass::Object);
}

/// A new address for the window, as the page's links would resolve it; it opens afresh, so what was written goes.
void SetAddress(PendingWindowState& state, WideView text) {
  // Once the opener's document has gone, the referrer recorded with the request takes its place as
  // the base.
  const Url base = state.opener ? state.opener->GetUrl() : state.wanted.referrer;
  state.wanted.url = UrlApi::GetRelativeUrl(base, text);
  if (state.opener) state.wanted.referrer = state.opener->GetUrl();
  state.document_open = true;
  // Perform takes a closed document as the sign to use the written text, so this flag is reset
  // along with the text. After write("a"), close() and a new location, the window opens at the new
  // address and "a" is dropped.
  state.document_closed = false;
  state.written.clear();
}

// Gives an empty result without an exception, so a script that calls focus() or moveTo() right
// after opening the window carries on.
EsCallResult DoNothing(const DomCall&, EsExportedValue& result) {
  result = std::monostate();
  return EsCallResult::Value;
}

class PendingLocation final : public DomObject {
 public:
  explicit PendingLocation(std::shared_ptr<PendingWindowState> state) : state_(std::move(state)) {}

  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override {
    if (atom != DomAtom::Href) return DomObject::GetByAtom(atom, value, access);
    return FoundText(value, state_->wanted.url.UniName(NameForm::WithoutUserInfo));
  }
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override {
    if (atom != DomAtom::Href) return DomObject::PutByAtom(atom, value, access);
    const WideString* text = AsString(value);
    if (!text) return EsPutResult::NeedString;
    SetAddress(*state_, *text);
    return EsPutResult::Done;
  }

 private:
  std::shared_ptr<PendingWindowState> state_;
};

class PendingDocument final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::PendingDocument;

  PendingDocument(std::shared_ptr<PendingWindowState> state, DomObject& window)
      : state_(std::move(state)), window_(window) {}

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  void Initialize(EsHostRuntime&) override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override {
    switch (atom) {
      case DomAtom::Cookie:
      case DomAtom::Referrer:
      case DomAtom::Title: return FoundNull(value);
      // Passed on so that document.location and window.location are one object, kept in the
      // window's private slot.
      case DomAtom::Location: return window_.GetByAtom(atom, value, access);
      default: return DomObject::GetByAtom(atom, value, access);
    }
  }
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override {
    if (atom == DomAtom::Location) return window_.PutByAtom(atom, value, access);
    return DomObject::PutByAtom(atom, value, access);
  }
  void GCTrace(EsHeap& heap) override { heap.Mark(window_.GetEngineObject()); }

 private:
  enum class BufferMethod { Open, Close, Write, WriteLine };

  /// open, close, write and writeln, which do nothing on another object; write takes only the texts it is given.
  template <BufferMethod method>
  static DomResult<void> Buffer(DomIfKind<PendingDocument> document, std::span<const EsExportedValue> texts) {
    if (!document.object) return {};
    PendingWindowState& state = *document.object->state_;
    switch (method) {
      case BufferMethod::Open: state.document_open = true; return {};
      // This flag decides what Perform does: text written without a close() is not used, and the
      // wanted address is opened instead.
      case BufferMethod::Close: state.document_closed = true; return {};
      case BufferMethod::Write:
      case BufferMethod::WriteLine: break;
    }
    const bool line = method == BufferMethod::WriteLine;
    // Without arguments the loop below adds nothing, yet writeln() still has to give one line
    // break. For writeln("a", "b") the loop appends "a", a break, "b" and a break.
    if (line && texts.empty()) state.written.push_back(u'\n');
    for (const EsExportedValue& value : texts) {
      const WideString* text = AsString(value);
      if (!text) continue;
      state.written.append(*text);
      if (line) state.written.push_back(u'\n');
    }
    return {};
  }

  std::shared_ptr<PendingWindowState> state_;
  DomObject& window_;
};

void PendingDocument::Initialize(EsHostRuntime&) {
  static constexpr DomMethod kMethods[] = {
      DomBind<&Buffer<BufferMethod::Open>, "", "", DomOrigin::Unchecked>("open"),
      DomBind<&Buffer<BufferMethod::Close>, "", "", DomOrigin::Unchecked>("close"),
      DomBind<&Buffer<BufferMethod::Write>, "", "", DomOrigin::Unchecked>("write"),
      DomBind<&Buffer<BufferMethod::WriteLine>, "", "", DomOrigin::Unchecked>("writeln"),
  };
  for (const DomMethod& method : kMethods) DomAddFunction(*this, method.routine, method.name, method.signature);
}

class PendingWindow final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::PendingWindow;

  explicit PendingWindow(std::shared_ptr<PendingWindowState> state) : state_(std::move(state)) {}

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  void Initialize(EsHostRuntime&) override {
    for (const std::string_view name :
         {"focus", "blur", "moveTo", "moveBy", "resizeTo", "resizeBy", "scroll", "scrollTo", "scrollBy"}) {
      DomAddFunction(*this, DoNothing, name);
    }
  }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override {
    switch (atom) {
      case DomAtom::Closed: return FoundBool(value, false);
      case DomAtom::Document:
      case DomAtom::Location: {
        // A null value asks only whether the name exists, so no companion is made for it.
        if (!value) return EsGetResult::Found;
        DomObject* companion =
            Companion(atom == DomAtom::Document ? DomPrivateSlot::PendingDocument : DomPrivateSlot::PendingLocation);
        return companion ? FoundValue(value, companion->GetEngineObject()) : EsGetResult::NoMemory;
      }
      default: return DomObject::GetByAtom(atom, value, access);
    }
  }
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override {
    switch (atom) {
      case DomAtom::Document: return EsPutResult::Done;
      case DomAtom::Location: {
        const WideString* text = AsString(value);
        if (!text) return EsPutResult::NeedString;
        SetAddress(*state_, *text);
        return EsPutResult::Done;
      }
      default: return DomObject::PutByAtom(atom, value, access);
    }
  }

 private:
  // Returns the companion kept in the slot, or makes and keeps one, so repeated reads give the
  // same object. If Bind fails nothing is stored, and a later read tries again.
  DomObject* Companion(DomPrivateSlot slot) {
    if (std::optional<EsExportedValue> kept = GetPrivate(slot)) return DomObject::FromEngineObject(AsObject(*kept));
    DomRuntime& runtime = *GetDomRuntime();
    DomObject* made = nullptr;
    if (slot == DomPrivateSlot::PendingDocument)
      made = DomObject::Bind(std::make_unique<PendingDocument>(state_, *this), runtime, PlainPrototype(runtime),
                             "HTMLDocument");
    else
      made = DomObject::Bind(std::make_unique<PendingLocation>(state_), runtime, PlainPrototype(runtime), "Location");
    if (made) PutPrivate(slot, EsExportedValue(made->GetEngineObject()));
    return made;
  }

  std::shared_ptr<PendingWindowState> state_;
};

/// The window that a tab shows now, through the tab's own window proxy.
class TabWindowResolver final : public DomProxyResolver {
 public:
  explicit TabWindowResolver(Tab& tab) : tab_(&tab) {}

  // Looks the window up on each call instead of remembering it, so the proxy follows the tab. A
  // tab that has gone, or has no document manager, gives a null target with STATUS_OK; a failing
  // lookup returns its status, also with a null target.
  Status Resolve(DomObject*& target) override {
    target = nullptr;
    if (!tab_ || !tab_->GetDocManager()) return STATUS_OK;
    EsObject* object = nullptr;
    RETURN_IF_ERROR(GetWindowProxy(*tab_->GetDocManager()).GetWindowProxyObject(object));
    // Through the tab's proxy to the window behind it.
    target = DomObject::FromEngineObject(object);
    return STATUS_OK;
  }

 private:
  Weak<Tab> tab_;
};

}  // namespace

void PendingWindowProxy::PointAt(Tab& tab) {
  SetTarget(nullptr);
  SetResolver(std::make_unique<TabWindowResolver>(tab));
}

void DeferredPopup::Perform() {
  // Set before the checks below, so an attempt that fails is not repeated, and a call after
  // Discard does nothing.
  if (std::exchange(state_->performed, true)) return;
  FramesDocument* opener = state_->opener.get();
  if (!opener || opener->GetScripts().ConstructScriptEnvironment() != STATUS_OK ||
      !DomEnvironment::Of(opener->GetScripts()))
    return;
  auto& window = static_cast<DomWindow&>(DomEnvironment::Of(opener->GetScripts())->GetWindow());
  const WindowUiRequest::NewWindow& wanted = state_->wanted;
  // A page that wrote the whole document gets a blank window to hold it, whatever address it asked for.
  const bool write = state_->document_closed;
  Tab* tab = DomWindow::OpenNewWindow(&window, write ? Url() : wanted.url, wanted.referrer, wanted.name,
                                      wanted.features ? &*wanted.features : nullptr, wanted.background);
  if (!tab) return;
  // The proxy is held weakly and is null once it has been collected. It is redirected before the
  // text is written.
  if (state_->proxy) state_->proxy->PointAt(*tab);
  if (write) IgnoreStatus(DomWindow::WriteIntoWindow(*tab, state_->written));
}

EsObject* MakePendingWindowProxy(DomRuntime& runtime, std::shared_ptr<PendingWindowState> state) {
  EsObject* prototype = PlainPrototype(runtime);
  PendingWindowState& shared = *state;
  auto* pending = DomObject::Bind(std::make_unique<PendingWindow>(std::move(state)), runtime, prototype, "Window");
  if (!pending) return nullptr;
  auto* proxy = DomObject::Bind(std::make_unique<PendingWindowProxy>(*pending), runtime, prototype, "Window");
  if (!proxy) return nullptr;
  shared.proxy = proxy;
  return proxy->GetEngineObject();
}

}  // namespace torvi
