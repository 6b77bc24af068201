#include "script/objects/es_property_table.h"

#include <algorithm>
#include <bit>

namespace torvi {
namespace {

constexpr size_t kFirstCapacity = 4;
constexpr size_t kMaxUnindexed = 8;

}  // namespace

void EsPropertyTable::Add(EsAtom* name, EsValue value, EsPropertyAttributes attributes) {
  if (watched_) EsCachedRead::ForgetAll();
  ++version_;
  if (properties_.size() == properties_.capacity()) Grow();
  properties_.push_back({name, value, attributes});
  if (index_) Index(properties_.size() - 1);
}

void EsPropertyTable::Remove(EsProperty& property) {
  if (watched_) EsCachedRead::ForgetAll();
  ++version_;
  property = {};
}

/// Makes room for as many again as there are, and drops the deleted ones on the way.
void EsPropertyTable::Grow() {
  const size_t count = properties_.size() - std::ranges::count(properties_, nullptr, &EsProperty::name);
  const size_t capacity = std::max(kFirstCapacity, std::bit_ceil(2 * count));
  std::vector<EsProperty> kept;
  kept.reserve(capacity);
  std::ranges::copy_if(properties_, std::back_inserter(kept),
                       [](const EsProperty& each) { return each.name != nullptr; });

  index_ = capacity > kMaxUnindexed ? std::make_unique<uint32_t[]>(2 * capacity) : nullptr;
  mask_ = static_cast<uint32_t>(2 * capacity - 1);
  properties_ = std::move(kept);
  for (size_t position = 0; index_ && position < count; ++position) Index(position);
  EsHeap::Get().Account(capacity * sizeof(EsProperty));
}

void EsPropertyTable::Index(size_t position) {
  uint32_t bucket = Hash(properties_[position].name);
  while (index_[bucket & mask_]) ++bucket;
  index_[bucket & mask_] = static_cast<uint32_t>(position + 1);
}

void EsPropertyTable::TraceProperties(EsHeap& heap) const {
  heap.Account(properties_.capacity() * sizeof(EsProperty));
  for (const EsProperty& property : properties_) {
    heap.Mark(property.name);
    heap.Mark(property.value);
  }
}

}  // namespace torvi
