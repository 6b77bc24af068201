#pragma once

#include <cstdint>
#include <string_view>

#include "document/dom_event_type.h"
#include "foundation/containers/flags.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// What the event-type table says of a built-in event.
enum class EventTypeFlag : uint8_t {
  Bubbles = 0x01,
  Cancelable = 0x02,
  PlainName = 0x04,  ///< Found by exact name, and given an "on" handler property where the next three say.
  DocumentHandler = 0x10,
  ElementHandler = 0x20,
  FormControlHandler = 0x40,
};
using EventTypeFlags = Flags<EventTypeFlag>;

/// Empty for Custom and None.
EventTypeFlags EventTypeFlagsOf(DomEventType type);
/// The table's name, empty for Custom and None.
std::string_view EventTypeName(DomEventType type);

enum class EventNameMatch : uint8_t {
  Exact,       ///< Only the plain names, as written.
  IgnoreCase,  ///< Any name of the table, in any ASCII case: how scripts name events.
};
/// None for a name that is not in the table.
DomEventType EventTypeFromName(WideView name, EventNameMatch match = EventNameMatch::IgnoreCase);
/// The type of an "on" handler property, given the name after "on": plain names only, in any case.
DomEventType EventTypeFromHandlerName(WideView name);

/// Events that a document sends to its window as well: resize, scroll, load, unload, focus, blur, DOMContentLoaded.
bool EventTypeIsWindowLevel(DomEventType type);

}  // namespace torvi
