#include "script/objects/es_property_table.h"

#include <algorithm>
#include <bit>

namespace torvi {
namespace {

constexpr size_t kFirstCapacity = 4;

}  // namespace

EsShape* EsShape::First(EsAtom* name, EsPropertyAttributes attributes) {
  // The name keeps an empty shape of its own, which leads to the shapes that begin with it.
  if (!name->first_shape) name->first_shape = EsHeap::New<EsShape>(true);
  return static_cast<EsShape*>(name->first_shape)->WithAdded(name, attributes);
}

EsShape* EsShape::WithAdded(EsAtom* name, EsPropertyAttributes attributes) {
  if (!shared_) {
    Append(name, attributes);
    return this;
  }
  for (EsShape* next : transitions_) {
    const Entry& last = next->entries_.back();
    if (last.name == name && last.attributes == attributes) return next;
  }
  const bool shared = entries_.size() < kMaxShared && transitions_.size() < kMaxTransitions;
  if (shared) transitions_.reserve(transitions_.size() + 1);
  EsShape* next = EsHeap::New<EsShape>(shared);
  next->entries_.reserve(entries_.size() + 1);
  next->entries_ = entries_;
  next->Append(name, attributes);
  if (shared) transitions_.push_back(next);
  return next;
}

EsShape* EsShape::UnsharedCopy() const {
  EsShape* copy = EsHeap::New<EsShape>(false);
  copy->entries_ = entries_;
  copy->deleted_ = deleted_;
  copy->Reindex();
  return copy;
}

void EsShape::Append(EsAtom* name, EsPropertyAttributes attributes) {
  entries_.push_back({name, attributes});
  listed_known_ = false;
  if (entries_.size() > kMaxUnindexed && 2 * entries_.size() > size_t{mask_}) {
    Reindex();
  } else if (index_) {
    IndexAt(entries_.size() - 1);
  }
}

void EsShape::SetAttributes(size_t position, EsPropertyAttributes attributes) {
  entries_[position].attributes = attributes;
  listed_known_ = false;
}

void EsShape::Delete(size_t position) {
  // The name stays in the index, where it keeps the probes of other names going; it no longer matches any.
  entries_[position].name = nullptr;
  ++deleted_;
  listed_known_ = false;
}

void EsShape::Compact(std::vector<uint32_t>& kept) {
  kept.clear();
  for (size_t position = 0; position < entries_.size(); ++position)
    if (entries_[position].name) kept.push_back(static_cast<uint32_t>(position));
  std::erase_if(entries_, [](const Entry& entry) { return entry.name == nullptr; });
  deleted_ = 0;
  listed_known_ = false;
  Reindex();
}

void EsShape::ListNames() const {
  listed_.clear();
  for (const Entry& entry : entries_)
    if (entry.name && !entry.name->IsUnique() && !entry.attributes.Has(EsPropertyAttribute::DontEnum))
      listed_.push_back(entry.name);
  listed_known_ = true;
}

void EsShape::Reindex() {
  if (entries_.size() <= kMaxUnindexed) {
    index_.reset();
    mask_ = 0;
    return;
  }
  const size_t buckets = std::bit_ceil(4 * entries_.size());
  index_ = std::make_unique<uint32_t[]>(buckets);
  mask_ = static_cast<uint32_t>(buckets - 1);
  for (size_t position = 0; position < entries_.size(); ++position)
    if (entries_[position].name) IndexAt(position);
}

void EsShape::IndexAt(size_t position) {
  uint32_t bucket = Hash(entries_[position].name);
  while (index_[bucket & mask_]) ++bucket;
  index_[bucket & mask_] = static_cast<uint32_t>(position + 1);
}

void EsShape::Trace(EsHeap& heap) {
  heap.Account(entries_.capacity() * sizeof(Entry) + (index_ ? (mask_ + 1) * sizeof(uint32_t) : 0) +
               transitions_.capacity() * sizeof(EsShape*) + listed_.capacity() * sizeof(EsAtom*));
  for (const Entry& entry : entries_) heap.Mark(entry.name);
  for (EsShape* next : transitions_) heap.Mark(next);
}

void EsPropertyTable::Reserve(size_t count) {
  if (count <= Capacity()) return;
  const size_t capacity = std::bit_ceil(std::max(count, kFirstCapacity));
  auto* slots = new EsValue[capacity];
  std::copy_n(slots_, Count(), slots);
  if (!inline_) delete[] slots_;
  slots_ = slots;
  capacity_ = static_cast<uint8_t>(std::countr_zero(capacity));
  inline_ = false;
  EsHeap::Get().Account(capacity * sizeof(EsValue));
}

EsShape& EsPropertyTable::OwnShape() {
  if (shape_->IsShared()) shape_ = shape_->UnsharedCopy();
  return *shape_;
}

void EsPropertyTable::Add(EsAtom* name, EsValue value, EsPropertyAttributes attributes) {
  if (watched_) EsCachedRead::ForgetAll();
  ++version_;
  if (shape_ && !shape_->IsShared()) MaybeCompact();
  const size_t count = Count();
  Reserve(count + 1);
  slots_[count] = value;
  shape_ = shape_ ? shape_->WithAdded(name, attributes) : EsShape::First(name, attributes);
}

void EsPropertyTable::Remove(const EsAtom* name) {
  if (watched_) EsCachedRead::ForgetAll();
  ++version_;
  const int32_t position = shape_->IndexOf(name);
  OwnShape().Delete(position);
  slots_[position] = {};
}

void EsPropertyTable::Redefine(const EsAtom* name, EsValue value, EsPropertyAttributes attributes) {
  // The slot stays where it was, but what was kept of it may be read-only no longer.
  if (watched_) EsCachedRead::ForgetAll();
  ++version_;
  const int32_t position = shape_->IndexOf(name);
  if (shape_->Entries()[position].attributes != attributes) OwnShape().SetAttributes(position, attributes);
  slots_[position] = value;
}

/// A shape of the object's own keeps its deleted entries until they are as many as those kept.
void EsPropertyTable::MaybeCompact() {
  const size_t count = Count();
  const size_t deleted = shape_->DeletedCount();
  if (deleted == 0 || 2 * deleted < count) return;
  std::vector<uint32_t> kept;
  kept.reserve(count);
  shape_->Compact(kept);
  for (size_t position = 0; position < kept.size(); ++position) slots_[position] = slots_[kept[position]];
  std::fill(slots_ + kept.size(), slots_ + count, EsValue());
}

void EsPropertyTable::TraceProperties(EsHeap& heap) const {
  if (!inline_) heap.Account(Capacity() * sizeof(EsValue));
  heap.Mark(shape_);
  for (size_t position = 0, count = Count(); position < count; ++position) heap.Mark(slots_[position]);
}

}  // namespace torvi
