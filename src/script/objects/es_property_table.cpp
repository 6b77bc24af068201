/*
 * Keeps an object's named properties as two parallel parts: a shape that lists names with
 * attributes, and an array of slots that holds the values at the same positions. An addition
 * follows or creates a link from one shared shape to the next, while a removal or a change of
 * attributes first gives the object a shape of its own. Every step that moves, adds or drops an
 * entry must therefore do the same to the slots. Additions, removals and redefinitions on a
 * watched object also drop all kept reads.
 */
#include "script/objects/es_property_table.h"

#include <algorithm>
#include <bit>

#include "script/objects/es_object.h"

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
    // A transition always has at least one entry, its last being the one added. The same name with
    // other attributes is a different transition.
    const Entry& last = next->entries_.back();
    if (last.name == name && last.attributes == attributes) return next;
  }
  // A shape of 63 entries can still lead to a shared one of 64; the next addition gives an
  // unshared shape, which is not recorded here.
  const bool shared = entries_.size() < kMaxShared && transitions_.size() < kMaxTransitions;
  if (shared) transitions_.reserve(transitions_.size() + 1);
  EsShape* next = EsHeap::New<EsShape>(shared);
  next->entries_.reserve(entries_.size() + 1);
  // The index is not copied: with mask_ still 0, Append builds it once there are more than eight
  // entries.
  next->entries_ = entries_;
  next->Append(name, attributes);
  if (shared) transitions_.push_back(next);
  return next;
}

EsShape* EsShape::UnsharedCopy() const {
  EsShape* copy = EsHeap::New<EsShape>(false);
  copy->entries_ = entries_;
  copy->deleted_ = deleted_;
  // Entries keep their positions, deleted ones included, so the object's slots still match.
  copy->Reindex();
  return copy;
}

void EsShape::Append(EsAtom* name, EsPropertyAttributes attributes) {
  if (attributes.Has(EsPropertyAttribute::ReadOnly)) name->names_read_only = true;
  entries_.push_back({name, attributes});
  listed_known_ = false;
  ++version_;
  // Nine entries get 64 buckets, and the 32nd makes 64 > 63 and rebuilds with 128. Free buckets
  // thus always remain to end a probe.
  if (entries_.size() > kMaxUnindexed && 2 * entries_.size() > size_t{mask_}) {
    Reindex();
  } else if (index_) {
    IndexAt(entries_.size() - 1);
  }
}

void EsShape::SetAttributes(size_t position, EsPropertyAttributes attributes) {
  if (attributes.Has(EsPropertyAttribute::ReadOnly)) entries_[position].name->names_read_only = true;
  entries_[position].attributes = attributes;
  listed_known_ = false;
  ++version_;
}

void EsShape::Delete(size_t position) {
  // The name stays in the index, where it keeps the probes of other names going; it no longer matches any.
  entries_[position].name = nullptr;
  ++deleted_;
  listed_known_ = false;
  ++version_;
}

void EsShape::Compact(std::vector<uint32_t>& kept) {
  kept.clear();
  for (size_t position = 0; position < entries_.size(); ++position)
    if (entries_[position].name) kept.push_back(static_cast<uint32_t>(position));
  // Positions shift here, so `kept` had to be filled first and the index must be rebuilt after.
  std::erase_if(entries_, [](const Entry& entry) { return entry.name == nullptr; });
  deleted_ = 0;
  listed_known_ = false;
  ++version_;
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
  // Stored plus one, because zero marks an empty bucket.
  index_[bucket & mask_] = static_cast<uint32_t>(position + 1);
}

void EsShape::Trace(EsHeap& heap) {
  heap.Account(entries_.capacity() * sizeof(Entry) + (index_ ? (mask_ + 1) * sizeof(uint32_t) : 0) +
               transitions_.capacity() * sizeof(EsShape*) + listed_.capacity() * sizeof(EsAtom*));
  for (const Entry& entry : entries_) heap.Mark(entry.name);
  for (EsShape* next : transitions_) heap.Mark(next);
}

void EsPropertyTable::Reserve(size_t count) const {
  if (count <= Capacity()) return;
  const size_t capacity = std::bit_ceil(std::max(count, kFirstCapacity));
  auto* slots = new EsValue[capacity];
  // Copied before the old array is freed. Room for 5 becomes 8, stored as the exponent 3.
  std::copy_n(Slots(), Count(), slots);
  if (!object_.slots_inline_) delete[] object_.slot_word_.others;
  object_.slot_word_.others = slots;
  object_.slot_capacity_ = static_cast<uint8_t>(std::countr_zero(capacity));
  object_.slots_inline_ = false;
  EsHeap::Get().Account(capacity * sizeof(EsValue));
}

EsShape& EsPropertyTable::OwnShape() const {
  if (object_.shape_->IsShared()) object_.shape_ = object_.shape_->UnsharedCopy();
  return *object_.shape_;
}

void EsPropertyTable::Add(EsAtom* name, EsValue value, EsPropertyAttributes attributes) const {
  if (object_.watched_) EsCachedRead::ForgetAll();
  EsShape* const shape = object_.shape_;
  // Compacting lowers the count, so it must come before the count picks the new slot.
  if (shape && !shape->IsShared()) MaybeCompact();
  const size_t count = Count();
  Reserve(count + 1);
  Slots()[count] = value;
  object_.shape_ = shape ? shape->WithAdded(name, attributes) : EsShape::First(name, attributes);
}

void EsPropertyTable::Remove(const EsAtom* name) const {
  if (object_.watched_) EsCachedRead::ForgetAll();
  const int32_t position = object_.shape_->IndexOf(name);
  OwnShape().Delete(position);
  // Cleared because tracing marks every slot up to the count, deleted ones too.
  Slots()[position] = {};
}

void EsPropertyTable::Redefine(const EsAtom* name, EsValue value, EsPropertyAttributes attributes) const {
  // The slot stays where it was, but what was kept of it may be read-only no longer.
  if (object_.watched_) EsCachedRead::ForgetAll();
  const int32_t position = object_.shape_->IndexOf(name);
  // A change of value alone leaves a shared shape shared.
  if (object_.shape_->Entries()[position].attributes != attributes) OwnShape().SetAttributes(position, attributes);
  Slots()[position] = value;
}

/// A shape of the object's own keeps its deleted entries until they are as many as those kept.
void EsPropertyTable::MaybeCompact() const {
  const size_t count = Count();
  const size_t deleted = object_.shape_->DeletedCount();
  // With ten entries, four deleted are left alone and five are compacted.
  if (deleted == 0 || 2 * deleted < count) return;
  std::vector<uint32_t> kept;
  kept.reserve(count);
  object_.shape_->Compact(kept);
  EsValue* const slots = Slots();
  // Kept places ascend and are never below their new position, so no value is overwritten before
  // it is moved.
  for (size_t position = 0; position < kept.size(); ++position) slots[position] = slots[kept[position]];
  std::fill(slots + kept.size(), slots + count, EsValue());
}

void EsPropertyTable::TraceProperties(EsHeap& heap) const {
  if (!object_.slots_inline_) heap.Account(Capacity() * sizeof(EsValue));
  heap.Mark(object_.shape_);
  const EsValue* const slots = Slots();
  heap.Mark(slots, slots + Count());
}

}  // namespace torvi
