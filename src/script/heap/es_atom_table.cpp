#include "script/heap/es_atom_table.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "script/heap/es_string.h"

namespace torvi {

/// Four units at a time, each word mixed in by a multiplication; the high half of the last product is the hash.
uint32_t EsAtomTable::HashOf(WideView text) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15;
  constexpr size_t kUnitsPerWord = sizeof(uint64_t) / sizeof(char16_t);
  uint64_t hash = (text.size() + 1) * kMultiplier;
  const char16_t* units = text.data();
  size_t rest = text.size();
  for (; rest >= kUnitsPerWord; rest -= kUnitsPerWord, units += kUnitsPerWord) {
    uint64_t word;
    std::memcpy(&word, units, sizeof word);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 32;
  }
  uint64_t last = 0;
  for (size_t unit = 0; unit < rest; ++unit) last |= uint64_t{units[unit]} << (16 * unit);
  hash = (hash ^ last) * kMultiplier;
  return static_cast<uint32_t>(hash >> 32);
}

EsAtom* EsAtomTable::Find(WideView text, uint32_t hash) const {
  if (places_.empty()) return nullptr;
  for (size_t index = hash & Mask();; index = (index + 1) & Mask()) {
    const Place& place = places_[index];
    if (!place.atom) return nullptr;
    if (place.hash == hash && EsSameText(place.atom->Text(), text)) return place.atom;
  }
}

void EsAtomTable::Add(EsAtom& atom, uint32_t hash) {
  if (2 * (count_ + 1) > places_.size()) Resize(std::max(kFirstCapacity, 2 * places_.size()));
  Put(atom, hash);
  ++count_;
}

void EsAtomTable::Put(EsAtom& atom, uint32_t hash) {
  size_t index = hash & Mask();
  while (places_[index].atom) index = (index + 1) & Mask();
  places_[index] = {&atom, hash};
}

/// The places after the emptied one that their hash names no later than it are moved back, so that every search
/// still meets its atom before an empty place.
void EsAtomTable::Remove(const EsAtom& atom) {
  if (places_.empty()) return;
  if (const int pair = PairPlaceOf(atom.Text()); pair >= 0 && !pairs_.empty() && pairs_[pair] == &atom)
    pairs_[pair] = nullptr;
  size_t hole = HashOf(atom.Text()) & Mask();
  for (; places_[hole].atom != &atom; hole = (hole + 1) & Mask())
    if (!places_[hole].atom) return;
  for (size_t index = (hole + 1) & Mask(); places_[index].atom; index = (index + 1) & Mask()) {
    const size_t home = places_[index].hash & Mask();
    if (((index - home) & Mask()) < ((index - hole) & Mask())) continue;
    places_[hole] = places_[index];
    hole = index;
  }
  places_[hole] = {};
  --count_;
}

void EsAtomTable::Shrink() {
  const size_t capacity = std::max(kFirstCapacity, std::bit_ceil(2 * count_ + 1));
  if (capacity < places_.size()) Resize(capacity);
}

void EsAtomTable::Resize(size_t capacity) {
  std::vector<Place> old(capacity);
  old.swap(places_);
  for (const Place& place : old)
    if (place.atom) Put(*place.atom, place.hash);
}

}  // namespace torvi
