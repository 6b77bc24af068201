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
  /// With room in its cell for the values of as many properties as `inline_slots`.
  static EsObject* Create(EsObject* prototype, EsClassId class_id = EsClassId::Object, uint8_t inline_slots = 0) {
    return EsHeap::NewWithTail<EsObject>(inline_slots * sizeof(EsValue), prototype, class_id, inline_slots);
  }
  EsObject(EsObject* prototype, EsClassId class_id)
      : EsCell(EsCellKind::Object), class_id_(class_id), prototype_(prototype) {}
  /// Only for an object of this class, whose cell has room for the slots behind it.
  EsObject(EsObject* prototype, EsClassId class_id, uint8_t inline_slots)
      : EsCell(EsCellKind::Object),
        class_id_(class_id),
        prototype_(prototype),
        properties_(reinterpret_cast<EsValue*>(this + 1), inline_slots) {}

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
    return properties_.Find(name);
  }
  /// Sets an own property, which if it is new gets `attributes`; elements have none. One that is read-only or an
  /// accessor stays as it is.
  void PutProperty(EsKey key, EsValue value, EsPropertyAttributes attributes = {});
  /// Sets an own property and its attributes, whatever it was.
  void DefineProperty(EsAtom* name, EsValue value, EsPropertyAttributes attributes);
  /// False for one that cannot be deleted.
  bool DeleteProperty(EsKey key);
  /// From the object or its prototypes, asking no host and calling no getter; undefined otherwise.
  EsValue GetQuietly(EsKey key);

  EsPropertyTable& Properties() { return properties_; }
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

  bool has_host_ = false;

 private:
  EsObject& FollowHosts();

  EsClassId class_id_;
  EsObject* prototype_;
  EsPropertyTable properties_;
  EsElements elements_;
};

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

  uint32_t Length() const { return length_; }
  void SetLength(uint32_t length);
  /// Throws a RangeError for a value that is no valid length.
  void SetLength(EsValue length);
  void PutElement(uint32_t index, EsValue value) {
    Elements().Put(index, value);
    length_ = std::max(length_, index + 1);
  }
  void Append(EsValue value) { PutElement(length_, value); }

 private:
  void Refresh(EsAtom* name) override;

  uint32_t length_ = 0;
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
