#pragma once

#include <cstdint>

#include "document/dom_event_type.h"
#include "platform/geometry.h"

namespace torvi {

class EsThread;
class HtmlElement;

/// An event whose listeners have run, as HtmlElement::HandleEvent needs it for the default action.
struct ElementEvent {
  static constexpr int kPrimaryButton = 0;
  static constexpr int kSecondaryButton = 2;

  DomEventType type = DomEventType::None;
  HtmlElement* target = nullptr;
  HtmlElement* related = nullptr;    ///< For Submit, the control that submits.
  HtmlElement* map_image = nullptr;  ///< The image that uses the MAP, when the target is one of its areas.
  Point offset;                      ///< Within the target.
  Point position;                    ///< Within the document.
  int key = 0;
  int button = kPrimaryButton;
  int click_count = 0;
  int wheel_delta = 0;     ///< Negative is up or left.
  uint32_t modifiers = 0;  ///< The bits of the modifier keys.
  bool prevented = false;  ///< A listener cancelled the event.
  bool synthetic = false;  ///< A script made the event.
  /// Which of the target and the elements it lies in heard the event at the target or bubbling: a listener that
  /// stops the propagation keeps it from those beyond.
  enum class HeardBy : uint8_t { All, UpTo, None };
  HeardBy heard_by = HeardBy::All;
  HtmlElement* stopped_at = nullptr;  ///< With UpTo: the last element that heard it.
  EsThread* thread = nullptr;
};

}  // namespace torvi
