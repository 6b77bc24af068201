#pragma once

#include "script/objects/es_object.h"

namespace torvi {

class EsFunctionCode;
class EsRuntime;
struct EsNative;

/// One entry of a scope chain: an object whose properties are names, or the numbered variables of one call.
class EsScopeLink final : public EsCell {
 public:
  enum class Role : uint8_t { Plain, Variables, Slots };

  static EsScopeLink* Push(EsScopeLink* outer, EsObject& object, Role role = Role::Plain) {
    return EsHeap::New<EsScopeLink>(outer, &object, role, 0);
  }
  static EsScopeLink* PushSlots(EsScopeLink* outer, uint32_t count) {
    return EsHeap::NewWithTail<EsScopeLink>(count * sizeof(EsValue), outer, nullptr, Role::Slots, count);
  }

  EsValue* Slots() { return reinterpret_cast<EsValue*>(this + 1); }

  const Role role;
  const uint32_t slot_count;
  EsScopeLink* const outer;
  EsObject* const object;

 private:
  friend class EsHeap;
  EsScopeLink(EsScopeLink* outer_link, EsObject* scope_object, Role link_role, uint32_t count)
      : EsCell(EsCellKind::ScopeLink), role(link_role), slot_count(count), outer(outer_link), object(scope_object) {
    std::uninitialized_value_construct_n(Slots(), count);
  }
  void Trace(EsHeap& heap) override;
};

/// A function that is not a host's: compiled code, a native body, or a native body that falls back on code.
class EsFunction : public EsObject {
 public:
  static bool Describes(const EsObject& object) { return object.ClassId() == EsClassId::Function && !object.HasHost(); }

  /// As a function expression makes it.
  EsFunction(EsRuntime& home, EsFunctionCode* function_code, EsScopeLink* function_scope);
  EsFunction(EsRuntime& home, const EsNative& body);

  /// Makes it a method of the library: it gets no prototype, and refuses "new".
  void MakeBuiltin(int argument_count);

  bool is_constructor = true;
  uint16_t length;
  EsRuntime& runtime;
  EsFunctionCode* const code = nullptr;
  EsScopeLink* const scope = nullptr;
  const EsNative* native = nullptr;

 protected:
  void Trace(EsHeap& heap) override;
  void Refresh(EsAtom* name) override;

 private:
  bool is_builtin_ = false;
};

/// The arguments of one call. Those that have a parameter are that parameter, until they are deleted.
class EsArguments final : public EsObject {
 public:
  static bool Describes(const EsObject& object) { return object.ClassId() == EsClassId::Arguments; }
  /// Without an activation it is a copy.
  EsArguments(EsFunction& callee, std::vector<EsValue> values, EsScopeLink* activation);

  void Forget(uint32_t index);

 private:
  void Trace(EsHeap& heap) override;
  EsSlot FindSpecialElement(uint32_t index) override;

  EsFunctionCode* code_;
  EsScopeLink* activation_;
  std::vector<EsValue> values_;
};

}  // namespace torvi
