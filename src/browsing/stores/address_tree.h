#pragma once

#include <map>
#include <vector>

#include "browsing/stores/history_entries.h"

namespace torvi {

/// Texts to history objects, in the order of their code units: each key has one value and a fixed number of indexed
/// slots. Collections always come in key order and, within a key, the value before the slots. It holds no object.
class AddressTree {
 public:
  explicit AddressTree(size_t slot_count) : slot_count_(slot_count) {}

  bool HasKey(WideView key) const { return nodes_.contains(key); }

  /// Made when missing.
  HistoryObject*& SlotFor(WideView key, size_t index);
  HistoryObject*& ValueFor(WideView key);
  /// Null for an index out of range or a key that holds nothing there.
  HistoryObject* GetSlot(WideView key, size_t index) const;
  HistoryObject* GetValue(WideView key) const;
  /// Whether anything was there.
  bool ClearSlot(WideView key, size_t index);
  bool ClearValue(WideView key);

  /// The value of the longest key that has one and begins `text`; null when none does.
  HistoryObject* LongestPrefixValue(WideView text) const;
  /// How much of `text` the keys of the tree go along with: the length of its longest beginning that begins a key.
  size_t MatchedLength(WideView text) const;
  /// The longest key that has a value and begins `text`, if any.
  const WideString* LongestPrefixWithValue(WideView text) const;

  /// The slots of type `type` of the longest key that begins `text` and has any.
  void CollectLongestPrefixSlots(WideView text, HistoryType type, std::vector<HistoryObject*>& out) const;
  /// The objects of type `type` at every key that begins with `text`: slot `index`, or with `kAllSlots` the value
  /// and every slot. `longer_only` leaves out the key that equals `text`.
  static constexpr int kAllSlots = -1;
  void CollectByPrefix(WideView text, HistoryType type, int index, std::vector<HistoryObject*>& out,
                       bool longer_only = false) const;
  void CollectAll(HistoryType type, int index, std::vector<HistoryObject*>& out) const {
    CollectByPrefix({}, type, index, out);
  }

 private:
  struct Node {
    HistoryObject* value = nullptr;
    std::vector<HistoryObject*> slots;
    bool IsEmpty() const;
  };
  using Nodes = std::map<WideString, Node, std::less<>>;

  Node& Make(WideView key);
  void DropIfEmpty(Nodes::iterator node);

  size_t slot_count_;
  Nodes nodes_;
};

}  // namespace torvi
