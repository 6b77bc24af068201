#pragma once

#include <cstdint>

namespace torvi {

/// The built-in events, numbered as element attributes, threads and scripts know them; the event table
/// (document/event_type_table.h) gives each its name and how it travels. Scripts see the two directed wheel events as
/// MouseWheel; Custom has a name of its own.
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

/// The wheel variants count as MouseWheel wherever a type meets listeners, names or scripts.
constexpr DomEventType EventTypeForListeners(DomEventType type) {
  return type == DomEventType::MouseWheelHorizontal || type == DomEventType::MouseWheelVertical
             ? DomEventType::MouseWheel
             : type;
}

/// Click, double click and the mouse and wheel events.
constexpr bool IsMouseEvent(DomEventType type) {
  return (type >= DomEventType::Click && type <= DomEventType::MouseWheelVertical) || type == DomEventType::DblClick;
}

}  // namespace torvi
