#pragma once

#include <span>

#include "foundation/containers/flags.h"
#include "script/heap/es_string.h"
#include "script/objects/es_read_cache.h"

namespace torvi {

enum class EsPropertyAttribute : uint8_t { ReadOnly = 1, DontEnum = 2, DontDelete = 4 };
using EsPropertyAttributes = Flags<EsPropertyAttribute>;

inline constexpr EsPropertyAttributes kEsHidden = EsPropertyAttribute::DontEnum;
inline constexpr EsPropertyAttributes kEsPermanent = EsPropertyAttribute::DontDelete;
inline constexpr EsPropertyAttributes kEsConstant = kEsHidden | kEsPermanent | EsPropertyAttribute::ReadOnly;

/// Where an own property keeps its value.
struct EsSlot {
  EsValue* value = nullptr;
  EsPropertyAttributes attributes;

  explicit operator bool() const { return value != nullptr; }
};

/// The names and attributes of an object's named properties in the order they were added; the values lie in the
/// object's slots at the same places. Objects that were given the same properties in the same order share one, as
/// objects made alike are: each shared shape knows the shapes that one more property leads to. An object that
/// deletes a property, changes one's attributes, or grows beyond the shared sizes gets a shape of its own, which it
/// changes in place.
class EsShape final : public EsCell {
 public:
  struct Entry {
    EsAtom* name;  ///< Null once deleted.
    EsPropertyAttributes attributes;
  };

  explicit EsShape(bool shared) : EsCell(EsCellKind::Shape), shared_(shared) {}

  /// The place of the name, or -1.
  int32_t IndexOf(const EsAtom* name) const {
    if (!index_) {
      for (size_t position = 0; position < entries_.size(); ++position)
        if (entries_[position].name == name) return static_cast<int32_t>(position);
      return -1;
    }
    if (const uint32_t guess = name->last_place; guess < entries_.size() && entries_[guess].name == name)
      return static_cast<int32_t>(guess);
    for (uint32_t bucket = Hash(name); const uint32_t position = index_[bucket & mask_]; ++bucket) {
      if (entries_[position - 1].name != name) continue;
      name->last_place = position - 1;
      return static_cast<int32_t>(position - 1);
    }
    return -1;
  }
  std::span<const Entry> Entries() const { return entries_; }
  /// The names a for-in loop lists, in order: those neither deleted, hidden nor unique. Shared shapes never change,
  /// so objects made alike list their names from one list, made the first time it is asked for.
  std::span<EsAtom* const> ListedNames() const {
    if (!listed_known_) ListNames();
    return listed_;
  }
  size_t Count() const { return entries_.size(); }
  size_t DeletedCount() const { return deleted_; }
  bool IsShared() const { return shared_; }
  /// Moves whenever a shape that is not shared changes in place; a shared one keeps the version it was made with.
  uint32_t Version() const { return version_; }

  /// The shape of an object with no property but this one.
  static EsShape* First(EsAtom* name, EsPropertyAttributes attributes);
  /// The shape with one more property: a shared one, or this one changed in place when it is not shared.
  EsShape* WithAdded(EsAtom* name, EsPropertyAttributes attributes);
  /// A shape of the object's own with the same entries, the deleted ones left out.
  EsShape* UnsharedCopy() const;

  // For a shape that is not shared.
  void SetAttributes(size_t position, EsPropertyAttributes attributes);
  void Delete(size_t position);
  /// Leaves out the deleted entries; `kept` gets the old place of each entry kept.
  void Compact(std::vector<uint32_t>& kept);

 private:
  static constexpr size_t kMaxUnindexed = 8;
  /// Beyond this many properties an object's shape is its own, so that a table of many names is not copied at every
  /// addition; and a shape leads to at most this many shared shapes.
  static constexpr size_t kMaxShared = 64;
  static constexpr size_t kMaxTransitions = 32;

  /// Atoms are compared by address, so the address is the hash, spread by Fibonacci hashing.
  static uint32_t Hash(const EsAtom* name) {
    constexpr uint64_t kGoldenRatio = 0x9E3779B97F4A7C15;
    return static_cast<uint32_t>(uint64_t{reinterpret_cast<uintptr_t>(name)} * kGoldenRatio >> 32);
  }
  void Append(EsAtom* name, EsPropertyAttributes attributes);
  void ListNames() const;
  void Reindex();
  void IndexAt(size_t position);
  void Trace(EsHeap& heap) override;

  std::vector<Entry> entries_;
  std::unique_ptr<uint32_t[]> index_;  ///< Positions counted from 1; half full at most.
  uint32_t mask_ = 0;
  uint32_t deleted_ = 0;
  uint32_t version_ = 0;
  bool shared_;
  mutable bool listed_known_ = false;  ///< Cleared by every change to an unshared shape.
  std::vector<EsShape*> transitions_;
  mutable std::vector<EsAtom*> listed_;
};

class EsObject;

/// An object's named properties: its shape, and a slot for each of the shape's entries. The table is a view of the
/// fields that lie in the object's cell, where the first slots are too; its inline functions follow EsObject.
class EsPropertyTable {
 public:
  explicit EsPropertyTable(EsObject& object) : object_(object) {}

  /// Null while there are no properties.
  const EsShape* Shape() const;
  EsValue& SlotAt(size_t position) const { return Slots()[position]; }

  /// Good until the next addition or removal.
  EsSlot Find(const EsAtom* name) const;

  /// The name must be new.
  void Add(EsAtom* name, EsValue value, EsPropertyAttributes attributes) const;
  /// Adds the property that leads from the shape to `next`, which is the one that Add would find.
  void AddAlong(const EsShape& next, EsValue value) const;
  /// The name must be there.
  void Remove(const EsAtom* name) const;
  /// Sets the value and attributes of a property that is there; its slot stays where it was.
  void Redefine(const EsAtom* name, EsValue value, EsPropertyAttributes attributes) const;
  /// A host object's or a global object's properties: a read that passed its host by, or a global's slot that the
  /// code keeps, may have found one of them, or gone past them, so every addition or removal drops the reads kept.
  void Watch() const;
  bool IsWatched() const;

  /// Makes room for `count` slots, so that an object about to take that many properties grows once.
  void Reserve(size_t count) const;
  /// With the deleted ones; a deleted one has no name.
  size_t Count() const;
  /// Visits each property in order, as (name, value, attributes).
  template <class Visit>
  void ForEach(Visit visit) const;

  void Trace(EsHeap& heap) const;

 private:
  EsValue* Slots() const;
  void TraceProperties(EsHeap& heap) const;
  /// Room for as many slots.
  size_t Capacity() const;
  /// Makes the shape the object's own.
  EsShape& OwnShape() const;
  /// Drops deleted entries once they are many.
  void MaybeCompact() const;

  EsObject& object_;
};

/// Where the last object that a place of the code read or wrote a property of by name had that property of its own,
/// under a shared shape: the next object of the same shape has it at the same place. Shared shapes never change, and
/// the code keeps the shapes it holds alive.
struct EsCachedSlot {
  const EsShape* shape = nullptr;  ///< Null, for a write that added the first property of an object.
  const EsAtom* name = nullptr;
  uint32_t position = 0;
  /// Of a write that added the property: the shared shape that it led to, and the slot is the next one.
  const EsShape* added = nullptr;
  /// Kept by a read: a write of the same name, which shares the entry, must not store there.
  bool read_only = false;
};

/// Where the last read at a place of the code found a name that the first object it asked lacked: on which of that
/// object's prototypes and at what place, or on none of them. The first object is the one read, or the prototype of a
/// primitive's kind. It holds for an object of the same shape, at the same version, and prototype while the
/// generation of kept reads is the one it was made in: every prototype on the way is watched, so that a property
/// added to, removed from or redefined on one of them, and any prototype set, moves the generation, and so does a
/// collection, which may free what is kept here.
struct EsCachedInherited {
  uint64_t generation = 0;
  const EsShape* shape = nullptr;  ///< Of the first object; null for one without properties.
  uint32_t version = 0;            ///< Of that shape.
  const EsObject* prototype = nullptr;
  const EsAtom* name = nullptr;
  EsObject* holder = nullptr;  ///< Null when absent.
  uint32_t position = 0;
  bool absent = false;  ///< No object on the way holds it.
};

/// Where a variable of an object of them was found: its slot, while the object has that shape.
struct EsCachedVariable {
  const EsShape* shape = nullptr;  ///< Null for none: an object without properties has no variable to find.
  uint32_t position = 0;
  bool read_only = false;
};

}  // namespace torvi
