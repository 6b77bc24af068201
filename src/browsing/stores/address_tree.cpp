/*
 * Keeps a sorted map from text to a node with one value and a row of slots, and answers prefix
 * questions over it. SlotFor and ValueFor make a missing node and hand out a reference for the
 * caller to fill, while the Get methods leave the map alone. ClearSlot and ClearValue null a
 * pointer and then drop a node that has nothing left. Objects are neither made nor deleted here,
 * so a caller clears an object's place before deleting it.
 */
#include "browsing/stores/address_tree.h"

#include <algorithm>

namespace torvi {

bool AddressTree::Node::IsEmpty() const {
  return !value && std::ranges::all_of(slots, [](const HistoryObject* slot) { return slot == nullptr; });
}

AddressTree::Node& AddressTree::Make(WideView key) {
  auto found = nodes_.find(key);
  if (found == nodes_.end())
    found = nodes_.emplace(WideString(key), Node{nullptr, std::vector<HistoryObject*>(slot_count_)}).first;
  return found->second;
}

void AddressTree::DropIfEmpty(Nodes::iterator node) {
  if (node->second.IsEmpty()) nodes_.erase(node);
}

// The reference holds until the node is dropped, since a map does not move its nodes and the slots
// are never resized. An index out of range throws here, where GetSlot answers null.
HistoryObject*& AddressTree::SlotFor(WideView key, size_t index) { return Make(key).slots.at(index); }

HistoryObject*& AddressTree::ValueFor(WideView key) { return Make(key).value; }

HistoryObject* AddressTree::GetSlot(WideView key, size_t index) const {
  const auto found = nodes_.find(key);
  return found == nodes_.end() || index >= slot_count_ ? nullptr : found->second.slots[index];
}

HistoryObject* AddressTree::GetValue(WideView key) const {
  const auto found = nodes_.find(key);
  return found == nodes_.end() ? nullptr : found->second.value;
}

bool AddressTree::ClearSlot(WideView key, size_t index) {
  const auto found = nodes_.find(key);
  if (found == nodes_.end() || index >= slot_count_ || !found->second.slots[index]) return false;
  found->second.slots[index] = nullptr;
  DropIfEmpty(found);
  return true;
}

bool AddressTree::ClearValue(WideView key) {
  const auto found = nodes_.find(key);
  if (found == nodes_.end() || !found->second.value) return false;
  found->second.value = nullptr;
  DropIfEmpty(found);
  return true;
}

// With values at "ab" and "abcd", the text "abcx" gives "ab". The result points into the map and
// lasts only as long as that key's node.
const WideString* AddressTree::LongestPrefixWithValue(WideView text) const {
  const WideString* longest = nullptr;
  for (const auto& [key, node] : nodes_)
    if (node.value && text.starts_with(key) && (!longest || key.size() > longest->size())) longest = &key;
  return longest;
}

HistoryObject* AddressTree::LongestPrefixValue(WideView text) const {
  const WideString* key = LongestPrefixWithValue(text);
  return key ? GetValue(*key) : nullptr;
}

// Keys that hold only slots count too. With the one key "abcd", the text "abx" gives 2.
size_t AddressTree::MatchedLength(WideView text) const {
  size_t longest = 0;
  for (const auto& [key, node] : nodes_) {
    const auto [in_text, in_key] = std::ranges::mismatch(text, WideView(key));
    longest = std::max(longest, static_cast<size_t>(in_text - text.begin()));
  }
  return longest;
}

void AddressTree::CollectLongestPrefixSlots(WideView text, HistoryType type, std::vector<HistoryObject*>& out) const {
  const Node* longest = nullptr;
  size_t longest_size = 0;
  for (const auto& [key, node] : nodes_) {
    const bool has_slot =
        std::ranges::any_of(node.slots, [&](const HistoryObject* slot) { return slot && slot->GetType() == type; });
    if (has_slot && text.starts_with(key) && (!longest || key.size() > longest_size)) {
      longest = &node;
      longest_size = key.size();
    }
  }
  if (!longest) return;
  for (HistoryObject* slot : longest->slots)
    if (slot && slot->GetType() == type) out.push_back(slot);
}

void AddressTree::CollectByPrefix(WideView text, HistoryType type, int index, std::vector<HistoryObject*>& out,
                                  bool longer_only) const {
  const auto wanted = [&](const HistoryObject* object) { return object && object->GetType() == type; };
  // Keys that begin with `text` stand together in the sorted map: for "b" the scan visits "b" and
  // "ba" and ends at "c". An empty text visits every key, which CollectAll relies on.
  for (auto node = nodes_.lower_bound(text); node != nodes_.end() && node->first.starts_with(text); ++node) {
    if (longer_only && node->first.size() == text.size()) continue;
    if (index == kAllSlots) {
      if (wanted(node->second.value)) out.push_back(node->second.value);
      std::ranges::copy_if(node->second.slots, std::back_inserter(out), wanted);
    } else if (static_cast<size_t>(index) < slot_count_ && wanted(node->second.slots[index])) {
      out.push_back(node->second.slots[index]);
    }
  }
}

}  // namespace torvi
