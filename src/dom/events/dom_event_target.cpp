// Listener lists: registration in order, equality, and the listeners that one phase of an event reaches.

#include "dom/events/dom_event_target.h"

#include <algorithm>

#include "document/event_type_table.h"
#include "document/html_element.h"
#include "dom/dom_environment.h"
#include "dom/events/dom_event.h"
#include "dom/nodes/dom_node.h"

namespace torvi {

// The owner is going, perhaps with its runtime and environment already gone, so the counts are left alone: they
// only spare building events, and one too many costs an event that nobody hears.
DomEventTarget::~DomEventTarget() {
  for (const Ref<DomEventListener>& listener : listeners_) listener->OnRemoved(*this);
}

// Taking out an equal listener first keeps the list free of duplicates and the environment's count
// exact, since the removal lowers the count that the new registration raises. Adding the very
// object that is already listed also works: the Ref parameter keeps it alive while the list lets
// go of it.
void DomEventTarget::AddListener(Ref<DomEventListener> listener) {
  RemoveListener(*listener);
  listeners_.push_back(listener);
  listener->OnAdded(*this);
  Count(*listener, true);
}

// Equality decides, not identity, so `like` may be a temporary description or an entry of the list
// itself. With no equal listener nothing happens and no count changes.
void DomEventTarget::RemoveListener(const DomEventListener& like) {
  const auto found = std::ranges::find_if(listeners_, [&like](const auto& each) { return each->Equals(like); });
  if (found != listeners_.end()) Unlink(static_cast<size_t>(found - listeners_.begin()));
}

void DomEventTarget::RemoveHandler(DomEventType type, WideView name) {
  if (DomEventListener* handler = FindHandler(type, name)) RemoveListener(*handler);
}

void DomEventTarget::Unlink(size_t index) {
  // The Ref is moved out before the erase, so the listener lives until this method ends. It is off
  // the list by the time OnRemoved runs.
  const Ref<DomEventListener> listener = std::move(listeners_[index]);
  listeners_.erase(listeners_.begin() + static_cast<ptrdiff_t>(index));
  Count(*listener, false);
  listener->OnRemoved(*this);
}

// Adding and removing must apply the same test, or the environment's numbers drift. Native
// listeners are left out on both sides, and an owner without an environment counts nothing.
void DomEventTarget::Count(const DomEventListener& listener, bool added) const {
  DomEnvironment* environment = listener.is_native() ? nullptr : owner_.GetEnvironment();
  if (!environment) return;
  if (added)
    environment->AddHandlerCount(listener.type());
  else
    environment->RemoveHandlerCount(listener.type());
}

bool DomEventTarget::HasListener(DomEventType type, WideView name, EventPhase phase) const {
  return std::ranges::any_of(listeners_, [&](const auto& each) { return each->Wants(type, name, phase); });
}

// The name matters only for Custom, where it must match exactly, case included. For other types it
// is ignored, so callers may leave it empty.
DomEventListener* DomEventTarget::FindHandler(DomEventType type, WideView name) const {
  const auto found = std::ranges::find_if(listeners_, [&](const auto& each) {
    return each->is_handler() && each->type() == type && (type != DomEventType::Custom || each->custom_name() == name);
  });
  return found != listeners_.end() ? found->get() : nullptr;
}

Status DomEventTarget::HandleEvent(DomEvent& event) {
  const DomEventType type = event.GetTypeForListeners();
  const EventPhase phase = event.GetPhase();
  // A copy, since a native listener may change the list while it runs.
  const std::vector<Ref<DomEventListener>> listeners = listeners_;
  for (const Ref<DomEventListener>& listener : listeners) {
    if (!listener->Wants(type, event.GetCustomName(), phase)) continue;
    RETURN_IF_ERROR(listener->HandleEvent(event, nullptr));
  }
  return STATUS_OK;
}

void DomEventTarget::GCTrace(EsHeap& heap) const {
  for (const Ref<DomEventListener>& listener : listeners_) listener->Trace(heap);
}

namespace {

bool HasHandlerProperty(EventTypeFlags flags, const HtmlElement& element) {
  return flags.Has(EventTypeFlag::ElementHandler) ||
         (flags.Has(EventTypeFlag::FormControlHandler) && element.IsHtml() && element.IsFormControl());
}

void AppendHandlerNames(std::vector<WideString>& names, auto has_property) {
  // The walk includes RepeatEvent and ends there, so a type numbered after it would get no handler
  // name.
  for (int code = 0; code <= static_cast<int>(DomEventType::RepeatEvent); ++code) {
    const auto type = static_cast<DomEventType>(code);
    const EventTypeFlags flags = EventTypeFlagsOf(type);
    if (!flags.Has(EventTypeFlag::PlainName) || !has_property(flags)) continue;
    const std::string_view name = EventTypeName(type);
    // The table's name is widened one char at a time, which is right for plain ASCII names: "load"
    // would become "onload".
    names.push_back(Concat(u"on", WideString(name.begin(), name.end())));
  }
}

}  // namespace

bool DomEventIsHandlerName(const DomObject& object, DomEventType type) {
  const EventTypeFlags flags = EventTypeFlagsOf(type);
  // The kind is tested before the cast to DomNode. A node with no tree element has no handler
  // properties.
  if (object.Is(DomKind::Element)) {
    const HtmlElement* element = static_cast<const DomNode&>(object).GetTreeElement();
    return element && HasHandlerProperty(flags, *element);
  }
  return object.Is(DomKind::HtmlDocument) && flags.Has(EventTypeFlag::DocumentHandler);
}

void DomEventHandlerNamesForElement(const HtmlElement& element, std::vector<WideString>& names) {
  AppendHandlerNames(names, [&element](EventTypeFlags flags) { return HasHandlerProperty(flags, element); });
}

void DomEventHandlerNamesForDocument(std::vector<WideString>& names) {
  AppendHandlerNames(names, [](EventTypeFlags flags) { return flags.Has(EventTypeFlag::DocumentHandler); });
}

}  // namespace torvi
