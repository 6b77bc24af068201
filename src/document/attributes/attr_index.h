#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "document/attributes/html_attr_entry.h"

namespace torvi {

/// Where the attributes of an element that has many of them stand, by name and by key, so that finding one, as
/// setting a new one does, takes no walk through all the others. It holds positions only; the element keeps the
/// entries in their own order, and tells the index of each change.
class AttrIndex {
 public:
  /// Below this many attributes a walk through them is as quick.
  static constexpr size_t kMinAttributes = 16;

  /// Raises for want of memory.
  explicit AttrIndex(std::span<const HtmlAttrEntry> attributes);

  /// Makes room for `count` entries; raises for want of memory, having changed nothing. Add never allocates.
  void Reserve(size_t count);
  void Add(const HtmlAttrEntry& entry, uint32_t position);
  void Remove(const HtmlAttrEntry& entry, uint32_t position);
  /// The entry at `from` now stands at `to`, whose own entry has been removed.
  void Move(const HtmlAttrEntry& entry, uint32_t from, uint32_t to);

  /// The positions of the entries that may be named `name` (case ignored) or stored under `key`, in no order: hashes
  /// can collide, so the caller compares each.
  template <class Visit>
  void ForEachNamed(WideView name, Visit visit) const {
    by_name_.ForEach(NameHash(name), visit);
  }
  template <class Visit>
  void ForEachKeyed(AttrKey key, Visit visit) const {
    by_key_.ForEach(KeyHash(key), visit);
  }

  /// How many of the entries are internal, and where the `n`th of the others stands.
  size_t InternalCount() const { return internal_.size(); }
  uint32_t PositionOfNonInternal(size_t n) const;

  /// Named attributes share one key and are found by their names only; internal ones have no name.
  static bool IsKeyed(const HtmlAttrEntry& entry) { return !entry.key.IsNamed(); }
  static bool IsNamed(const HtmlAttrEntry& entry) { return !entry.key.IsInternal(); }

 private:
  /// An open-addressed table of (hash, position) pairs, several to a hash if need be.
  class Table {
   public:
    void Reserve(size_t count);
    void Add(uint32_t hash, uint32_t position);
    void Remove(uint32_t hash, uint32_t position);
    void Replace(uint32_t hash, uint32_t from, uint32_t to);
    template <class Visit>
    void ForEach(uint32_t hash, Visit visit) const {
      if (slots_.empty()) return;
      for (size_t at = hash & Mask(); slots_[at].position != kEmpty; at = (at + 1) & Mask())
        if (slots_[at].hash == hash) visit(slots_[at].position);
    }

   private:
    static constexpr uint32_t kEmpty = UINT32_MAX;
    struct Slot {
      uint32_t hash = 0;
      uint32_t position = kEmpty;
    };
    size_t Mask() const { return slots_.size() - 1; }
    size_t Find(uint32_t hash, uint32_t position) const;

    std::vector<Slot> slots_;
    size_t count_ = 0;
  };

  static uint32_t NameHash(WideView name);
  static uint32_t KeyHash(AttrKey key);

  /// An internal entry goes into the sorted positions; the others go nowhere.
  void AddInternal(const HtmlAttrEntry& entry, uint32_t position);
  void RemoveInternal(const HtmlAttrEntry& entry, uint32_t position);

  Table by_name_;
  Table by_key_;
  /// The positions of the internal entries, in order. An element has few of them, one of each kind at most.
  std::vector<uint32_t> internal_;
};

}  // namespace torvi
