#include "dom/window/dom_window.h"

#include <algorithm>

#include "browsing/document_manager.h"
#include "browsing/frames/frame_element.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "browsing/inline_load.h"
#include "browsing/inlines/inline_loader.h"
#include "browsing/tab.h"
#include "display/paint_device.h"
#include "display/views/content_view.h"
#include "document/event_type_table.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/attribute_access.h"
#include "document/tree/inline_image_ref.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/events/dom_event.h"
#include "dom/events/dom_event_target.h"
#include "dom/events/event_thread.h"
#include "dom/jsplugins/js_plugin_registry.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_html_collection.h"
#include "dom/nodes/dom_node.h"
#include "dom/nodes/node_values.h"
#include "dom/origin/security_manager.h"
#include "dom/threads/es_thread.h"
#include "dom/window/dom_location.h"
#include "dom/window_proxy.h"
#include "foundation/arithmetic.h"
#include "foundation/strings/ascii.h"
#include "script/heap/es_heap.h"
#include "script/objects/es_object.h"

namespace torvi {
namespace {

/// Names beginning "on" are handler properties, except the error handler, which scripts keep as a plain property.
bool IsHandlerName(WideView name) { return name.size() > 2 && name.starts_with(u"on") && name != u"onerror"; }

/// The handlers of the events that the document sends to its window.
bool IsWindowLevelHandler(WideView name) { return EventTypeIsWindowLevel(EventTypeFromHandlerName(name.substr(2))); }

constexpr WideView kWatchedGlobalNames[] = {u"onload", u"onunload", u"onresize", u"onscroll", u"onfocus", u"onblur"};

EsGetResult Found(EsExportedValue* value, EsExportedValue result) {
  if (value) *value = std::move(result);
  return EsGetResult::Found;
}

EsExportedValue Number(int number) { return static_cast<double>(number); }

}  // namespace

DomWindow::DomWindow(DomEnvironment& environment) : environment_(environment) {}

DomWindow::~DomWindow() = default;

bool DomWindow::CanAccess(EsHostRuntime& caller) {
  return &caller == GetRuntime() || CheckRuntimes(GetDomRuntime(), DomRuntime::From(&caller));
}

bool DomWindow::AllowOverride(WideView name) {
  constexpr std::u16string_view kFixed[] = {u"top",      u"parent",   u"window",      u"self",
                                            u"document", u"location", u"frameElement"};
  return std::ranges::find(kFixed, name) == std::end(kFixed);
}

std::span<const WideView> DomWindow::GetWatchedGlobalNames() const { return kWatchedGlobalNames; }

void DomWindow::GCTrace(EsHeap& heap) {
  if (event_target_) event_target_->GCTrace(heap);
  magic_names_.GCTrace(heap);
  // A picture that a script made and holds no longer, as a preloader does, lives until its load has been served.
  if (const FramesDocument* document = environment_.GetFramesDocument()) {
    for (const InlineLoad& load : document->GetInlineLoader().GetLoads())
      for (const InlineImageRef& picture : load.GetRefs())
        if (IsImageKind(picture.Kind()) && !picture.IsApplied())
          if (DomNode* node = picture.Element().dom_node()) heap.Mark(node->GetEngineObject());
  }
}

Status DomWindow::CreateEventTarget() {
  if (!event_target_) event_target_ = std::make_unique<DomEventTarget>(*this);
  return STATUS_OK;
}

DomCallerStanding DomWindow::GetStanding(DomRuntime* caller) const {
  if (caller == GetDomRuntime() || CheckRuntimes(GetDomRuntime(), caller)) return DomCallerStanding::Allowed;
  const DocumentParts* document = environment_.GetDocumentParts();
  if (!document) return DomCallerStanding::Refused;
  const Url url = document->GetUrl();
  const bool blank = url.IsEmpty() || url.Name() == "about:blank";
  return blank ? DomCallerStanding::Undetermined : DomCallerStanding::Refused;
}

bool DomWindow::CanAccessAsOpener(DomRuntime* caller) const {
  if (CheckRuntimes(GetDomRuntime(), caller)) return true;
  const FramesDocument* document = environment_.GetFramesDocument();
  const Tab* tab = document ? document->GetTab() : nullptr;
  const FramesDocument* opener = tab ? tab->GetTopDocumentOfOpener(true) : nullptr;
  const DomEnvironment* opener_environment = opener ? DomEnvironment::Of(opener->GetScripts()) : nullptr;
  return opener_environment && CheckRuntimes(&opener_environment->GetRuntime(), caller);
}

// Frames.

namespace {

/// The first of the window's frames below `node`, in document order, that is `wanted`: a frameset is none of them,
/// and neither is a frame inside another frame's document, which belongs to that document's window.
template <class Wanted>
FrameElement* FirstFrameBelow(const FrameElement& node, const FramesDocument& document, const Wanted& wanted) {
  for (const auto& child : node.GetChildren()) {
    if (!child->IsFrameset() && &child->GetOwner() == &document && wanted(*child)) return child.get();
    if (FrameElement* found = FirstFrameBelow(*child, document, wanted)) return found;
  }
  return nullptr;
}

}  // namespace

std::vector<FrameElement*> DomWindow::GetFrames() const {
  std::vector<FrameElement*> frames;
  const FramesDocument* document = environment_.GetFramesDocument();
  const FrameElement* root = document ? document->GetFrameTree().GetRoot() : nullptr;
  if (!root) return frames;
  FirstFrameBelow(*root, *document, [&frames](FrameElement& frame) {
    frames.push_back(&frame);
    return false;
  });
  return frames;
}

uint32_t DomWindow::CountFrames() const {
  const std::vector<FrameElement*> frames = GetFrames();
  // A frame that the parser read ahead while a script was pending is not counted until the parser gets there.
  return static_cast<uint32_t>(std::ranges::count_if(frames, [](const FrameElement* frame) {
    const HtmlElement* element = frame->GetElement();
    return !element || element->insertion_kind() != InsertionKind::Provisional;
  }));
}

FrameElement* DomWindow::FindFrameByName(WideView name) const {
  // Asked on every global read, so the frames are walked in place rather than listed.
  const FramesDocument* document = environment_.GetFramesDocument();
  const FrameElement* root = document ? document->GetFrameTree().GetRoot() : nullptr;
  if (!root) return nullptr;
  // A frame's name comes before another frame's id; a named frame is still found by its id.
  if (FrameElement* named =
          FirstFrameBelow(*root, *document, [name](const FrameElement& frame) { return frame.GetName() == name; }))
    return named;
  return FirstFrameBelow(*root, *document, [name](const FrameElement& frame) { return frame.GetIdText() == name; });
}

Status DomWindow::GetFrameProxy(FrameElement& frame, EsExportedValue& value) {
  value = nullptr;
  const HtmlElement* element = frame.GetElement();
  if (element && !element->IsAnyOf(ElementType::Frame, ElementType::Iframe)) return STATUS_OK;
  DocumentManager* manager = frame.GetDocManager();
  if (!manager) return STATUS_OK;
  const FramesDocument* current = manager->GetCurrentDocument();
  const bool settled =
      manager->GetLoadState() == LoadState::Idle || manager->GetLoadState() == LoadState::DocumentLoading;
  if ((!current || !current->GetHtmlDocument()) && settled) {
    // A frame with nothing in it yet gets a blank document, so that the script has a window to reach.
    manager->OpenURL(Url(), environment_.GetDocumentParts()->GetUrl(), NavigationOptions{});
  }
  return GetWindowProxyOf(manager, &value) == EsGetResult::NoMemory ? STATUS_NO_MEMORY : STATUS_OK;
}

EsGetResult DomWindow::GetWindowProxyOf(DocumentManager* manager, EsExportedValue* value) {
  if (!manager) return Found(value, nullptr);
  if (!value) return EsGetResult::Found;
  EsObject* proxy = nullptr;
  const Status status = GetWindowProxy(*manager).GetWindowProxyObject(proxy);
  if (RanOutOfMemory(status)) return EsGetResult::NoMemory;
  return Found(value, proxy ? EsExportedValue(proxy) : EsExportedValue(nullptr));
}

EsGetResult DomWindow::GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) {
  const std::vector<FrameElement*> frames = GetFrames();
  if (index >= frames.size()) return EsGetResult::NotFound;
  if (GetStanding(DomCallerOf(access)) == DomCallerStanding::Refused) return EsGetResult::SecurityError;
  if (!value) return EsGetResult::Found;
  return GetFrameProxy(*frames[index], *value) == STATUS_OK ? EsGetResult::Found : EsGetResult::NoMemory;
}

std::vector<uint32_t> DomWindow::GetIndexes(EsHostRuntime&) {
  std::vector<uint32_t> indexes(GetFrames().size());
  for (uint32_t index = 0; index < indexes.size(); ++index) indexes[index] = index;
  return indexes;
}

// Named properties.

EsGetResult DomWindow::GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) {
  DomRuntime* caller = DomCallerOf(access);
  // The window's own scripts read their globals here all the time.
  const DomCallerStanding standing = &access.caller == GetRuntime() ? DomCallerStanding::Allowed : GetStanding(caller);

  if (FrameElement* frame = FindFrameByName(name)) {
    if (standing == DomCallerStanding::Refused) return EsGetResult::SecurityError;
    if (!value) return EsGetResult::Found;
    return GetFrameProxy(*frame, *value) == STATUS_OK ? EsGetResult::Found : EsGetResult::NoMemory;
  }
  // What the user's scripts put in a global's place comes before the window's own handlers.
  if (standing == DomCallerStanding::Allowed) {
    if (DomMagicVariable* variable = magic_names_.FindVariable(name)) return variable->Get(value, access);
    if (DomMagicFunction* function = magic_names_.FindFunction(name))
      return FoundObject(value, function->GetEngineObject());
  }
  if (IsHandlerName(name)) {
    const EsGetResult result = GetHandlerProperty(name, value, caller);
    if (result != EsGetResult::NotFound) return result;
  }
  const EsGetResult result = DomObject::GetName(name, value, access);
  if (result != EsGetResult::NotFound) return result;
  if (!environment_.GetDocumentParts()) return EsGetResult::NotFound;
  if (standing == DomCallerStanding::Refused) return EsGetResult::SecurityError;
  // A page that may not be reached yet keeps its frames reachable, but not its elements.
  if (standing != DomCallerStanding::Allowed) return EsGetResult::NotFound;
  // The document's own elements come before what a script library adds to every page.
  if (const EsGetResult element = GetNamedElement(name, value, access); element != EsGetResult::NotFound)
    return element;
  return GetPluginGlobal(name, value);
}

EsObject* DomWindow::GetGlobalAtOnce(EsAtom& name, EsHostRuntime& caller, bool& keep) {
  // Nearly every script line reads the document. This takes the steps of GetName for it, for the window's own
  // scripts, in its order: no frame of that name, no variable or function of the user's scripts in its place, no
  // method kept apart, and a document shown. The read may keep the answer: frames added, removed or renamed, the
  // user's scripts' names, a name marked as a kept-apart method's, the document shown and the object that stands for
  // it all drop what reads keep when they change.
  if (&caller != GetRuntime() || name.host_number != static_cast<int16_t>(DomAtom::Document)) return nullptr;
  const WideView text = name.Text();
  if (FindFrameByName(text) || magic_names_.FindVariable(text) || magic_names_.FindFunction(text) ||
      DomMayNameInternalValue(&name) || !environment_.GetDocumentParts())
    return nullptr;
  EsObject* document = nullptr;
  if (GetDocumentReference(environment_, document) != STATUS_OK) return nullptr;
  keep = document != nullptr;
  return document;
}

EsPutResult DomWindow::PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) {
  if (GetStanding(DomCallerOf(access)) == DomCallerStanding::Allowed) {
    if (DomMagicVariable* variable = magic_names_.FindVariable(name)) return variable->Put(value, access);
    magic_names_.ForgetFunction(name);
  }
  if (IsHandlerName(name)) {
    const EsPutResult result = PutHandlerProperty(name, value, DomCallerOf(access));
    if (result != EsPutResult::NotHandled) return result;
  }
  return DomObject::PutName(name, value, access);
}

EsGetResult DomWindow::GetPluginGlobal(WideView name, EsExportedValue* value) {
  const JsPluginRegistry* registry = environment_.GetJsPluginRegistry();
  if (!registry) return EsGetResult::NotFound;
  bool keep = false;
  const EsGetResult result = registry->FindGlobalName(name, value, keep);
  // The library lets the window answer from now on without asking it.
  if (result == EsGetResult::Found && keep && value && GetEngineObject() &&
      IsError(GetEngineObject()->PutName(name, *value)))
    return EsGetResult::NoMemory;
  return result;
}

EsGetResult DomWindow::GetNamedElement(WideView name, EsExportedValue* value, const EsHostAccess& access) {
  LogicalDocument* document = environment_.GetLogicalDocument();
  if (!document || !document->root()) return EsGetResult::NotFound;
  // Every global name that nothing else answers comes here, so the document's table of ids and names tells at once
  // that no element carries it, before anything is made.
  if (document->SearchNamedElements(name, {NameKind::Id, NameKind::Name}).empty()) return EsGetResult::NotFound;
  DomHTMLCollection* named = nullptr;
  const Status status = GetNamedElements(named);
  if (RanOutOfMemory(status)) return EsGetResult::NoMemory;
  if (!named) return EsGetResult::NotFound;
  return named->ReadNamed(name, value, DomCallerOf(access));
}

Status DomWindow::GetNamedElements(DomHTMLCollection*& named) {
  named = nullptr;
  RETURN_IF_ERROR(environment_.EnsureDocument());
  DomDocument* document = environment_.GetDocument();
  if (!document) return STATUS_ERROR;
  if (EsObject* kept = GetPrivateObject(DomPrivateSlot::WindowNamedElements)) {
    DomObject* object = DomObject::FromEngineObject(kept);
    // A document that a script put in place of the first one has elements of its own.
    if (object && object->Is(DomKind::HtmlCollection) &&
        static_cast<DomHTMLCollection*>(object)->GetRoot() == document) {
      named = static_cast<DomHTMLCollection*>(object);
      return STATUS_OK;
    }
  }
  DomRuntime* runtime = GetDomRuntime();
  if (!runtime) return STATUS_ERROR;
  RETURN_IF_ERROR(DomHTMLCollection::Create(*runtime, DomHTMLCollection::kInternal,
                                            std::make_unique<DomTypeFilter>(CollectionKind::WindowNamed), named));
  named->SetRoot(document, true);
  named->SetFlag(CollectionFlag::SubCollections);
  PutPrivate(DomPrivateSlot::WindowNamedElements, EsExportedValue(named->GetEngineObject()));
  return STATUS_OK;
}

// Handler properties.

DomObject* DomWindow::HandlerTargetFor(WideView name) {
  if (IsWindowLevelHandler(name)) {
    AttachBodyHandlers();
    return this;
  }
  if (environment_.EnsureDocument() != STATUS_OK) return nullptr;
  return environment_.GetDocument();
}

void DomWindow::AttachBodyHandlers() {
  if (handlers_attached_) return;
  const DocumentParts* document = environment_.GetDocumentParts();
  HtmlElement* root = document ? document->GetDocRoot() : nullptr;
  if (!root) return;
  HtmlElement* body = nullptr;
  for (HtmlElement* element = root; element && !body; element = element->NextActual())
    if (element->IsAnyOf(ElementType::Body, ElementType::Frameset)) body = element;
  // A script in the head comes before the body: its handlers are taken once it is there.
  if (!body) return;
  handlers_attached_ = true;
  RegisterEventHandlers(*body, environment_);
}

EsGetResult DomWindow::GetHandlerProperty(WideView name, EsExportedValue* value, DomRuntime* caller) {
  DomObject* target = HandlerTargetFor(name);
  if (!target) return EsGetResult::NotFound;
  const EsGetResult result = target->GetEventHandlerProperty(name, value, caller);
  // The window's own events have their handler property from the start, null until one is set.
  if (result != EsGetResult::NotFound || target != this) return result;
  return Found(value, nullptr);
}

EsPutResult DomWindow::PutHandlerProperty(WideView name, EsExportedValue& value, DomRuntime* caller) {
  DomObject* target = HandlerTargetFor(name);
  if (!target) return EsPutResult::NotHandled;
  return target->PutEventHandlerProperty(name, value, caller);
}

// The window's own properties.

bool DomWindow::CheckPropertyAccess(DomAtom atom, const EsExportedValue* value, DomRuntime* caller) {
  if (caller == GetDomRuntime()) return true;
  switch (atom) {
    case DomAtom::DefaultStatus:
    case DomAtom::Name:
    case DomAtom::Status: {
      if (!value || CheckRuntimes(GetDomRuntime(), caller)) return true;
      const DocumentParts* document = environment_.GetDocumentParts();
      const Url url = document ? document->GetUrl() : Url();
      return url.IsEmpty() || url.Name() == "about:blank";
    }
    case DomAtom::FrameElement: return CheckRuntimes(GetDomRuntime(), caller);
    default: return true;
  }
}

EsGetResult DomWindow::GetEventObject(EsExportedValue* value, DomRuntime* caller) {
  if (!caller || caller != GetDomRuntime()) return Found(value, nullptr);
  for (EsThread* thread = caller->GetCurrentThread(); thread; thread = thread->GetInterruptedThread()) {
    const auto* event_thread = dynamic_cast<const EventThread*>(thread);
    if (!event_thread) continue;
    EsObject* event = event_thread->GetEvent().GetEngineObject();
    return Found(value, event ? EsExportedValue(event) : nullptr);
  }
  return Found(value, nullptr);
}

EsGetResult DomWindow::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  FramesDocument* document = environment_.GetFramesDocument();
  if (!document) return EsGetResult::NotFound;
  // The document and the location are read most often; neither is a related window or a measure.
  if (atom == DomAtom::Document || atom == DomAtom::Location) {
    if (!value) return EsGetResult::Found;
    EsObject* object = nullptr;
    const Status status = atom == DomAtom::Document ? GetDocumentReference(environment_, object)
                                                    : GetLocationReference(environment_, object);
    if (RanOutOfMemory(status)) return EsGetResult::NoMemory;
    return Found(value, object ? EsExportedValue(object) : nullptr);
  }
  if (std::optional<EsGetResult> found = GetRelatedWindow(atom, value, *document->GetDocManager(), access))
    return *found;
  if (std::optional<EsGetResult> found = GetGeometry(atom, value, *document)) return *found;
  Tab& tab = *document->GetTab();
  switch (atom) {
    case DomAtom::Closed: return Found(value, false);
    case DomAtom::DefaultStatus: return Found(value, WideString(tab.GetDefaultStatus().value_or(u"")));
    case DomAtom::Status: return Found(value, WideString(tab.GetScriptStatus().value_or(u"")));
    case DomAtom::Name: {
      if (const FrameElement* frame = document->GetDocManager()->GetFrameElement())
        return Found(value, WideString(frame->GetName().empty() ? frame->GetIdText() : frame->GetName()));
      return Found(value, WideString(tab.GetName()));
    }
    case DomAtom::Length: return Found(value, static_cast<double>(CountFrames()));
    case DomAtom::History:
    case DomAtom::Navigator:
    case DomAtom::Screen: {
      const DomPrivateSlot slot = atom == DomAtom::History     ? DomPrivateSlot::History
                                  : atom == DomAtom::Navigator ? DomPrivateSlot::Navigator
                                                               : DomPrivateSlot::Screen;
      const std::optional<EsExportedValue> object = GetPrivate(slot);
      return object ? Found(value, *object) : EsGetResult::NotFound;
    }
    case DomAtom::Event: return GetEventObject(value, DomCallerOf(access));
    default: return DomObject::GetByAtom(atom, value, access);
  }
}

std::optional<EsGetResult> DomWindow::GetRelatedWindow(DomAtom atom, EsExportedValue* value, DocumentManager& manager,
                                                       const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::Self:
    case DomAtom::Window: return GetWindowProxyOf(&manager, value);
    case DomAtom::Frames: {
      const std::optional<EsExportedValue> frames = GetPrivate(DomPrivateSlot::Frames);
      return frames ? Found(value, *frames) : EsGetResult::NotFound;
    }
    case DomAtom::Parent: {
      FramesDocument* parent = manager.GetParentDocument();
      return GetWindowProxyOf(parent ? parent->GetDocManager() : &manager, value);
    }
    case DomAtom::Top: return GetWindowProxyOf(manager.GetTab()->GetDocManager(), value);
    case DomAtom::Opener: {
      if (manager.GetParentDocument()) return Found(value, nullptr);
      FramesDocument* opener = manager.GetTab()->GetTopDocumentOfOpener(false);
      return opener ? GetWindowProxyOf(opener->GetDocManager(), value) : Found(value, nullptr);
    }
    case DomAtom::FrameElement: return GetFrameElement(manager, value, DomCallerOf(access));
    default: return std::nullopt;
  }
}

EsGetResult DomWindow::GetFrameElement(DocumentManager& manager, EsExportedValue* value, DomRuntime* caller) {
  FramesDocument* parent = manager.GetParentDocument();
  FrameElement* frame = manager.GetFrameElement();
  if (!parent || !frame || !frame->GetElement()) return Found(value, nullptr);
  if (!value) return EsGetResult::Found;
  if (parent->GetScripts().ConstructScriptEnvironment() != STATUS_OK) return Found(value, nullptr);
  DomEnvironment& parent_environment = *DomEnvironment::Of(parent->GetScripts());
  if (!CheckRuntimes(&parent_environment.GetRuntime(), caller)) return EsGetResult::SecurityError;
  DomNode* node = nullptr;
  if (RanOutOfMemory(parent_environment.GetNodeObject(*frame->GetElement(), node))) return EsGetResult::NoMemory;
  return Found(value, node && node->GetEngineObject() ? EsExportedValue(node->GetEngineObject()) : nullptr);
}

namespace {

/// A pair of the window's sizes or positions, read once the layout is up to date: the first atom reads x (or the
/// width), the second y (or the height).
struct GeometryPair {
  DomAtom first;
  DomAtom second;
  Point (*read)(FramesDocument& document);
};

constexpr GeometryPair kGeometry[] = {
    {DomAtom::InnerWidth, DomAtom::InnerHeight,
     [](FramesDocument& document) {
       return Point{document.GetViewWidth(), document.GetViewHeight()};
     }},
    {DomAtom::PageXOffset, DomAtom::PageYOffset,
     [](FramesDocument& document) {
       return Point{document.GetScrollX(), document.GetScrollY()};
     }},
    {DomAtom::OuterWidth, DomAtom::OuterHeight,
     [](FramesDocument& document) {
       const Size size = document.GetTab()->GetOuterSize();
       return Point{size.width, size.height};
     }},
    {DomAtom::ScreenX, DomAtom::ScreenY,
     [](FramesDocument& document) { return document.GetTab()->QueryOuterGeometry(); }},
    {DomAtom::ScreenLeft, DomAtom::ScreenTop,
     [](FramesDocument& document) {
       ContentView* view = document.GetVisualDevice() ? document.GetVisualDevice()->GetViews().GetView() : nullptr;
       return view ? view->ToScreen({}) : Point{};
     }},
};

}  // namespace

std::optional<EsGetResult> DomWindow::GetGeometry(DomAtom atom, EsExportedValue* value, FramesDocument& document) {
  const auto* pair = std::ranges::find_if(
      kGeometry, [atom](const GeometryPair& row) { return row.first == atom || row.second == atom; });
  if (pair == std::end(kGeometry)) return std::nullopt;
  if (!value) return EsGetResult::Found;
  if (RanOutOfMemory(document.Reflow())) RaiseError(STATUS_NO_MEMORY);
  const Point read = pair->read(document);
  return Found(value, Number(atom == pair->first ? read.x : read.y));
}

EsPutResult DomWindow::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  FramesDocument* document = environment_.GetFramesDocument();
  if (!document) return EsPutResult::NotHandled;
  Tab& tab = *document->GetTab();
  switch (atom) {
    case DomAtom::DefaultStatus:
    case DomAtom::Status: {
      const WideString* text = std::get_if<WideString>(&value);
      if (!text) return EsPutResult::NeedString;
      if (atom == DomAtom::Status)
        tab.SetScriptStatus(*text);
      else
        tab.SetDefaultStatus(*text);
      return EsPutResult::Done;
    }
    case DomAtom::Location: {
      if (!std::holds_alternative<WideString>(value)) return EsPutResult::NeedString;
      EsObject* location = nullptr;
      if (RanOutOfMemory(GetLocationReference(environment_, location))) return EsPutResult::NoMemory;
      DomObject* target = DomObject::FromEngineObject(location);
      return target ? target->PutByAtom(DomAtom::Href, value, access) : EsPutResult::Done;
    }
    case DomAtom::Document:
    case DomAtom::Self:
    case DomAtom::Window:
    case DomAtom::Parent:
    case DomAtom::Top:
    case DomAtom::FrameElement: return EsPutResult::Done;
    case DomAtom::OuterWidth:
    case DomAtom::OuterHeight:
    case DomAtom::ScreenX:
    case DomAtom::ScreenY: {
      const double* number = std::get_if<double>(&value);
      if (!number) return EsPutResult::NeedNumber;
      const int given = SaturateCast<int>(*number);
      Point position = tab.QueryOuterGeometry();
      Size size = tab.GetOuterSize();
      if (atom == DomAtom::OuterWidth) size.width = given;
      if (atom == DomAtom::OuterHeight) size.height = given;
      if (atom == DomAtom::ScreenX) position.x = given;
      if (atom == DomAtom::ScreenY) position.y = given;
      tab.SetOuterPosition(position);
      tab.SetOuterSize(size);
      return EsPutResult::Done;
    }
    default: return DomObject::PutByAtom(atom, value, access);
  }
}

Status DomWindow::EnumerateAtoms(std::vector<WideString>& names, EsHostRuntime& caller) {
  const Status status = DomObject::EnumerateAtoms(names, caller);
  if (status != STATUS_OK) return status;
  if (environment_.GetDocumentParts()) {
    DomHTMLCollection* named = nullptr;
    if (RanOutOfMemory(GetNamedElements(named))) return STATUS_NO_MEMORY;
    if (named) named->AppendMemberNames(names);
  }
  for (const FrameElement* frame : GetFrames()) {
    if (!frame->GetName().empty()) names.emplace_back(frame->GetName());
    if (!frame->GetIdText().empty() && frame->GetIdText() != frame->GetName()) names.emplace_back(frame->GetIdText());
  }
  return STATUS_OK;
}

// Keep-alive.

Status DomWindow::KeepAlive(EsObject& object, int& slot) {
  slot = next_keep_alive_slot_++;
  PutPrivate(slot, &object);
  return STATUS_OK;
}

void DomWindow::ReleaseKeepAlive(int slot) { DeletePrivate(slot); }

}  // namespace torvi
