#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/containers/flags.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// The built-in events. Scripts see the two directed wheel events as MouseWheel; Custom has a name of its own.
enum class DomEventType : uint8_t {
  Resize = 0,
  Scroll = 1,
  FocusIn = 2,
  FocusOut = 3,
  GainSelection = 4,
  LoseSelection = 5,
  Activate = 6,
  Click = 7,
  MouseDown = 8,
  MouseUp = 9,
  MouseOver = 10,
  MouseMove = 11,
  MouseOut = 12,
  MouseWheel = 13,
  MouseWheelHorizontal = 14,
  MouseWheelVertical = 15,
  KeyPress = 16,
  KeyDown = 17,
  KeyUp = 18,
  Load = 19,
  Unload = 20,
  Abort = 21,
  Error = 22,
  Select = 23,
  Change = 24,
  Submit = 25,
  Reset = 26,
  Focus = 27,
  Blur = 28,
  DblClick = 29,
  ReadyStateChange = 30,
  Input = 31,
  Online = 32,
  Offline = 33,
  DomFocusIn = 34,
  DomFocusOut = 35,
  DomActivate = 36,
  DomSubtreeModified = 37,
  DomNodeInserted = 38,
  DomNodeRemoved = 39,
  DomNodeRemovedFromDocument = 40,
  DomNodeInsertedIntoDocument = 41,
  DomAttrModified = 42,
  DomCharacterDataModified = 43,
  DomContentLoaded = 44,
  DomFrameContentLoaded = 45,
  Invalid = 46,
  FormInput = 47,
  FormChange = 48,
  Added = 49,
  Removed = 50,
  Moved = 51,
  DomControlValueChanged = 52,
  Received = 53,
  SvgLoad = 54,
  SvgUnload = 55,
  SvgAbort = 56,
  SvgError = 57,
  SvgResize = 58,
  SvgScroll = 59,
  SvgZoom = 60,
  BeginEvent = 61,
  EndEvent = 62,
  RepeatEvent = 63,
  Custom = 65,
  None = 66,
};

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

/// The wheel variants count as MouseWheel wherever a type meets listeners, names or scripts.
constexpr DomEventType EventTypeForListeners(DomEventType type) {
  return type == DomEventType::MouseWheelHorizontal || type == DomEventType::MouseWheelVertical
             ? DomEventType::MouseWheel
             : type;
}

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

/// Click, double click and the mouse and wheel events.
constexpr bool IsMouseEvent(DomEventType type) {
  return (type >= DomEventType::Click && type <= DomEventType::MouseWheelVertical) || type == DomEventType::DblClick;
}

}  // namespace torvi
