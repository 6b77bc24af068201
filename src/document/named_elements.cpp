#include "document/named_elements.h"

#include <cstring>

#include "document/tree/element_range.h"
#include "script/es_host_object.h"

namespace torvi {
namespace {

constexpr size_t kFirstSize = 64;

/// Texts are compared as their bytes, which for equal lengths tells equal texts apart as well as unit by unit.
bool SameText(WideView a, WideView b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
}

}  // namespace

/// Ids are short, and every lookup hashes one, so the units are folded in one by one and the result mixed once so
/// that its low bits, which pick the slot, depend on every unit.
size_t NamedElements::HashOf(WideView text) {
  uint64_t hash = 0xcbf29ce484222325;
  for (const char16_t unit : text) hash = (hash ^ unit) * 0x100000001b3;
  hash ^= hash >> 31;
  hash *= 0xbf58476d1ce4e5b9;
  return static_cast<size_t>(hash ^ (hash >> 29));
}

uint64_t NamedElements::NextChange() {
  static uint64_t count = 0;
  // A script's read of a document's property passes the document by only when no element carries the name.
  EsHostObject::AnswersChanged();
  return ++count;
}

bool NamedElements::Carries(const HtmlElement& element, WideView text) {
  return SameText(element.GetId(), text) || SameText(element.GetNameAttr(), text);
}

void NamedElements::EnsureBuilt(const HtmlElement& root) {
  if (built_) return;
  NamedElements all;
  all.built_ = true;
  for (HtmlElement& element : ActualSubtree(root)) all.Add(element);
  *this = std::move(all);
  changes_ = NextChange();
}

std::span<HtmlElement* const> NamedElements::Find(WideView text, const size_t hash, const HtmlElement& root) {
  EnsureBuilt(root);
  found_.clear();
  if (slots_.empty() || text.empty()) return {};
  for (size_t index = hash & Mask(); slots_[index].element; index = (index + 1) & Mask()) {
    const Slot& slot = slots_[index];
    if (slot.hash == hash && Carries(*slot.element, text)) found_.push_back(slot.element);
  }
  return found_;
}

/// Ids are meant to be unique, so the probe nearly always meets one element of the hash, whose id it compares; only
/// where several carry the id does document order decide.
HtmlElement* NamedElements::FirstWithId(WideView text, const HtmlElement& root) {
  EnsureBuilt(root);
  if (slots_.empty() || text.empty()) return nullptr;
  const size_t hash = HashOf(text);
  HtmlElement* first = nullptr;
  for (size_t index = hash & Mask(); slots_[index].element; index = (index + 1) & Mask()) {
    HtmlElement* const element = slots_[index].element;
    if (slots_[index].hash == hash && SameText(element->GetId(), text) && (!first || element->Precedes(first)))
      first = element;
  }
  return first;
}

void NamedElements::Add(HtmlElement& element) {
  if (!built_ || !element.IsActual()) return;
  changes_ = NextChange();
  const WideView id = element.GetId();
  const WideView name = element.GetNameAttr();
  const size_t id_hash = id.empty() ? 0 : HashOf(id);
  if (!id.empty()) Insert(id_hash, element);
  // A search compares both texts, so a name that hashes like the id would find the element twice.
  if (!name.empty() && name != id && (id.empty() || HashOf(name) != id_hash)) Insert(HashOf(name), element);
}

void NamedElements::Remove(const HtmlElement& element) {
  if (!built_ || slots_.empty()) return;
  changes_ = NextChange();
  for (WideView key : {element.GetId(), element.GetNameAttr()})
    if (!key.empty()) Erase(HashOf(key), element);
}

void NamedElements::Insert(size_t hash, HtmlElement& element) {
  if (2 * (count_ + 1) > slots_.size()) Grow();
  size_t index = hash & Mask();
  while (slots_[index].element) index = (index + 1) & Mask();
  slots_[index] = {hash, &element};
  ++count_;
}

/// Takes out every entry of the element under the hash and closes the gaps behind it, so that each chain of the
/// linear probe stays unbroken.
void NamedElements::Erase(size_t hash, const HtmlElement& element) {
  size_t index = hash & Mask();
  while (slots_[index].element) {
    if (slots_[index].hash != hash || slots_[index].element != &element) {
      index = (index + 1) & Mask();
      continue;
    }
    --count_;
    size_t hole = index;
    for (size_t next = (hole + 1) & Mask(); slots_[next].element; next = (next + 1) & Mask()) {
      const size_t home = slots_[next].hash & Mask();
      // The entry may move back into the hole unless its home lies cyclically after the hole.
      const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
      if (stays) continue;
      slots_[hole] = slots_[next];
      hole = next;
    }
    slots_[hole] = {};
    // The entry now at `index` has not been looked at.
  }
}

void NamedElements::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? kFirstSize : 2 * old.size(), {});
  count_ = 0;
  for (const Slot& slot : old)
    if (slot.element) Insert(slot.hash, *slot.element);
}

}  // namespace torvi
