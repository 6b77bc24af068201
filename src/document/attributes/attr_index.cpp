/*
 * Keeps two hash tables and a sorted list in step with an element's attributes. An ordinary
 * attribute is entered by name and by key, one with the shared named key by name only, and an
 * internal one by key and in the list. Hashes are computed again from the entry on each change, so
 * Remove and Move must be given an entry with the name and key it was added under.
 */
#include "document/attributes/attr_index.h"

#include <algorithm>
#include <bit>

#include "foundation/unicode/character_class.h"

namespace torvi {
namespace {

/// Folds as the case-blind comparison of names does, one code unit at a time.
char16_t Folded(char16_t unit) {
  if (unit < 0x80) return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
  return UnicodeToLower(unit);
}

// FNV-1a, 32 bits.
constexpr uint32_t kHashBasis = 2166136261u;
constexpr uint32_t kHashPrime = 16777619u;

}  // namespace

AttrIndex::AttrIndex(std::span<const HtmlAttrEntry> attributes) {
  Reserve(attributes.size());
  internal_.reserve(std::ranges::count_if(attributes, [](const HtmlAttrEntry& entry) { return !IsNamed(entry); }));
  for (size_t position = 0; position < attributes.size(); ++position)
    Add(attributes[position], static_cast<uint32_t>(position));
}

// The count is the total, not the number to be added. Each call leaves room for one more internal
// entry, so it belongs before each single Add.
void AttrIndex::Reserve(size_t count) {
  by_name_.Reserve(count);
  by_key_.Reserve(count);
  // The entry that comes next may be internal.
  internal_.reserve(internal_.size() + 1);
}

void AttrIndex::Add(const HtmlAttrEntry& entry, uint32_t position) {
  if (IsNamed(entry)) by_name_.Add(NameHash(entry.Name()), position);
  if (IsKeyed(entry)) by_key_.Add(KeyHash(entry.key), position);
  AddInternal(entry, position);
}

void AttrIndex::Remove(const HtmlAttrEntry& entry, uint32_t position) {
  if (IsNamed(entry)) by_name_.Remove(NameHash(entry.Name()), position);
  if (IsKeyed(entry)) by_key_.Remove(KeyHash(entry.key), position);
  RemoveInternal(entry, position);
}

void AttrIndex::Move(const HtmlAttrEntry& entry, uint32_t from, uint32_t to) {
  if (IsNamed(entry)) by_name_.Replace(NameHash(entry.Name()), from, to);
  if (IsKeyed(entry)) by_key_.Replace(KeyHash(entry.key), from, to);
  // Taken out first, so that putting it back needs no more room.
  RemoveInternal(entry, from);
  AddInternal(entry, to);
}

void AttrIndex::AddInternal(const HtmlAttrEntry& entry, uint32_t position) {
  if (IsNamed(entry)) return;
  // Kept in ascending order, which PositionOfNonInternal relies on to stop early.
  internal_.insert(std::ranges::lower_bound(internal_, position), position);
}

void AttrIndex::RemoveInternal(const HtmlAttrEntry& entry, uint32_t position) {
  if (IsNamed(entry)) return;
  if (const auto at = std::ranges::lower_bound(internal_, position); at != internal_.end() && *at == position)
    internal_.erase(at);
}

uint32_t AttrIndex::PositionOfNonInternal(size_t n) const {
  // Each internal entry at or before the place reached so far pushes it one further.
  size_t position = n;
  // With internal entries at 0 and 2 and n = 1, the position moves from 1 to 2 and then to 3.
  for (const uint32_t internal : internal_) {
    if (internal > position) break;
    ++position;
  }
  return static_cast<uint32_t>(position);
}

uint32_t AttrIndex::NameHash(WideView name) {
  uint32_t hash = kHashBasis;
  // Folded before mixing, so "Href" and "HREF" share a hash.
  for (const char16_t unit : name) hash = (hash ^ Folded(unit)) * kHashPrime;
  return hash;
}

uint32_t AttrIndex::KeyHash(AttrKey key) {
  uint32_t hash = kHashBasis;
  for (const uint32_t part : {uint32_t{key.code}, static_cast<uint32_t>(key.vocabulary)})
    hash = (hash ^ part) * kHashPrime;
  return hash;
}

void AttrIndex::Table::Reserve(size_t count) {
  // At most half full, so that probes stay short.
  if (count * 2 <= slots_.size()) return;
  // A power of two, as Mask requires: a count of 20 asks for 40 slots and gets 64.
  std::vector<Slot> grown(std::bit_ceil(std::max<size_t>(count * 2, 32)));
  const size_t mask = grown.size() - 1;
  for (const Slot& slot : slots_) {
    if (slot.position == kEmpty) continue;
    // The stored hash gives the new home, so no entry is needed to rebuild the table.
    size_t at = slot.hash & mask;
    while (grown[at].position != kEmpty) at = (at + 1) & mask;
    grown[at] = slot;
  }
  slots_ = std::move(grown);
}

void AttrIndex::Table::Add(uint32_t hash, uint32_t position) {
  // Ends only at an empty slot, so Reserve must have made room first.
  size_t at = hash & Mask();
  while (slots_[at].position != kEmpty) at = (at + 1) & Mask();
  slots_[at] = {hash, position};
  ++count_;
}

size_t AttrIndex::Table::Find(uint32_t hash, uint32_t position) const {
  // Mask would wrap around on an empty table.
  if (slots_.empty()) return SIZE_MAX;
  for (size_t at = hash & Mask(); slots_[at].position != kEmpty; at = (at + 1) & Mask())
    if (slots_[at].hash == hash && slots_[at].position == position) return at;
  return SIZE_MAX;
}

void AttrIndex::Table::Remove(uint32_t hash, uint32_t position) {
  size_t hole = Find(hash, position);
  if (hole == SIZE_MAX) return;
  slots_[hole] = {};
  --count_;
  // The slots after the hole that would no longer be found from their home move back into it.
  for (size_t at = (hole + 1) & Mask(); slots_[at].position != kEmpty; at = (at + 1) & Mask()) {
    const size_t home = slots_[at].hash & Mask();
    // The second form covers a probe that wrapped past the end. With 32 slots, the hole at 30 and
    // an entry at 1, home 31 is still reachable, but home 30 is not and the entry moves.
    const bool reachable = hole < at ? home > hole && home <= at : home > hole || home <= at;
    if (reachable) continue;
    slots_[hole] = slots_[at];
    slots_[at] = {};
    hole = at;
  }
}

void AttrIndex::Table::Replace(uint32_t hash, uint32_t from, uint32_t to) {
  // The hash is unchanged, so the slot stays where it is.
  if (const size_t at = Find(hash, from); at != SIZE_MAX) slots_[at].position = to;
}

}  // namespace torvi
