/*
 * Holds one event in plain fields whose defaults describe no event: type None, Key::None, and null
 * for the two element pointers, which it does not own.
 */
#pragma once

#include "document/dom_event_type.h"
#include "platform/geometry.h"
#include "prefs/input/pointer_event.h"

namespace torvi {

class HtmlElement;

/// One event on its way to scripts.
struct DomEventData {
  DomEventType type = DomEventType::None;
  HtmlElement* target = nullptr;
  HtmlElement* related_target = nullptr;
  KeyModifiers modifiers{};
  int detail = 0;
  Point screen{};
  Point client{};
  Point offset{};
  int button = 0;
  Key key = Key::None;
  bool is_document_event = false;
};

}  // namespace torvi
