/*
 * Keeps entries and sections in vectors, which preserve their order, beside hash indexes that map
 * a lower-case name to its position. Find, Append and Remove are shared by both classes and are
 * where vector and index change together; each index value must equal the element's place in the
 * vector. Look-ups fold case while hashing and comparing, so they take a name in any spelling.
 * Pointers to elements last only until the next addition or removal.
 */
#include "prefs/files/prefs_section.h"

#include <algorithm>
#include <utility>

#include "foundation/strings/string_utilities.h"
#include "foundation/unicode/character_class.h"

namespace torvi {
namespace {

/// Names are nearly always ASCII, which needs no table.
char16_t Folded(char16_t c) {
  // For example, "A" is 0x41 and becomes 0x61, "a".
  if (c < 0x80) return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c;
  return UnicodeToLower(c);
}

}  // namespace

size_t NoCaseNameHash::operator()(WideView name) const {
  size_t hash = 14695981039346656037u;
  // Folds as NoCaseNameEqual does, because names that compare equal must hash alike: "Key" and
  // "KEY" give one hash. Overflow simply wraps, as the type is unsigned.
  for (const char16_t c : name) hash = (hash ^ Folded(c)) * 1099511628211u;
  return hash;
}

bool NoCaseNameEqual::operator()(WideView a, WideView b) const { return std::ranges::equal(a, b, {}, Folded, Folded); }

namespace {

using Index = NoCaseNameIndex;

template <typename Item>
const Item* Find(const std::vector<Item>& items, const Index& index, WideView name) {
  if (items.empty()) return nullptr;
  const auto found = index.find(name);
  return found == index.end() ? nullptr : &items[found->second];
}

/// Leaves both containers as they were when memory runs out.
template <typename Item>
Item& Append(std::vector<Item>& items, Index& index, WideView name, Item item) {
  // Room is made first and the index filled second, so that the last step needs no new storage for
  // the vector. From empty, the requested capacities run 4, 12, 28. The name must not be present
  // yet: emplace would then change nothing and the new item would have no index entry. Both
  // callers look it up first.
  if (items.size() == items.capacity()) items.reserve(2 * items.size() + 4);
  index.emplace(UniStrLower(name), items.size());
  return items.emplace_back(std::move(item));
}

template <typename Item>
bool Remove(std::vector<Item>& items, Index& index, WideView name) {
  // The extracted node still holds the position after leaving the index, and an absent name gives
  // an empty node.
  const auto removed = index.extract(UniStrLower(name));
  if (!removed) return false;
  items.erase(items.begin() + removed.mapped());
  // Later elements have moved down by one. With a, b, c at 0, 1, 2, removing b takes c from 2 to
  // 1. The cost grows with the size of the container.
  for (auto& [key, position] : index) {
    if (position > removed.mapped()) --position;
  }
  return true;
}

}  // namespace

const PrefsEntry* PrefsSection::FindEntry(WideView key) const { return Find(entries_, index_, key); }

std::optional<WideView> PrefsSection::GetValue(WideView key) const {
  const PrefsEntry* entry = FindEntry(key);
  return entry ? std::optional<WideView>(entry->value) : std::nullopt;
}

void PrefsSection::SetEntry(WideView key, std::optional<WideView> value) {
  // Copied first, because `value` may be a view of the very text that is about to be replaced.
  std::optional<WideString> copy(value);
  // An existing entry keeps its place and the spelling of its key; only the value changes. The
  // pointer is const, so its offset is used to reach the element for writing.
  if (const PrefsEntry* entry = FindEntry(key))
    entries_[entry - entries_.data()].value = std::move(copy);
  else
    Append(entries_, index_, key, {WideString(key), std::move(copy)});
}

bool PrefsSection::RemoveEntry(WideView key) { return Remove(entries_, index_, key); }

void PrefsSection::Merge(const PrefsSection& other) {
  for (const PrefsEntry& entry : other.entries_) SetEntry(entry.key, entry.value);
}

void PrefsSection::Clear() {
  entries_.clear();
  index_.clear();
}

const PrefsSection* PrefsSectionMap::FindSection(WideView name) const { return Find(sections_, index_, name); }

PrefsSection* PrefsSectionMap::FindSection(WideView name) {
  return const_cast<PrefsSection*>(std::as_const(*this).FindSection(name));
}

PrefsSection& PrefsSectionMap::FindOrAddSection(WideView name) {
  PrefsSection* section = FindSection(name);
  return section ? *section : Append(sections_, index_, name, PrefsSection(name));
}

const PrefsEntry* PrefsSectionMap::FindEntry(WideView section, WideView key) const {
  const PrefsSection* found = FindSection(section);
  return found ? found->FindEntry(key) : nullptr;
}

bool PrefsSectionMap::DeleteKey(WideView section, WideView key) {
  PrefsSection* found = FindSection(section);
  return found && found->RemoveEntry(key);
}

bool PrefsSectionMap::DeleteSection(WideView name) { return Remove(sections_, index_, name); }

void PrefsSectionMap::Merge(const PrefsSectionMap& other) {
  // A section without entries is still created here.
  for (const PrefsSection& section : other.sections_) FindOrAddSection(section.Name()).Merge(section);
}

void PrefsSectionMap::RemoveMatching(const PrefsSectionMap& other) {
  // `other` must be a different object, since its vectors are walked while these shrink.
  for (const PrefsSection& theirs : other.sections_) {
    PrefsSection* ours = FindSection(theirs.Name());
    if (!ours) continue;
    for (const PrefsEntry& entry : theirs.Entries()) {
      const PrefsEntry* same_key = ours->FindEntry(entry.key);
      // Two entries that both lack a value match as well.
      if (same_key && same_key->value == entry.value) ours->RemoveEntry(entry.key);
    }
    // Deleting the section comes last, as it leaves `ours` dangling.
    if (ours->Entries().empty()) DeleteSection(theirs.Name());
  }
}

}  // namespace torvi
