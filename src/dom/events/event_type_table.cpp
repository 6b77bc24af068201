// The table of built-in events: their names as scripts write them, and how they travel.

#include "dom/events/event_type_table.h"

#include <array>

#include "foundation/strings/ascii.h"

namespace torvi {
namespace {

struct EventTypeRow {
  std::string_view name;
  EventTypeFlags flags;
};

using enum EventTypeFlag;
constexpr EventTypeFlags kBubbling = Bubbles;
constexpr EventTypeFlags kCancelable = {Bubbles, Cancelable};
constexpr EventTypeFlags kPlain = PlainName;
constexpr EventTypeFlags kPlainBubbling = {PlainName, Bubbles};
constexpr EventTypeFlags kPlainCancelable = {PlainName, Bubbles, Cancelable};
constexpr EventTypeFlags kPointer = {PlainName, Bubbles, Cancelable, ElementHandler};
constexpr EventTypeFlags kControl = {PlainName, Bubbles, FormControlHandler};
constexpr EventTypeFlags kControlCancelable = {PlainName, Bubbles, Cancelable, FormControlHandler};

/// Indexed by type; the two wheel variants have no names of their own.
constexpr std::array<EventTypeRow, 64> kEventTypes{{
    {"resize", kPlainBubbling},
    {"scroll", kPlainBubbling},
    {"focusin", kPlain},
    {"focusout", kPlain},
    {"gainselection", kPlainBubbling},
    {"loseselection", kPlainBubbling},
    {"activate", kPlainCancelable},
    {"click", kPointer},
    {"mousedown", kPointer},
    {"mouseup", kPointer},
    {"mouseover", kPointer},
    {"mousemove", {PlainName, Bubbles, ElementHandler}},
    {"mouseout", kPointer},
    {"mousewheel", kPlainCancelable},
    {{}, kCancelable},
    {{}, kCancelable},
    {"keypress", kPointer},
    {"keydown", kPointer},
    {"keyup", kPointer},
    {"load", {PlainName, DocumentHandler, ElementHandler}},
    {"unload", {PlainName, DocumentHandler, ElementHandler}},
    {"abort", kPlainBubbling},
    {"error", kPlainBubbling},
    {"select", kControl},
    {"change", kControl},
    {"submit", kControlCancelable},
    {"reset", kControlCancelable},
    {"focus", {PlainName, ElementHandler}},
    {"blur", {PlainName, ElementHandler}},
    {"dblclick", kPointer},
    {"readystatechange", kPlain},
    {"input", kControl},
    {"online", kBubbling},
    {"offline", kBubbling},
    {"DOMFocusIn", kBubbling},
    {"DOMFocusOut", kBubbling},
    {"DOMActivate", kCancelable},
    {"DOMSubtreeModified", kBubbling},
    {"DOMNodeInserted", kBubbling},
    {"DOMNodeRemoved", kBubbling},
    {"DOMNodeRemovedFromDocument", {}},
    {"DOMNodeInsertedIntoDocument", {}},
    {"DOMAttrModified", kBubbling},
    {"DOMCharacterDataModified", kBubbling},
    {"DOMContentLoaded", kCancelable},
    {"DOMFrameContentLoaded", kCancelable},
    {"invalid", kPlainCancelable},
    {"forminput", {PlainName, FormControlHandler}},
    {"formchange", {PlainName, FormControlHandler}},
    {"added", kBubbling},
    {"removed", kBubbling},
    {"moved", kBubbling},
    {"DOMControlValueChanged", kBubbling},
    {"received", {PlainName, Cancelable}},
    {"SVGLoad", {}},
    {"SVGUnload", {}},
    {"SVGAbort", kBubbling},
    {"SVGError", kBubbling},
    {"SVGResize", {}},
    {"SVGScroll", {}},
    {"SVGZoom", {}},
    {"beginEvent", kCancelable},
    {"endEvent", kCancelable},
    {"repeatEvent", kCancelable},
}};

// Names outside these lengths are never looked up: a short or long name is an event of the page's own.
constexpr size_t kMinNameLength = 4;
constexpr size_t kMaxNameLength = 32;

const EventTypeRow* RowOf(DomEventType type) {
  const auto index = static_cast<size_t>(EventTypeForListeners(type));
  return index < kEventTypes.size() ? &kEventTypes[index] : nullptr;
}

template <class Accepts>
DomEventType FindRow(Accepts accepts) {
  for (size_t index = 0; index < kEventTypes.size(); ++index)
    if (!kEventTypes[index].name.empty() && accepts(kEventTypes[index])) return static_cast<DomEventType>(index);
  return DomEventType::None;
}

bool IsLookedUp(WideView name) { return name.size() >= kMinNameLength && name.size() <= kMaxNameLength; }

bool EqualsExactly(std::string_view row, WideView name) { return std::ranges::equal(row, name); }

}  // namespace

EventTypeFlags EventTypeFlagsOf(DomEventType type) {
  const EventTypeRow* row = RowOf(type);
  return row ? row->flags : EventTypeFlags{};
}

std::string_view EventTypeName(DomEventType type) {
  const EventTypeRow* row = RowOf(type);
  return row ? row->name : std::string_view{};
}

DomEventType EventTypeFromName(WideView name, EventNameMatch match) {
  if (!IsLookedUp(name)) return DomEventType::None;
  if (match == EventNameMatch::Exact)
    return FindRow(
        [name](const EventTypeRow& row) { return row.flags.Has(PlainName) && EqualsExactly(row.name, name); });
  if (!std::ranges::all_of(name, [](char16_t c) { return IsAsciiAlpha(c); })) return DomEventType::None;
  return FindRow([name](const EventTypeRow& row) { return EqualsIgnoreCase(row.name, name); });
}

DomEventType EventTypeFromHandlerName(WideView name) {
  if (!IsLookedUp(name)) return DomEventType::None;
  return FindRow(
      [name](const EventTypeRow& row) { return row.flags.Has(PlainName) && EqualsIgnoreCase(row.name, name); });
}

bool EventTypeIsWindowLevel(DomEventType type) {
  switch (type) {
    case DomEventType::Resize:
    case DomEventType::Scroll:
    case DomEventType::Load:
    case DomEventType::Unload:
    case DomEventType::Focus:
    case DomEventType::Blur:
    case DomEventType::DomContentLoaded: return true;
    default: return false;
  }
}

}  // namespace torvi
