#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "foundation/strings/ascii.h"
#include "foundation/strings/text_hash.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// FNV-1a of a name, without regard to ASCII case. Never 0.
constexpr uint32_t HashIgnoringCase(const AnyText auto& name, uint32_t seed = kFnvOffsetBasis) {
  for (const auto c : AsView(name)) seed = (seed ^ ToLowerAscii(CodeUnit(c))) * kFnvPrime;
  return seed ? seed : 1;
}

/// A table from names to values, built at compile time and searched without regard to ASCII case.
template <typename Value, size_t kSlots>
class NameIndex {
 public:
  struct Entry {
    std::string_view name;
    Value value{};
  };

  constexpr NameIndex(std::initializer_list<Entry> entries) {
    for (const Entry& entry : entries) slots_[SlotOf(entry.name)] = entry;
  }

  constexpr std::optional<Value> Find(WideView name) const {
    const Entry& entry = slots_[SlotOf(name)];
    return entry.name.empty() ? std::nullopt : std::optional(entry.value);
  }

  constexpr std::string_view NameOf(Value value) const {
    for (const Entry& entry : slots_)
      if (entry.value == value && !entry.name.empty()) return entry.name;
    return {};
  }

 private:
  constexpr size_t SlotOf(const AnyText auto& name) const {
    size_t slot = HashIgnoringCase(name) % kSlots;
    while (!slots_[slot].name.empty() && !EqualsIgnoreCase(slots_[slot].name, name)) slot = (slot + 1) % kSlots;
    return slot;
  }

  Entry slots_[kSlots]{};
};

}  // namespace torvi
