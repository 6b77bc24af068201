// The table of built-in events: their names as scripts write them, and how they travel.

#include "document/event_type_table.h"

#include <algorithm>
#include <array>

#include "foundation/strings/ascii.h"

namespace torvi {
namespace {

// A row does not name its type. Its position in the table is the number of the DomEventType, so a
// row and its enumerator must be added or moved together.
struct EventTypeRow {
  std::string_view name;
  EventTypeFlags flags;
};

using enum EventTypeFlag;
// The sets without PlainName keep a name from exact and handler lookups. "online" is found when
// case is ignored, but gives None when matched exactly or as a handler name.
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
// The longest name in the table, DOMNodeInsertedIntoDocument, has 27 units, and the shortest, such
// as load and blur, have 4. A new name outside the limits would need them widened, or no lookup
// would find it.
constexpr size_t kMaxNameLength = 32;

// Null for Custom (65) and None (66), which lie past the 64 rows. The wheel variants 14 and 15
// become 13 first, so their own nameless rows serve just to keep the later rows at their numbers.
const EventTypeRow* RowOf(DomEventType type) {
  const auto index = static_cast<size_t>(EventTypeForListeners(type));
  return index < kEventTypes.size() ? &kEventTypes[index] : nullptr;
}

/// The rows in the order of their names, by units as they are or with ASCII letters folded, ties by type; a script
/// that makes events in a loop looks its name up every time.
template <bool kFolded>
constexpr int CompareUnits(const AnyText auto& a, const AnyText auto& b) {
  // Brings narrow table names and wide script names to one unit type before comparing. Folding
  // touches ASCII letters alone.
  const auto unit = [](auto c) { return kFolded ? ToLowerAscii(CodeUnit(c)) : CodeUnit(c); };
  const auto left = AsView(a);
  const auto right = AsView(b);
  for (size_t index = 0; index < left.size() && index < right.size(); ++index)
    if (unit(left[index]) != unit(right[index])) return unit(left[index]) < unit(right[index]) ? -1 : 1;
  // When one text is the start of the other, the shorter sorts first, so "focus" comes before
  // "focusin".
  return left.size() == right.size() ? 0 : left.size() < right.size() ? -1 : 1;
}

using NameOrder = std::array<uint8_t, kEventTypes.size()>;

template <bool kFolded>
constexpr NameOrder MakeNameOrder() {
  NameOrder order{};
  for (size_t index = 0; index < order.size(); ++index) order[index] = static_cast<uint8_t>(index);
  // The sort is not stable by itself, so equal names are ordered by number. FindRow relies on this
  // to return the lowest type first.
  std::ranges::sort(order, [](uint8_t a, uint8_t b) {
    const int by_name = CompareUnits<kFolded>(kEventTypes[a].name, kEventTypes[b].name);
    return by_name != 0 ? by_name < 0 : a < b;
  });
  return order;
}

// Both orders are computed at compile time, so a lookup sorts nothing. They differ because
// capitals precede small letters in unit order: "DOMActivate" comes before "abort" here, but after
// it once folded.
constexpr NameOrder kByName = MakeNameOrder<false>();
constexpr NameOrder kByFoldedName = MakeNameOrder<true>();

/// The first type, by number, of those named `name` that `accepts`.
template <bool kFolded, class Accepts>
DomEventType FindRow(WideView name, Accepts accepts) {
  const NameOrder& order = kFolded ? kByFoldedName : kByName;
  // The search must compare with the same folding that sorted the order, or it could miss names
  // that are there. "CLICK" finds row 7 when folded, which is Click; unfolded it matches no row.
  const auto* each = std::lower_bound(order.begin(), order.end(), name, [](uint8_t row, WideView key) {
    return CompareUnits<kFolded>(kEventTypes[row].name, key) < 0;
  });
  // The search may stop at the end or at the next greater name, so equality is tested before a row
  // is taken. Rows that `accepts` turns down are passed over.
  for (; each != order.end() && CompareUnits<kFolded>(kEventTypes[*each].name, name) == 0; ++each)
    if (accepts(kEventTypes[*each])) return static_cast<DomEventType>(*each);
  return DomEventType::None;
}

bool IsLookedUp(WideView name) { return name.size() >= kMinNameLength && name.size() <= kMaxNameLength; }

}  // namespace

// An empty result does not prove that the type has no row: SvgLoad has one, with no flags set.
EventTypeFlags EventTypeFlagsOf(DomEventType type) {
  const EventTypeRow* row = RowOf(type);
  return row ? row->flags : EventTypeFlags{};
}

// Both directed wheel types give "mousewheel". The view points to a string literal, so it stays
// valid.
std::string_view EventTypeName(DomEventType type) {
  const EventTypeRow* row = RowOf(type);
  return row ? row->name : std::string_view{};
}

DomEventType EventTypeFromName(WideView name, EventNameMatch match) {
  if (!IsLookedUp(name)) return DomEventType::None;
  if (match == EventNameMatch::Exact)
    return FindRow<false>(name, [](const EventTypeRow& row) { return row.flags.Has(PlainName); });
  // Names in the table consist of ASCII letters alone, so a name with a digit, hyphen or other
  // character is turned away before the search.
  if (!std::ranges::all_of(name, [](char16_t c) { return IsAsciiAlpha(c); })) return DomEventType::None;
  return FindRow<true>(name, [](const EventTypeRow&) { return true; });
}

// Differs from EventTypeFromName in folding case while still asking for PlainName: "CLICK" gives
// Click, but "DOMActivate" gives None. The handler flags are not checked, so "readystatechange" is
// found although its row has none of them.
DomEventType EventTypeFromHandlerName(WideView name) {
  if (!IsLookedUp(name)) return DomEventType::None;
  return FindRow<true>(name, [](const EventTypeRow& row) { return row.flags.Has(PlainName); });
}

// Decided by this list alone, apart from the table's flags. Related types such as SvgLoad, FocusIn
// and DomFrameContentLoaded give false.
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
