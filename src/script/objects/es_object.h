#pragma once

#include "foundation/status.h"
#include "script/es_exported_value.h"
#include "script/objects/es_elements.h"
#include "script/objects/es_property_table.h"

namespace torvi {

class EsHostObject;

enum class EsClassId : uint8_t {
  Boolean = 1,
  Array,
  Date,
  Function,
  String,
  Number,
  RegExp,
  Error,
  Math,
  Arguments,
  Object
};

/// The value of a property that __defineGetter__ or __defineSetter__ made.
class EsAccessorPair final : public EsCell {
 public:
  EsAccessorPair() : EsCell(EsCellKind::AccessorPair) {}
  /// Null when a property's value is an ordinary one.
  static EsAccessorPair* In(EsValue value) {
    return value.IsInternal() ? static_cast<EsAccessorPair*>(value.AsCell()) : nullptr;
  }

  EsValue getter;
  EsValue setter;

 private:
  void Trace(EsHeap& heap) override {
    heap.Mark(getter);
    heap.Mark(setter);
  }
};

/// A script object and its own properties. What scripts do to one, which may involve prototypes, hosts and accessors,
/// is EsPropertyAccess's.
class EsObject : public EsCell {
 public:
  /// The most values of properties that a cell holds.
  static constexpr uint8_t kMostInlineSlots = 31;

  /// With room in its cell for the values of as many properties as `inline_slots`.
  static EsObject* Create(EsObject* prototype, EsClassId class_id = EsClassId::Object, uint8_t inline_slots = 0) {
    const uint8_t slots = std::clamp<uint8_t>(inline_slots, 1, kMostInlineSlots);
    return EsHeap::NewWithTail<EsObject>((slots - 1) * sizeof(EsValue), prototype, class_id, slots);
  }
  /// With room in its cell for one property.
  EsObject(EsObject* prototype, EsClassId class_id) : EsObject(prototype, class_id, 1) {}
  /// Only for an object of this class, whose cell has room for the slots behind it.
  EsObject(EsObject* prototype, EsClassId class_id, uint8_t inline_slots)
      : EsCell(EsCellKind::Object), class_id_(class_id), slot_capacity_(inline_slots), prototype_(prototype) {}
  ~EsObject() override {
    if (!slots_inline_) delete[] slot_word_.others;
  }

  EsClassId ClassId() const { return class_id_; }
  virtual std::string_view GetClassName() const;
  EsObject* Prototype() const { return prototype_; }
  /// Does nothing that would make the chain a ring.
  void SetPrototype(EsObject* prototype);

  /// Null unless the object is of T's class.
  template <class T>
  static T* Cast(EsValue value) {
    return value.IsObject() && T::Describes(*value.AsObject()) ? static_cast<T*>(value.AsObject()) : nullptr;
  }

  bool HasHost() const { return has_host_; }
  EsHostObject* GetHostObject() const;
  /// The object that this one stands for: itself, unless its host is a proxy. Initializes the hosts on the way.
  EsObject& ResolveHost() { return has_host_ ? FollowHosts() : *this; }

  EsSlot FindOwn(EsKey key);
  /// FindOwn of a name, whose common case stays inline: every read of a global or a host's property asks it first.
  EsSlot FindOwn(EsAtom* name) {
    if (name->names_lazy) return FindOwn(EsKey(name));
    return Properties().Find(name);
  }
  /// Sets an own property, which if it is new gets `attributes`; elements have none. One that is read-only or an
  /// accessor stays as it is, and so does a name that the object lacks and a prototype holds read-only.
  void PutProperty(EsKey key, EsValue value, EsPropertyAttributes attributes = {});
  bool InheritsReadOnly(EsAtom* name);
  /// Sets an own property and its attributes, whatever it was.
  void DefineProperty(EsAtom* name, EsValue value, EsPropertyAttributes attributes);
  /// False for one that cannot be deleted.
  bool DeleteProperty(EsKey key);
  /// From the object or its prototypes, asking no host and calling no getter; undefined otherwise.
  EsValue GetQuietly(EsKey key);

  EsPropertyTable Properties() { return EsPropertyTable(*this); }
  EsElements& Elements() { return elements_; }
  /// Whether Elements() is all there is to its elements.
  bool HasPlainElements() const {
    return !has_host_ && class_id_ != EsClassId::String && class_id_ != EsClassId::Arguments;
  }

  // For native code: these ask no host and raise nothing but a lack of memory.
  std::optional<EsExportedValue> GetName(WideView name);
  Status PutName(WideView name, const EsExportedValue& value, EsPropertyAttributes attributes = {});
  void DeleteName(WideView name);
  /// Removes the own property even when scripts may not delete it, as a declared variable.
  void RemoveOwnName(WideView name);

 protected:
  void Trace(EsHeap& heap) override;
  /// Brings a property with a lazy name up to date before it is looked at.
  virtual void Refresh(EsAtom* /*name*/) {}
  /// The elements that a String or arguments object has beside the ordinary ones.
  virtual EsSlot FindSpecialElement(uint32_t /*index*/) { return {}; }

  // The small fields share a word with the cell's own.
  EsClassId class_id_;
  bool has_host_ : 1 = false;

 private:
  friend class EsPropertyTable;
  friend class EsArray;

  EsObject& FollowHosts();

  bool slots_inline_ : 1 = true;  ///< The slots begin at `slot_word_`, and the rest of them follow in the cell.
  bool watched_ : 1 = false;
  /// Of slots in the cell, their count; of others, which are a power of two, its exponent.
  uint8_t slot_capacity_ : 5;
  uint32_t array_length_ = 0;  ///< An Array's.
  EsObject* prototype_;
  EsShape* shape_ = nullptr;
  EsElements elements_;
  /// The first slot, or the place of the slots once they are no longer in the cell.
  union SlotWord {
    SlotWord() : first() {}
    EsValue first;
    EsValue* others;
  } slot_word_;
};

inline const EsShape* EsPropertyTable::Shape() const { return object_.shape_; }
inline EsValue* EsPropertyTable::Slots() const {
  return object_.slots_inline_ ? &object_.slot_word_.first : object_.slot_word_.others;
}
inline size_t EsPropertyTable::Count() const { return object_.shape_ ? object_.shape_->Count() : 0; }
inline size_t EsPropertyTable::Capacity() const {
  return object_.slots_inline_ ? object_.slot_capacity_ : size_t{1} << object_.slot_capacity_;
}
inline void EsPropertyTable::Watch() const { object_.watched_ = true; }
inline bool EsPropertyTable::IsWatched() const { return object_.watched_; }

inline EsSlot EsPropertyTable::Find(const EsAtom* name) const {
  const EsShape* const shape = object_.shape_;
  if (!shape) return {};
  const int32_t position = shape->IndexOf(name);
  return position < 0 ? EsSlot() : EsSlot{&Slots()[position], shape->Entries()[position].attributes};
}

inline void EsPropertyTable::AddAlong(const EsShape& next, EsValue value) const {
  if (object_.watched_) EsCachedRead::ForgetAll();
  const size_t count = Count();
  if (count == Capacity()) Reserve(count + 1);
  Slots()[count] = value;
  object_.shape_ = const_cast<EsShape*>(&next);
}

template <class Visit>
void EsPropertyTable::ForEach(Visit visit) const {
  const EsShape* const shape = object_.shape_;
  if (!shape) return;
  const std::span<const EsShape::Entry> entries = shape->Entries();
  EsValue* const slots = Slots();
  for (size_t position = 0; position < entries.size(); ++position)
    if (entries[position].name) visit(entries[position].name, slots[position], entries[position].attributes);
}

inline void EsPropertyTable::Trace(EsHeap& heap) const {
  // The objects of a page's nodes mostly have no properties of their own.
  if (object_.shape_) TraceProperties(heap);
}

/// A function, or a RegExp, which a call runs as its exec.
inline bool EsIsCallable(EsValue value) {
  const EsClassId class_id = value.IsObject() ? value.AsObject()->ClassId() : EsClassId::Object;
  return class_id == EsClassId::Function || class_id == EsClassId::RegExp;
}

/// An Array: its length follows its elements.
class EsArray final : public EsObject {
 public:
  static bool Describes(const EsObject& object) { return object.ClassId() == EsClassId::Array; }
  explicit EsArray(EsObject* prototype) : EsObject(prototype, EsClassId::Array) {}
  /// With room in its cell for `room` elements, at most kMostElementsInCell.
  EsArray(EsObject* prototype, uint32_t room) : EsObject(prototype, EsClassId::Array) {
    Elements().PlaceInCell(this + 1, room);
  }
  /// With room for `room` elements: in its cell when they are few.
  static EsArray* Create(EsObject* prototype, uint32_t room);

  uint32_t Length() const { return array_length_; }
  void SetLength(uint32_t length);
  /// Throws a RangeError for a value that is no valid length.
  void SetLength(EsValue length);
  void PutElement(uint32_t index, EsValue value) {
    Elements().Put(index, value);
    array_length_ = std::max(array_length_, index + 1);
  }
  void Append(EsValue value) { PutElement(array_length_, value); }

 private:
  static constexpr uint32_t kMostElementsInCell = 16;

  void Refresh(EsAtom* name) override;
};

/// A Boolean, Number, String or Date object.
class EsWrapper final : public EsObject {
 public:
  EsWrapper(EsObject* prototype, EsClassId class_id, EsValue primitive)
      : EsObject(prototype, class_id), value(primitive) {}
  /// Null unless the value is an object of that class.
  static EsWrapper* Cast(EsValue value, EsClassId class_id) {
    return value.IsObject() && value.AsObject()->ClassId() == class_id ? static_cast<EsWrapper*>(value.AsObject())
                                                                       : nullptr;
  }

  EsValue value;

 private:
  void Trace(EsHeap& heap) override;
  void Refresh(EsAtom* name) override;
  EsSlot FindSpecialElement(uint32_t index) override;

  EsValue last_character_;
};

}  // namespace torvi
