#pragma once

#include "document/dom_event_type.h"

namespace torvi {

class HtmlElement;

/// What a script thread is running, and on whose behalf.
struct EsThreadInfo {
  enum class Type { Plain, None, Timeout, Event, Scheduler, InlineScript, JavascriptUrl };

  Type type = Type::None;
  DomEventType event_type = DomEventType::None;  ///< Of an event thread.
  HtmlElement* event_target = nullptr;           ///< Of an event thread whose target is in an element tree.
  bool is_window_event = false;
  bool user_acted = false;
  bool wants_new_window = false;
  bool wants_background = false;
  bool has_opened_window = false;
};

/// True while script code runs that no action of the user started. The DOM's environment scopes set it from the
/// thread on whose behalf they act, and put back what they found when they end.
bool IsUnrequestedScriptActivity();
void SetUnrequestedScriptActivity(bool unrequested);

}  // namespace torvi
