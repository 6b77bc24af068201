/*
 * Tallies listeners in 16-bit counts for two ranges of event types, which IndexOf maps to slots,
 * and reports a type without a slot as possibly heard.
 */
#include "dom/events/event_handler_counts.h"

#include <limits>

namespace torvi {

std::optional<size_t> EventHandlerCounts::IndexOf(DomEventType type) {
  if (type >= DomEventType::MouseOver && type <= DomEventType::MouseOut)
    return static_cast<size_t>(type) - static_cast<size_t>(DomEventType::MouseOver);
  // These slots follow those of the pointer range: DomSubtreeModified gives 0 + 3 = 3.
  if (type >= DomEventType::DomSubtreeModified && type <= DomEventType::DomCharacterDataModified)
    return static_cast<size_t>(type) - static_cast<size_t>(DomEventType::DomSubtreeModified) + 3;
  return std::nullopt;
}

bool EventHandlerCounts::HasHandlers(DomEventType type) const {
  const auto index = IndexOf(type);
  return !index || counts_[*index] != 0;
}

std::optional<size_t> EventHandlerCounts::Count(DomEventType type) const {
  const auto index = IndexOf(type);
  if (!index || counts_[*index] == std::numeric_limits<uint16_t>::max()) return std::nullopt;
  return counts_[*index];
}

void EventHandlerCounts::Add(DomEventType type) {
  const auto index = IndexOf(type);
  if (index && counts_[*index] != std::numeric_limits<uint16_t>::max()) ++counts_[*index];
}

void EventHandlerCounts::Remove(DomEventType type) {
  const auto index = IndexOf(type);
  // A removal at zero is ignored, as 0 - 1 would wrap to 65535.
  if (index && counts_[*index] != 0) --counts_[*index];
}

}  // namespace torvi
