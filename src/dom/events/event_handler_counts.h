#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "document/dom_event_type.h"

namespace torvi {

/// How many listeners a document has for the events that are too frequent to build for nobody: pointer movement
/// and the mutation events. Other types are always taken to have listeners.
class EventHandlerCounts {
 public:
  /// Whether an event of the type may have a listener.
  bool HasHandlers(DomEventType type) const;
  /// The number of listeners of the type; none for a type that is not counted, or whose count reached its limit.
  std::optional<size_t> Count(DomEventType type) const;
  void Add(DomEventType type);
  void Remove(DomEventType type);

 private:
  static std::optional<size_t> IndexOf(DomEventType type);

  // A count stops at its limit rather than wrap to zero, which would hide listeners that are there.
  std::array<uint16_t, 10> counts_{};
};

}  // namespace torvi
