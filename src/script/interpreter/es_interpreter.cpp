#include "script/interpreter/es_interpreter.h"

#include <algorithm>
#include <bit>

#include "script/es_context.h"
#include "script/es_conversions.h"
#include "script/es_engine.h"
#include "script/interpreter/es_fused_runs.h"
#include "script/library/es_native.h"
#include "script/objects/es_hosted_object.h"

namespace torvi {
namespace {

constexpr size_t kFirstStackSize = 160;
constexpr size_t kMaxStackSize = 4 << 20;

// The shortcuts of the main loop. Each gives false, having changed nothing, when the case is not its simple one. They
// take the stack pointer as a value and leave moving it to the main loop, which keeps it in a register of its own.

/// Puts the result in place of the first operand.
template <class Operation>
bool TryArithmetic(EsValue* sp, Operation operation) {
  const EsValue a = sp[-2], b = sp[-1];
  if (a.IsInt32() && b.IsInt32())
    sp[-2] = EsValue::Integer(operation(int64_t{a.AsInt32()}, int64_t{b.AsInt32()}));
  else if (a.IsNumber() && b.IsNumber())
    sp[-2] = EsValue::Number(operation(a.AsNumber(), b.AsNumber()));
  else
    return false;
  return true;
}

/// Two integers first, the operands of most comparisons; two other numbers, or two strings, whose units compare in
/// their order.
template <class Comparison>
bool TryComparison(EsValue* sp, Comparison comparison) {
  const EsValue a = sp[-2], b = sp[-1];
  bool truth;
  if (a.IsInt32() && b.IsInt32()) [[likely]]
    truth = comparison(a.AsInt32(), b.AsInt32());
  else if (a.IsNumber() && b.IsNumber())
    truth = comparison(a.AsNumber(), b.AsNumber());
  else if (a.IsString() && b.IsString())
    truth = comparison(a.AsString()->Text().compare(b.AsString()->Text()), 0);
  else
    return false;
  sp[-2] = EsValue::Boolean(truth);
  return true;
}

inline EsValue BitsValue(int32_t bits) { return EsValue::Int32(bits); }
inline EsValue BitsValue(uint32_t bits) { return EsValue::Integer(bits); }

/// The bitwise operators and the shifts, of two primitives.
template <class Operation>
bool TryBits(EsValue* sp, Operation operation) {
  const EsValue a = sp[-2], b = sp[-1];
  if (a.IsInt32() && b.IsInt32())
    sp[-2] = BitsValue(operation(a.AsInt32(), b.AsInt32()));
  else if (!a.IsObject() && !b.IsObject())
    sp[-2] = BitsValue(operation(EsToInt32(a), EsToInt32(b)));
  else
    return false;
  return true;
}

bool TryMultiply(EsValue* sp) {
  const EsValue a = sp[-2], b = sp[-1];
  if (a.IsInt32() && b.IsInt32()) {
    const int64_t product = int64_t{a.AsInt32()} * b.AsInt32();
    // A zero with a negative operand is -0, which only a double holds.
    if (product != 0 || (a.AsInt32() | b.AsInt32()) >= 0) {
      sp[-2] = EsValue::Integer(product);
      return true;
    }
  }
  if (!a.IsNumber() || !b.IsNumber()) return false;
  sp[-2] = EsValue::Number(a.AsNumber() * b.AsNumber());
  return true;
}

bool TryDivide(EsValue* sp) {
  const EsValue a = sp[-2], b = sp[-1];
  if (!a.IsNumber() || !b.IsNumber()) return false;
  sp[-2] = EsValue::Number(a.AsNumber() / b.AsNumber());
  return true;
}

EsSlot FindPlainProperty(EsObject& object, const EsAtom* name) {
  const EsSlot slot = object.HasHost() || name->names_lazy ? EsSlot() : object.Properties().Find(name);
  return slot && !slot.value->IsInternal() ? slot : EsSlot();
}

/// Reads or writes an own property of a plain object where the last object read or written here of the same shape
/// had it.
[[gnu::always_inline]] inline EsValue* FindCachedSlot(EsValue base, const EsAtom* name, const EsCachedSlot& cached) {
  if (!base.IsObject()) return nullptr;
  EsObject& object = *base.AsObject();
  const EsPropertyTable properties = object.Properties();
  if (properties.Shape() != cached.shape || cached.name != name || cached.added || object.HasHost() || name->names_lazy)
    return nullptr;
  EsValue& value = properties.SlotAt(cached.position);
  return value.IsInternal() ? nullptr : &value;
}

/// Keeps where the property was found, for the next object of the same shape: only a plain value of a plain object's
/// own, in a shape that never changes, and for a write one that is not read-only.
[[gnu::noinline]] void KeepSlot(EsObject& object, const EsAtom* name, EsSlot slot, EsCachedSlot& cached, bool write) {
  const EsShape* shape = object.Properties().Shape();
  if (!slot || !shape || !shape->IsShared() || object.HasHost() || name->names_lazy || slot.value->IsInternal() ||
      (write && slot.attributes.Has(EsPropertyAttribute::ReadOnly)))
    return;
  cached = {shape, name, static_cast<uint32_t>(slot.value - &object.Properties().SlotAt(0)), nullptr,
            slot.attributes.Has(EsPropertyAttribute::ReadOnly)};
}

/// Keeps where a read found a name that the first object it asked lacked, on a prototype or on none, or that the
/// prototype of a primitive held itself, for the next first object of the same shape and prototype; every prototype
/// on the way is watched.
[[gnu::noinline]] void KeepInherited(EsObject& first, EsObject* holder, EsSlot slot, const EsAtom* name,
                                     EsCachedInherited& kept) {
  if (slot && slot.value->IsInternal()) return;
  for (EsObject* each = first.Prototype(); each; each = each->Prototype()) {
    each->Properties().Watch();
    if (each == holder) break;
  }
  const EsShape* const shape = first.Properties().Shape();
  kept = {EsCachedRead::Generation(), shape, shape ? shape->Version() : 0,
          first.Prototype(),          name,  holder == &first ? nullptr : holder};
  kept.absent = !holder;
  if (holder) kept.position = static_cast<uint32_t>(slot.value - &holder->Properties().SlotAt(0));
}

/// What the code kept for a read of the name from the first object, while it holds.
[[gnu::always_inline]] inline bool FindInherited(const EsCachedInherited& kept, EsObject& first, const EsAtom* name,
                                                 EsValue& base) {
  const EsShape* const shape = first.Properties().Shape();
  if (kept.generation != EsCachedRead::Generation() || kept.name != name || kept.shape != shape ||
      kept.prototype != first.Prototype() || first.HasHost() || (shape && shape->Version() != kept.version))
    return false;
  if (kept.absent) {
    base = {};
    return true;
  }
  const EsValue value = (kept.holder ? *kept.holder : first).Properties().SlotAt(kept.position);
  if (value.IsInternal()) return false;
  base = value;
  return true;
}

/// A read of a property of a primitive's prototype or of an object's own or its prototypes', past what the code kept:
/// an object whose own properties were `looked_at` lacks the name. Out of line, so that the main loop's own reads keep
/// their registers. What an object holds itself takes one look again, and is kept only where its shape is shared.
template <bool looked_at>
[[gnu::noinline]] bool TryGetFromPrototypes(EsValue& base, const EsAtom* name, const EsRuntime& runtime,
                                            EsFunctionCode& code, uint32_t cache_index) {
  // Beside a string's length and characters, a primitive's properties are those of its prototype.
  EsObject* first = base.IsObject()    ? base.AsObject()
                    : base.IsString()  ? runtime.GetPrototype(EsStandardClass::String)
                    : base.IsNumber()  ? runtime.GetPrototype(EsStandardClass::Number)
                    : base.IsBoolean() ? runtime.GetPrototype(EsStandardClass::Boolean)
                                       : nullptr;
  if (!first || first->HasHost()) return false;
  // The caller has looked at what was kept for objects and strings.
  const EsCachedInherited* const kept = code.CachedInheritedAt(cache_index);
  if (kept && !base.IsObject() && !base.IsString() && FindInherited(*kept, *first, name, base)) return true;
  for (EsObject* holder = looked_at ? first->Prototype() : first; holder; holder = holder->Prototype()) {
    if (holder->HasHost()) return false;
    if (const EsSlot slot = holder->Properties().Find(name)) {
      if (holder == first && base.IsObject())
        KeepSlot(*holder, name, slot, code.CachedSlotAt(cache_index), false);
      else
        KeepInherited(*first, holder, slot, name, code.KeptInheritedAt(cache_index));
      return !slot.value->IsInternal() && (base = *slot.value, true);
    }
  }
  KeepInherited(*first, nullptr, {}, name, code.KeptInheritedAt(cache_index));
  base = {};
  return true;
}

/// With `look_in_line`, what an object holds itself is looked for here, as reads by many names of one object mostly
/// find; the main loop leaves it to the read out of line, which keeps the registers of its other steps.
/// Of the names that objects make only when asked, a function's prototype stays an ordinary property once made, as
/// every built-in constructor's is from the start: a read of one that is there takes it at once.
[[gnu::noinline]] bool TryGetMadePrototype(EsValue& base, const EsAtom* name) {
  if (name != EsPredefined().prototype || !base.IsObject() || base.AsObject()->HasHost()) return false;
  const EsSlot slot = base.AsObject()->Properties().Find(name);
  if (!slot || slot.value->IsInternal()) return false;
  base = *slot.value;
  return true;
}

template <bool look_in_line>
[[gnu::always_inline]] inline bool TryGetProperty(EsValue& base, const EsAtom* name, const EsRuntime& runtime,
                                                  EsFunctionCode& code, uint32_t cache_index) {
  // A name that some objects make only when asked, an array's length above all, is never kept in the cache.
  if (name->names_lazy) {
    if (name != EsPredefined().length) return TryGetMadePrototype(base, name);
    if (const EsArray* array = EsObject::Cast<EsArray>(base)) {
      base = EsValue::Integer(array->Length());
      return true;
    }
    // The length of a String object is that of its text for good, as of the text itself.
    const EsWrapper* const wrapper = EsWrapper::Cast(base, EsClassId::String);
    const EsValue text = wrapper ? wrapper->value : base;
    if (!text.IsString()) return false;
    base = EsValue::Integer(text.AsString()->Length());
    return true;
  }
  if (const EsValue* value = FindCachedSlot(base, name, code.KeptSlotAt(cache_index))) {
    base = *value;
    return true;
  }
  if (const EsCachedInherited* const kept = code.CachedInheritedAt(cache_index)) {
    EsObject* const first = base.IsObject()   ? base.AsObject()
                            : base.IsString() ? runtime.GetPrototype(EsStandardClass::String)
                                              : nullptr;
    if (first && FindInherited(*kept, *first, name, base)) return true;
  }
  if (look_in_line && base.IsObject() && !base.AsObject()->HasHost()) {
    if (const EsSlot slot = base.AsObject()->Properties().Find(name)) {
      // An object filled as a dictionary has a shape of its own, which is never kept.
      if (base.AsObject()->Properties().Shape()->IsShared())
        KeepSlot(*base.AsObject(), name, slot, code.CachedSlotAt(cache_index), false);
      return !slot.value->IsInternal() && (base = *slot.value, true);
    }
    return TryGetFromPrototypes<true>(base, name, runtime, code, cache_index);
  }
  return TryGetFromPrototypes<false>(base, name, runtime, code, cache_index);
}

/// The write that adds a property to an object of the shape that the code's last write of the name added it to, as
/// the objects that one constructor or literal makes get theirs: along the shape that write led to.
/// Each shortcut below that may write below the top of the stack takes the stack pointer as a value and leaves moving
/// it to its caller, so that the pointer stays in its register even where one is not inlined.
[[gnu::always_inline]] inline bool TryAddAlong(EsValue* sp, const EsAtom* name, const EsCachedSlot& cached) {
  const EsValue base = sp[-2];
  if (!cached.added || !base.IsObject()) return false;
  EsObject& object = *base.AsObject();
  const EsPropertyTable properties = object.Properties();
  if (properties.Shape() != cached.shape || cached.name != name || object.HasHost() || name->names_lazy ||
      name->names_accessor || name->names_read_only)
    return false;
  properties.AddAlong(*cached.added, sp[-1]);
  return true;
}

/// Takes two values off the stack when it gives true.
bool TryPutProperty(EsValue* sp, EsAtom* name, EsCachedSlot& cached) {
  const EsValue base = sp[-2], value = sp[-1];
  if (name->names_accessor) return false;
  if (EsValue* slot = FindCachedSlot(base, name, cached); slot && !cached.read_only) {
    *slot = value;
    return true;
  }
  if (!base.IsObject() || base.AsObject()->HasHost() || name->names_lazy) return false;
  const EsPropertyTable properties = base.AsObject()->Properties();
  const EsShape* const shape = properties.Shape();
  // Whether a prototype refuses the name is for the general course to find.
  if (name->names_read_only && !properties.Find(name)) return false;
  if (cached.added && shape == cached.shape && cached.name == name) {
    properties.AddAlong(*cached.added, value);
    return true;
  }
  if (const EsSlot slot = properties.Find(name); !slot) {
    properties.Add(name, value, {});
    // Objects made alike get their properties in the same order, through the same shapes.
    if ((!shape || shape->IsShared()) && properties.Shape()->IsShared())
      cached = {shape, name, static_cast<uint32_t>(properties.Count() - 1), properties.Shape()};
  } else if (!slot.attributes.Has(EsPropertyAttribute::ReadOnly)) {
    *slot.value = value;
    KeepSlot(*base.AsObject(), name, slot, cached, true);
  }
  return true;
}

[[gnu::always_inline]] inline EsValue* FindPlainElement(EsValue base, EsValue index) {
  if (!base.IsObject() || !index.IsInt32() || !base.AsObject()->HasPlainElements()) return nullptr;
  EsValue* const element = base.AsObject()->Elements().Dense().At(static_cast<uint32_t>(index.AsInt32()));
  return element && !element->IsInternal() ? element : nullptr;
}

/// Objects that a literal makes get room in their cells for this many properties at most.
constexpr uint32_t kMaxLiteralSlots = 8;

/// A new object or array for the literal whose instruction ends at `position`, with room for as much as the last one
/// that the literal made had when this one is asked for.
EsObject* NewLiteral(const EsRuntime& runtime, EsFunctionCode& code, uint32_t position, EsOpcode opcode) {
  const bool array = opcode == EsOpcode::NewArrayLiteral;
  return EsMakeAtSite(code, position, array, [&](uint32_t room) -> EsObject* {
    if (array) return runtime.NewArray(room);
    return EsObject::Create(runtime.GetPrototype(EsStandardClass::Object), EsClassId::Object,
                            static_cast<uint8_t>(std::min(room, kMaxLiteralSlots)));
  });
}

/// A declaration of a variable in an object of them of the shape that the last one declared here had: that one lacked
/// the name, as this one does since a shared shape never changes, so the name is added along the shape it led to.
/// False, with nothing changed, in every other case, which DeclareVariable takes.
bool TryDeclareAlong(EsFunctionCode& code, const EsScopeLink* link, EsInstruction instruction) {
  const uint32_t index = instruction.Index();
  if (!code.cached_declarations || index >= code.constants.size()) return false;
  while (link->role != EsScopeLink::Role::Variables && link->outer) link = link->outer;
  EsObject& variables = *link->object;
  const EsPropertyTable properties = variables.Properties();
  if (variables.HasHost() || properties.IsWatched()) return false;
  const EsCachedSlot& kept = code.CachedDeclarationAt(index);
  if (!kept.added || kept.shape != properties.Shape() || kept.name != code.constants[index] ||
      kept.position != instruction.Count())
    return false;
  properties.AddAlong(*kept.added, {});
  return true;
}

/// The code's entry for a name that a key spells is found by the atom itself, so that one place reading many names
/// keeps each of them.
uint32_t CacheIndexOf(const EsAtom* atom) { return static_cast<uint32_t>(std::bit_cast<uintptr_t>(atom) >> 4); }

/// Whether an object that has no host holds a property of a name, as "in" asks of it, when that can be told without
/// the general course: a name that is an atom, not an index, found among the object's own properties. The code's
/// entry for the atom, which a read of an element by the same name keeps, tells it at once for an object of the shape
/// the entry has.
bool HasOwnPlainName(EsValue object, EsValue key, EsFunctionCode& code) {
  if (!object.IsObject() || !key.IsString() || key.AsString()->Kind() != EsCellKind::Atom) return false;
  const auto* const name = static_cast<const EsAtom*>(key.AsString());
  if (name->array_index != EsAtom::kNotAnIndex) return false;
  if (FindCachedSlot(object, name, code.KeptSlotAt(CacheIndexOf(name)))) return true;
  return static_cast<bool>(FindPlainProperty(*object.AsObject(), name));
}

/// Whether an object or one of its prototypes holds a property of a name, as "in" asks, when no host lies on the way
/// and the name is an atom, not an index, that no object makes only when asked; nothing when the general course must
/// tell. A for-in loop asks it of every name it visits, those that a prototype lists among them.
[[gnu::noinline]] std::optional<bool> HasPlainNameOnChain(EsValue object, EsValue key) {
  if (!object.IsObject() || !key.IsString() || key.AsString()->Kind() != EsCellKind::Atom) return std::nullopt;
  const auto* const name = static_cast<const EsAtom*>(key.AsString());
  if (name->array_index != EsAtom::kNotAnIndex || name->names_lazy) return std::nullopt;
  for (EsObject* holder = object.AsObject(); holder; holder = holder->Prototype()) {
    if (holder->HasHost()) return std::nullopt;
    if (holder->Properties().Find(name)) return true;
  }
  return false;
}

/// Whether a for-in loop's object still has the name that its list holds next, when that can be told without the
/// general course: a name that an own property or a prototype's holds, or an index of an element of the object's own.
/// False where the general course must tell, as for a name gone since the listing.
[[gnu::always_inline]] inline bool HasForInName(EsValue object, EsValue name, EsFunctionCode& code) {
  if (name.IsInt32()) return FindPlainElement(object, name) != nullptr;
  if (HasOwnPlainName(object, name, code)) return true;
  const std::optional<bool> inherited = HasPlainNameOnChain(object, name);
  return inherited && *inherited;
}

/// A variable or a global: not one that only a "with" object or a prototype has. A global of a host's global object
/// counts when the caller may use that object and it holds the name itself, as the host is then not asked. When it
/// holds nothing of the name and no link before it has a host, `host_global` is set to its link: only the host may
/// answer the name then. A global object of the caller's own runtime, or one without a host, reached past no other
/// scope object is put in `keep`, with the slot if there is one.
EsSlot FindPlainVariable(EsScopeLink* link, EsAtom* name, const EsPropertyAccess& access,
                         EsScopeLink** host_global = nullptr, EsCachedName* keep = nullptr) {
  EsScopeLink* const start = link;
  bool passed_host = false;
  // Whether the objects passed so far can be told again by their shapes.
  bool passed_alike = true;
  uint8_t passed_count = 0;
  const EsShape* passed[EsCachedName::kMaxPassed];
  const auto keep_passed = [&] {
    keep->passed_count = passed_count;
    std::copy_n(passed, passed_count, keep->passed);
    // Marked so that it matches no scope at once: a lookup that passes objects is checked by their shapes.
    if (passed_count) keep->scope = reinterpret_cast<EsScopeLink*>(reinterpret_cast<uintptr_t>(start) | 1);
  };
  for (; link; link = link->outer) {
    if (!link->object) continue;
    if (link->role == EsScopeLink::Role::Plain && link->outer) return {};
    if (!link->outer && link->object->HasHost()) {
      EsObject& global = link->object->ResolveHost();
      if (access.IsSuspendedOn(global) || !access.MayUse(global)) return {};
      const uint64_t generation = EsCachedRead::Generation();
      const EsSlot slot = global.FindOwn(name);
      if (!slot && host_global && !passed_host) *host_global = link;
      if (slot && slot.value->IsInternal()) return {};
      if (keep && passed_alike && !name->names_lazy && access.Caller() && global.HasHost() &&
          static_cast<EsHostedObject&>(global).Host()->GetRuntime() == access.Caller()) {
        *keep = {generation, start, link, &global, access.Caller()};
        keep->value = slot.value;
        keep->read_only = slot && slot.attributes.Has(EsPropertyAttribute::ReadOnly);
        keep_passed();
      }
      return slot;
    }
    if (const EsSlot slot = FindPlainProperty(*link->object, name)) {
      // Of a global object without a host, the slot holds while its table has the same properties: a watched table
      // moves the generation whenever it changes.
      if (keep && passed_alike && !link->outer && link->object->Properties().IsWatched()) {
        *keep = {EsCachedRead::Generation(), start, link, link->object, access.Caller()};
        keep->value = slot.value;
        keep->plain = true;
        keep->read_only = slot.attributes.Has(EsPropertyAttribute::ReadOnly);
        keep->plain_writable = !keep->read_only;
        keep_passed();
      }
      return slot;
    }
    if (link->object->Prototype() || name->names_lazy || name->names_accessor) return {};
    passed_host = passed_host || link->object->HasHost();
    const EsShape* const shape = link->object->Properties().Shape();
    passed_alike = passed_alike && link->role == EsScopeLink::Role::Variables && !link->object->HasHost() && shape &&
                   shape->IsShared() && passed_count < EsCachedName::kMaxPassed;
    if (passed_alike) passed[passed_count++] = shape;
  }
  return {};
}

/// Whether the entry kept for the name at `index`, in this generation, holds for a lookup from `scope`: it passes
/// objects of variables of the shapes that the kept one passed, before the same
/// global: a shared shape never changes, so they lack the name as those did.
inline bool PassesAlike(const EsCachedName& kept, uint32_t index, const EsScopeLink* scope) {
  if (kept.name_index != index || kept.generation != EsCachedRead::Generation()) return false;
  uint8_t passed = 0;
  for (const EsScopeLink* link = scope; link; link = link->outer) {
    if (!link->object) continue;
    if (!link->outer) return link == kept.global && passed == kept.passed_count;
    if (passed == kept.passed_count || link->role != EsScopeLink::Role::Variables ||
        link->object->Properties().Shape() != kept.passed[passed] || link->object->Prototype() ||
        link->object->HasHost())
      return false;
    ++passed;
  }
  return false;
}

/// The entry that this place of the code kept for a global, when the lookup starts where it did and nothing that could
/// change its answer has happened since: the first test of every read and write of a global, in few steps. A plain
/// entry then holds as it is: its slot holds no accessor, as one put in a slot moves the generation.
[[gnu::always_inline]] inline const EsCachedName* KeptGlobalAtScope(const EsFunctionCode& code, uint32_t index,
                                                                    const EsScopeLink* scope) {
  const EsCachedName& kept = code.KeptNames()[index & code.CacheMask()];
  if (kept.scope != scope || kept.name_index != index || kept.generation != EsCachedRead::Generation()) return nullptr;
  return &kept;
}

/// Whether an entry that the lookup has matched still stands: the global object still forwards to the one that was
/// asked. A write takes only a slot.
[[gnu::always_inline]] inline const EsCachedName* KeptGlobalHolds(const EsCachedName& kept,
                                                                  const EsPropertyAccess& access, bool write) {
  // A host given to a global object moves the generation, so one that had none still has none and forwards nowhere.
  if (kept.plain) return !kept.value->IsInternal() ? &kept : nullptr;
  if (kept.caller != access.Caller() || (write && !kept.value)) return nullptr;
  EsObject* const object = kept.object;
  EsObject* const global = kept.global->object;
  if (!object->HasHost()) {
    // Without a host, the global object forwards nowhere, and no read of a host waits on it.
    if (global != object) return nullptr;
  } else {
    // A hosted object that forwarded nowhere does so for good. Forwarding may find another window, or make one and so
    // move the generation.
    if (global != object && (&global->ResolveHost() != object || kept.generation != EsCachedRead::Generation()))
      return nullptr;
    if (access.IsSuspendedOn(*object)) return nullptr;
  }
  if (kept.value && kept.value->IsInternal()) return nullptr;
  return &kept;
}

/// The global that this place of the code kept, while it still stands: the lookup starts where it did, or passes
/// objects of variables alike, and the entry holds.
/// Global names are read and written more than anything else but locals, so this is kept in line.
[[gnu::always_inline]] inline const EsCachedName* KeptGlobal(const EsFunctionCode& code, uint32_t index,
                                                             const EsScopeLink* scope, const EsPropertyAccess& access,
                                                             bool write) {
  if (const EsCachedName* const kept = KeptGlobalAtScope(code, index, scope))
    return KeptGlobalHolds(*kept, access, write);
  if (!code.HasCachedNames()) return nullptr;
  const EsCachedName& kept = code.CachedNameAt(index);
  if (!kept.passed_count || !PassesAlike(kept, index, scope)) return nullptr;
  return KeptGlobalHolds(kept, access, write);
}

void KeepGlobal(EsFunctionCode& code, uint32_t index, const EsCachedName& found) {
  if (!found.value && !found.found) return;
  if (!code.HasCachedNames()) code.MakeCachedNames();
  EsCachedName& kept = code.CachedNameAt(index);
  kept = found;
  kept.name_index = index;
}

/// A global that only the host of the global object holds, when the host can give it at once.
EsObject* GetGlobalAtOnce(EsObject& global, EsAtom* name, const EsPropertyAccess& access, bool& keep) {
  EsHostRuntime* const caller = access.Caller();
  if (!caller || !global.HasHost()) return nullptr;
  return static_cast<EsHostedObject&>(global).Host()->GetGlobalAtOnce(*name, *caller, keep);
}

/// The object of the first link of a scope that has one, when it holds a function's variables: a function that calls
/// eval, and each function inside it, find their variables there by name.
EsObject* VariablesObject(EsScopeLink* scope) {
  while (scope && !scope->object) scope = scope->outer;
  return scope && scope->outer && scope->role == EsScopeLink::Role::Variables ? scope->object : nullptr;
}

/// The variable of a function that calls eval where the code's last read or write of the name found it, when the
/// first object of the scope is again one of a function's variables, of the shape that one had: the calls of one
/// function make theirs alike, and the loops of a call read the same ones over and over. A "with" or catch object
/// in front is no such object, and a name that eval declares gives the object another shape.
/// Kept in line: such functions read little else but these.
[[gnu::always_inline]] inline EsValue* KeptVariable(const EsFunctionCode& code, uint32_t index, EsScopeLink* scope,
                                                    bool write) {
  if (index >= code.cached_variable_count) return nullptr;
  const EsCachedVariable& kept = code.cached_variables[index];
  while (scope && !scope->object) scope = scope->outer;
  if (!kept.shape || !scope || scope->role != EsScopeLink::Role::Variables || !scope->outer) return nullptr;
  EsObject& variables = *scope->object;
  const EsPropertyTable properties = variables.Properties();
  if (properties.Shape() != kept.shape || variables.HasHost() || (write && kept.read_only)) return nullptr;
  EsValue& value = properties.SlotAt(kept.position);
  return value.IsInternal() ? nullptr : &value;
}

/// Keeps where a lookup found a variable of the first object of the scope, when that holds a function's variables,
/// in a shape that never changes.
[[gnu::noinline]] void KeepVariable(EsFunctionCode& code, uint32_t index, EsScopeLink* scope, const EsAtom* name,
                                    EsSlot variable) {
  EsObject* const variables = VariablesObject(scope);
  if (!variables || !variables->Properties().Count() || variables->HasHost() || name->names_lazy ||
      variable.value->IsInternal())
    return;
  // Only a variable of that object: a global found past it is not kept there.
  const EsPropertyTable properties = variables->Properties();
  const EsValue* const first = &properties.SlotAt(0);
  const std::less<const EsValue*> before;
  if (before(variable.value, first) || !before(variable.value, first + properties.Count())) return;
  const EsShape* const shape = properties.Shape();
  if (!shape || !shape->IsShared()) return;
  if (EsCachedVariable* const kept = code.CachedVariableAt(index))
    *kept = {shape, static_cast<uint32_t>(variable.value - first),
             variable.attributes.Has(EsPropertyAttribute::ReadOnly)};
}

/// A read of a variable or a global without the general course: the stack pointer past the value pushed, or null when
/// there is none; `host_global` is then set when only the host of the global object may answer.
EsValue* TryGetName(EsValue* sp, EsFunctionCode& code, uint32_t index, EsScopeLink* scope, bool with_base,
                    const EsPropertyAccess& access, EsScopeLink*& host_global) {
  EsValue value;
  if (const EsCachedName* kept = KeptGlobal(code, index, scope, access, false)) {
    value = kept->value ? *kept->value : EsValue(kept->found);
  } else {
    EsAtom* const name = code.Constant<EsAtom>(index);
    EsCachedName found;
    if (const EsSlot variable = FindPlainVariable(scope, name, access, &host_global, &found)) {
      value = *variable.value;
      if (!found.global) KeepVariable(code, index, scope, name, variable);
    } else {
      if (!host_global) return nullptr;
      EsObject& global = host_global->object->ResolveHost();
      bool keep = false;
      if (!(found.found = GetGlobalAtOnce(global, name, access, keep))) return nullptr;
      value = EsValue(found.found);
      if (!keep || found.global != host_global || found.object != &global ||
          found.generation != EsCachedRead::Generation())
        found = {};
    }
    KeepGlobal(code, index, found);
  }
  *sp++ = value;
  if (with_base) *sp++ = EsValue::Null();
  return sp;
}

/// Takes the value off the stack when it gives true.
bool TryPutName(EsValue* sp, EsFunctionCode& code, uint32_t index, EsScopeLink* scope, const EsPropertyAccess& access) {
  if (const EsCachedName* kept = KeptGlobal(code, index, scope, access, true)) {
    if (!kept->read_only) *kept->value = sp[-1];
    return true;
  }
  EsAtom* const name = code.Constant<EsAtom>(index);
  EsCachedName found;
  const EsSlot variable = FindPlainVariable(scope, name, access, nullptr, &found);
  if (!variable) return false;
  KeepGlobal(code, index, found);
  if (!found.global) KeepVariable(code, index, scope, name, variable);
  if (!variable.attributes.Has(EsPropertyAttribute::ReadOnly)) *variable.value = sp[-1];
  return true;
}

/// Whether two values that are not both numbers are equal, or strictly equal, when neither is an object that has to be
/// converted or asked: two strings by their texts, and the values that are equal only to themselves or to their like.
/// Nothing in every other case.
std::optional<bool> TryEqual(EsValue a, EsValue b, bool strict) {
  if (a.IsString() && b.IsString()) return a.AsString()->Equals(*b.AsString());
  if (a.IsObject() && b.IsObject()) return std::nullopt;
  if (strict) return EsStrictEqual(a, b);
  if (a.IsNullOrUndefined() || b.IsNullOrUndefined()) return a.IsNullOrUndefined() && b.IsNullOrUndefined();
  if (a.IsBoolean() && b.IsBoolean()) return a.IsSame(b);
  return std::nullopt;
}

/// A string joined with a string or an integer behind it; null in every other case.
EsString* TryJoin(EsValue a, EsValue b) {
  if (!a.IsString()) return nullptr;
  if (b.IsString()) return EsString::Concat(*a.AsString(), *b.AsString());
  return b.IsInt32() ? EsString::Concat(*a.AsString(), EsIntegerText(b.AsInt32()).View()) : nullptr;
}

/// A character of a string, or of a String object, whose characters no property of its own hides, as a string of its
/// own when the engine keeps one for it.
EsString* KeptCharacterAt(EsValue base, EsValue index) {
  const EsWrapper* const wrapper = EsWrapper::Cast(base, EsClassId::String);
  const EsValue text = wrapper ? wrapper->value : base;
  if (!text.IsString() || !index.IsInt32()) return nullptr;
  const WideView units = text.AsString()->Text();
  const auto position = static_cast<uint32_t>(index.AsInt32());
  if (position >= units.size()) return nullptr;
  const auto& kept = EsEngine::Get().single_units;
  return units[position] < kept.size() ? kept[units[position]] : nullptr;
}

/// Of the two entries of the code that a read by a key that the atom spells may keep its find in, the one that holds
/// the name, or else the second when only the first holds another's: one place that reads two names in turn, as a
/// table is read by the keys it was filled with, keeps each of them though they share their first entry. Where both
/// hold other names, the second still serves when it keeps no own property: a find on a prototype, as of a method
/// the same code calls, does not stand in the way of one of an object's own.
uint32_t KeptIndexOf(const EsFunctionCode& code, const EsAtom* atom) {
  const auto holds = [&code](uint32_t index, const EsAtom* name) {
    const EsCachedInherited* const inherited = code.CachedInheritedAt(index);
    return code.KeptSlotAt(index).name == name || (inherited && inherited->name == name);
  };
  const uint32_t first = CacheIndexOf(atom);
  const uint32_t second = first ^ 1;
  if (holds(first, atom)) return first;
  if (holds(second, atom)) return second;
  const auto taken = [&code](uint32_t index) {
    const EsCachedInherited* const inherited = code.CachedInheritedAt(index);
    return code.KeptSlotAt(index).name || (inherited && inherited->name);
  };
  if (!taken(first)) return first;
  if (!taken(second)) return second;
  return code.KeptSlotAt(first).name && !code.KeptSlotAt(second).name ? second : first;
}

/// The read of an element by a string key that an atom spells: a name as for a read of a named property, kept in the
/// code's entries by the atom itself so that one place reading many names of one object keeps each of them, or an
/// index as for a number. The value takes the object's place, below the key.
bool TryGetByName(EsValue* sp, EsFunctionCode& code, const EsRuntime& runtime) {
  // A key made by the script, a piece of a text say, names a property only when an atom of its text is there.
  const EsAtom* const atom = sp[-1].AsString()->FindAtom();
  if (!atom) return false;
  if (atom->array_index != EsAtom::kNotAnIndex) {
    if (atom->array_index > static_cast<uint32_t>(INT32_MAX)) return false;
    const EsValue* element = FindPlainElement(sp[-2], EsValue::Int32(static_cast<int32_t>(atom->array_index)));
    if (!element) return false;
    sp[-2] = *element;
    return true;
  }
  // An object filled as a dictionary has a shape of its own, for which nothing is kept: what it holds itself is
  // looked up at once, as a table of words read by the words of a text mostly finds.
  if (sp[-2].IsObject() && !atom->names_lazy) {
    EsObject& object = *sp[-2].AsObject();
    const EsShape* const shape = object.Properties().Shape();
    if (shape && !shape->IsShared() && !object.HasHost()) {
      if (const EsSlot slot = object.Properties().Find(atom); slot && !slot.value->IsInternal()) {
        sp[-2] = *slot.value;
        return true;
      }
    }
  }
  EsValue base = sp[-2];
  if (!TryGetProperty<true>(base, atom, runtime, code, KeptIndexOf(code, atom))) return false;
  sp[-2] = base;
  return true;
}

/// The value of a plain object's own property that an element read by a name finds where the code's entry for the
/// name, which each read of it by that name keeps, says it is: a loop that reads the properties of an object by the
/// names it goes through, say. Null where the entry tells nothing.
[[gnu::always_inline]] inline const EsValue* FindKeptNamedElement(EsValue base, EsValue key, EsFunctionCode& code) {
  if (!key.IsString() || key.AsString()->Kind() != EsCellKind::Atom) return nullptr;
  const auto* const name = static_cast<const EsAtom*>(key.AsString());
  if (name->array_index != EsAtom::kNotAnIndex) return nullptr;
  return FindCachedSlot(base, name, code.KeptSlotAt(CacheIndexOf(name)));
}

/// Puts the element in place of the object, with the key still above it, when it gives true.
/// The read of an element that an object of plain elements lacks, as a hole or past its end, when no prototype has
/// an element either: undefined. Arrays are often read past what they hold, as when a loop reads one more than it
/// wrote or an array is filled by reading what each element held before.
[[gnu::noinline]] bool TryGetAbsentElement(EsValue* sp) {
  if (!sp[-2].IsObject() || !sp[-1].IsInt32() || sp[-1].AsInt32() < 0) return false;
  const auto index = static_cast<uint32_t>(sp[-1].AsInt32());
  EsObject* object = sp[-2].AsObject();
  if (!object->HasPlainElements() || object->Elements().Find(index)) return false;
  for (object = object->Prototype(); object; object = object->Prototype())
    if (!object->HasPlainElements() || !object->Elements().IsEmpty()) return false;
  sp[-2] = {};
  return true;
}

[[gnu::always_inline]] inline bool TryGetElement(EsValue* sp) {
  if (const EsValue* element = FindPlainElement(sp[-2], sp[-1])) {
    sp[-2] = *element;
    return true;
  }
  EsString* const character = KeptCharacterAt(sp[-2], sp[-1]);
  // Most reads by a key that is no number are of a named property, and pass on at once.
  if (!character) return sp[-1].IsInt32() && TryGetAbsentElement(sp);
  sp[-2] = EsValue(character);
  return true;
}

/// A write just past the last element of an array that has none beyond, which only adds one place to its elements:
/// most arrays are built so, from the start or from the end of the holes that they were made with.
[[gnu::always_inline]] inline bool AppendElement(EsValue base, EsValue index, EsValue value) {
  EsArray* const array = EsObject::Cast<EsArray>(base);
  if (!array || !index.IsInt32() || !array->HasPlainElements() || EsEngine::Get().has_index_accessors) return false;
  const auto position = static_cast<uint32_t>(index.AsInt32());
  EsElements& elements = array->Elements();
  if (!elements.IsDense() || position != elements.Dense().size()) return false;
  array->PutElement(position, value);
  return true;
}

[[gnu::always_inline]] inline bool PutPlainElement(EsValue base, EsValue index, EsValue value) {
  EsValue* const element = FindPlainElement(base, index);
  if (!element) return AppendElement(base, index, value);
  *element = value;
  return true;
}

bool TryPutElement(const EsValue* sp) { return PutPlainElement(sp[-3], sp[-2], sp[-1]); }

/// The write of an element by a string key that is no index: the write of the named property that the key spells, as
/// a dictionary kept in an object is filled. The key's atom is the one the general course would make, and the code's
/// entry for it is found by the atom, as reads by such keys find theirs: the second of the two where a read keeps the
/// name there, so that a loop that reads each property of an object by name and writes it back does not write one
/// name over the entry that the read of another keeps.
bool TryPutByName(const EsValue* sp, EsFunctionCode& code) {
  EsAtom* const atom = sp[-2].AsString()->Intern();
  if (atom->array_index != EsAtom::kNotAnIndex) return false;
  EsValue operands[] = {sp[-3], sp[-1]};
  const uint32_t first = CacheIndexOf(atom);
  const uint32_t index = code.KeptSlotAt(first ^ 1).name == atom ? first ^ 1 : first;
  return TryPutProperty(std::end(operands), atom, code.CachedSlotAt(index));
}

/// The write of an element whose index is in the code.
bool TryPutIndex(const EsValue* sp, uint32_t index) {
  return PutPlainElement(sp[-2], EsValue::Int32(static_cast<int32_t>(index)), sp[-1]);
}

/// What an operation that a fused instruction does with an immediate operand gives for two integers.
template <EsOpcode operation>
[[gnu::always_inline]] inline EsValue OfIntegers(int32_t a, int32_t b) {
  using enum EsOpcode;
  if constexpr (operation == Add) return EsValue::Integer(int64_t{a} + b);
  if constexpr (operation == Subtract) return EsValue::Integer(int64_t{a} - b);
  if constexpr (operation == BitAnd) return EsValue::Int32(a & b);
  if constexpr (operation == BitOr) return EsValue::Int32(a | b);
  if constexpr (operation == BitXor) return EsValue::Int32(a ^ b);
  if constexpr (operation == ShiftLeft)
    return EsValue::Int32(static_cast<int32_t>(static_cast<uint32_t>(a) << (b & 31)));
  if constexpr (operation == ShiftRight) return EsValue::Int32(a >> (b & 31));
  if constexpr (operation == ShiftRightUnsigned) return EsValue::Integer(static_cast<uint32_t>(a) >> (b & 31));
}

/// What a comparison that a fused instruction does gives for two numbers, which compare alike whether equality is
/// strict or not.
template <EsOpcode comparison, class Number>
[[gnu::always_inline]] inline bool Compares(Number a, Number b) {
  using enum EsOpcode;
  if constexpr (comparison == Less) return a < b;
  if constexpr (comparison == LessOrEqual) return a <= b;
  if constexpr (comparison == Greater) return a > b;
  if constexpr (comparison == GreaterOrEqual) return a >= b;
  if constexpr (comparison == Equal || comparison == StrictEqual) return a == b;
  if constexpr (comparison == NotEqual || comparison == StrictNotEqual) return a != b;
}

/// What a comparison that a fused instruction does gives for two strings: equal, loosely or strictly, when their
/// texts are, and ordered by their units.
template <EsOpcode comparison>
[[gnu::always_inline]] inline bool TextsCompare(const EsString& a, const EsString& b) {
  using enum EsOpcode;
  if constexpr (comparison == Equal || comparison == StrictEqual) return a.Equals(b);
  if constexpr (comparison == NotEqual || comparison == StrictNotEqual) return !a.Equals(b);
  return Compares<comparison>(a.Text().compare(b.Text()), 0);
}

/// What an equality that a fused instruction does gives, at once, for two values that are not both numbers or both
/// strings: null and undefined equal each other loosely and only themselves strictly, and nothing else either way;
/// two booleans, and two objects that no host stands behind, are equal when they are the same. Nothing for an
/// ordering, and for values that a loose equality converts or a host compares.
template <EsOpcode comparison>
[[gnu::always_inline]] inline std::optional<bool> IdentityCompares(EsValue a, EsValue b) {
  using enum EsOpcode;
  constexpr bool strict = comparison == StrictEqual || comparison == StrictNotEqual;
  constexpr bool negated = comparison == NotEqual || comparison == StrictNotEqual;
  if constexpr (!strict && !negated && comparison != Equal) {
    return std::nullopt;
  } else {
    bool equal;
    if (a.IsNullOrUndefined() || b.IsNullOrUndefined())
      equal = strict ? a.IsSame(b) : a.IsNullOrUndefined() && b.IsNullOrUndefined();
    else if ((a.IsBoolean() && b.IsBoolean()) ||
             (a.IsObject() && b.IsObject() && !a.AsObject()->HasHost() && !b.AsObject()->HasHost()))
      equal = a.IsSame(b);
    else
      return std::nullopt;
    return equal != negated;
  }
}

EsValue AddToNumber(EsValue value, int32_t immediate) {
  return value.IsInt32() ? EsValue::Integer(int64_t{value.AsInt32()} + immediate)
                         : EsValue::Number(EsToNumber(value) + immediate);
}

EsValue& SlotOf(EsInstruction instruction, EsValue* locals, EsScopeLink* closure) {
  if (instruction.Count() == 0) return locals[instruction.Index()];
  for (uint32_t depth = instruction.Count(); depth > 1; --depth) closure = closure->outer;
  return closure->Slots()[instruction.Index()];
}

}  // namespace

/// An error that the engine raised. Its own message, empty for most kinds of failure, hides the prototype's.
EsObject* EsInterpreter::NewEngineError(EsErrorKind kind, EsValue message) {
  return Current().runtime->NewError(kind, message);
}

EsInterpreter::EsInterpreter(EsRuntime& runtime, EsObject* this_object, EsHostRuntime* host_runtime)
    : runtime_(runtime), this_(this_object ? EsValue(this_object) : EsValue::Null()), access_(host_runtime) {}

EsInterpreter::~EsInterpreter() { ReleaseStack(); }

void EsInterpreter::Reset() {
  frames_ = {};
  handlers_ = {};
  MeasureFrameRoom();
  ReleaseStack();
  access_.Reset();
  host_call_restart_.reset();
  match_suspended_ = false;
  joining_.clear();
}

void EsInterpreter::Load(EsFunctionCode& code, EsScopeLink* scope, std::span<const EsValue> operands) {
  Reset();
  result_ = {};
  EnsureStack(2);
  Push({});
  Push(this_);
  PushFrame(code, runtime_, scope, 0, Frame::Kind::Program);
  EnsureStack(operands.size());
  sp_ = std::ranges::copy(operands, sp_).out;
}

EsInterpreter::Stop EsInterpreter::Run(int& steps) {
  if (frames_.empty()) return Stop::Aborted;
  EsEngine& engine = EsEngine::Get();
  EsInterpreter* const outer = std::exchange(engine.running, this);
  steps_ = std::max(steps, 0);
  overdraft_ = 0;
  stop_.reset();
  requested_stop_.reset();

  Status status = STATUS_OK;
  while (!stop_ && (status == STATUS_OK || status == EsStatusException)) {
    status = TrapFrame::Run([&] {
      CheckRequestedAbort();
      if (status == EsStatusException) {
        const auto [value, error_kind] = std::exchange(engine.pending_exception, {});
        Unwind(error_kind ? EsValue(NewEngineError(*error_kind, value)) : value);
      }
      RunInstructions();
    });
  }
  engine.running = outer;
  steps = steps_ - static_cast<int>(overdraft_);
  if (status != STATUS_OK || stop_ == Stop::Finished || stop_ == Stop::Uncaught) Reset();
  if (status == STATUS_NO_MEMORY) RaiseOutOfMemory();
  if (status != STATUS_OK) return Stop::Aborted;
  return stop_ == Stop::SliceEnd ? requested_stop_.value_or(Stop::SliceEnd) : *stop_;
}

void EsInterpreter::RequestYield() {
  requested_stop_ = Stop::Yielded;
  steps_ = 0;
}

void EsInterpreter::RequestAbort(WideView reason) {
  requested_abort_ = reason;
  steps_ = 0;
}

/// The common cases of the common instructions, with the registers in locals. Each shortcut ends by going straight to
/// the next instruction's, through a table with a place for every opcode, so that each has a branch of its own to be
/// predicted; those without one, and the cases that are not simple, go to `general`, which hands them to Execute.
void EsInterpreter::RunInstructions() {
  using enum EsOpcode;
  static const std::array<const void*, 256> kShortcuts = ({
    std::array<const void*, 256> table;
    table.fill(&&general);
    const auto set = [&table](std::initializer_list<EsOpcode> opcodes, const void* shortcut) {
      for (const EsOpcode opcode : opcodes) table[static_cast<uint8_t>(opcode)] = shortcut;
    };
    set({Jump}, &&jump);
    set({JumpIfTrue, JumpIfFalse}, &&jump_if);
    set({JumpBack, JumpIfTrueBack, JumpIfFalseBack}, &&jump_back);
    set({EsOpcode::Call}, &&call);
    set({EsOpcode::Return}, &&return_from_call);
    set({Dup}, &&dup);
    set({Dup2}, &&dup2);
    set({EsOpcode::Pop}, &&pop);
    set({Swap}, &&swap);
    set({RotateDown4}, &&rotate_down4);
    set({RotateDown3}, &&rotate_down3);
    set({RotateUp3}, &&rotate_up3);
    set({PushUndefined}, &&push_undefined);
    set({PushNull}, &&push_null);
    set({PushBoolean}, &&push_boolean);
    set({PushInt}, &&push_int);
    set({PushDouble}, &&push_double);
    set({PushString}, &&push_string);
    set({PushThis}, &&push_this);
    set({GetLocal}, &&get_local);
    set({GetSlot}, &&get_slot);
    set({GetSlotCallee}, &&get_slot_callee);
    set({PutSlot}, &&put_slot);
    set({GetTemporary}, &&get_temporary);
    set({PutTemporary}, &&put_temporary);
    set({DeleteTemporary}, &&delete_temporary);
    set({EsOpcode::GetName}, &&get_name);
    set({GetNameWithBase}, &&get_name_with_base);
    set({PutName}, &&put_name);
    set({DeclareVariable}, &&declare_variable);
    set({EsOpcode::GetProperty}, &&get_property);
    set({EsOpcode::PutProperty}, &&put_property);
    set({GetElement}, &&get_element);
    set({PutElement}, &&put_element);
    set({PutIndex}, &&put_index);
    set({ToBoolean}, &&to_boolean);
    set({ToNumber}, &&to_number);
    set({EsOpcode::ToObject}, &&to_object);
    set({ToPrimitive, ToPropertyKey}, &&to_primitive);
    set({Not}, &&logical_not);
    set({Negate}, &&negate);
    set({BitNot}, &&bit_not);
    set({EsOpcode::AddImmediate}, &&add_immediate);
    set({Add}, &&add);
    set({Subtract}, &&subtract);
    set({Multiply}, &&multiply);
    set({Divide}, &&divide);
    set({Remainder}, &&remainder);
    set({BitAnd}, &&bit_and);
    set({BitOr}, &&bit_or);
    set({BitXor}, &&bit_xor);
    set({ShiftLeft}, &&shift_left);
    set({ShiftRight}, &&shift_right);
    set({ShiftRightUnsigned}, &&shift_right_unsigned);
    set({Less}, &&less);
    set({LessOrEqual}, &&less_or_equal);
    set({Greater}, &&greater);
    set({GreaterOrEqual}, &&greater_or_equal);
    set({EsOpcode::Equal, StrictEqual}, &&equal);
    set({ForInPrepare}, &&for_in_prepare);
    set({ForInNext}, &&for_in_next);
    set({In}, &&in);
    set({EsOpcode::ToString}, &&to_string);
    set({TestType}, &&test_type);
    set({NotEqual, StrictNotEqual}, &&not_equal);
    const auto fused = [&table](EsFusedOpcode opcode, const void* shortcut) {
      table[EsFusedNumber(opcode)] = shortcut;
    };
    fused(EsFusedOpcode::GetLocalPair, &&get_local_pair);
    fused(EsFusedOpcode::PutLocalGetLocal, &&put_local_get_local);
    fused(EsFusedOpcode::IncrementLocal, &&increment_local);
#define ES_FUSED_SHORTCUT(operation)                                                  \
  fused(EsFusedOpcode::Local##operation##Immediate, &&local_##operation##_immediate); \
  fused(EsFusedOpcode::operation##Immediate, &&operation##_immediate);
    ES_FUSED_IMMEDIATE_OPERATIONS(ES_FUSED_SHORTCUT)
#undef ES_FUSED_SHORTCUT
#define ES_FUSED_SHORTCUT(comparison) fused(EsFusedOpcode::comparison##Branch, &&comparison##_branch);
    ES_FUSED_COMPARISONS(ES_FUSED_SHORTCUT)
#undef ES_FUSED_SHORTCUT
#define ES_FUSED_SHORTCUT(comparison)                                                     \
  fused(EsFusedOpcode::Immediate##comparison##Branch, &&immediate_##comparison##_branch); \
  fused(EsFusedOpcode::Local##comparison##ImmediateBranch, &&local_##comparison##_immediate_branch);
    ES_FUSED_NUMBER_COMPARISONS(ES_FUSED_SHORTCUT)
#undef ES_FUSED_SHORTCUT
#define ES_FUSED_SHORTCUT(operation) fused(EsFusedOpcode::LocalPair##operation, &&local_pair_##operation);
    ES_FUSED_PAIR_OPERATIONS(ES_FUSED_SHORTCUT)
#undef ES_FUSED_SHORTCUT
#define ES_FUSED_SHORTCUT(comparison) \
  fused(EsFusedOpcode::LocalPair##comparison##Branch, &&local_pair_##comparison##_branch);
    ES_FUSED_ORDERINGS(ES_FUSED_SHORTCUT)
#undef ES_FUSED_SHORTCUT
    fused(EsFusedOpcode::LocalPairGetElement, &&local_pair_get_element);
    fused(EsFusedOpcode::ToBooleanBranch, &&to_boolean_branch);
    fused(EsFusedOpcode::IncrementName, &&increment_name);
    fused(EsFusedOpcode::NextForInName, &&next_for_in_name);
    fused(EsFusedOpcode::GetMethod, &&get_method);
    table;
  });
// Fetches the next instruction and goes to its shortcut.
#define ES_NEXT()                                                 \
  do {                                                            \
    instruction = *pc++;                                          \
    goto* kShortcuts[static_cast<uint8_t>(instruction.Opcode())]; \
  } while (false)

  while (!stop_) {
    // Set when a shortcut that may call a host has done the whole instruction, leaving the registers in the frame->
    bool done = false;
    Frame* frame = &Current();
    const EsInstruction* pc = frame->pc;
    // Most instructions move the stack pointer and read or write the running function's slots. In a loop this large
    // the compiler may leave either in memory, costing a load and a store each time, unless told to keep them in
    // registers of their own; so nothing here may take the address of either.
#if defined(__x86_64__) && defined(__GNUC__)
    register EsValue* sp asm("r14") = sp_;
    register EsValue* locals asm("r15") = frame->locals;
#else
    EsValue* sp = sp_;
    EsValue* locals = frame->locals;
#endif
    EsInstruction instruction;
    const auto name_at = [&frame](uint32_t index) { return frame->code->Constant<EsAtom>(index); };

    ES_NEXT();
  jump:
    pc += instruction.Operand();
    ES_NEXT();
  jump_if:
    if ((--sp)->IsTrue() == (instruction.Opcode() == JumpIfTrue)) pc += instruction.Operand();
    ES_NEXT();
  jump_back:
    // A backward branch costs a step; the general course ends the slice when none is left.
    if (steps_ == 0) goto general;
    --steps_;
    if (instruction.Opcode() == JumpBack || (--sp)->IsTrue() == (instruction.Opcode() == JumpIfTrueBack))
      pc -= instruction.Operand();
    ES_NEXT();

  call:
    frame->pc = pc;
    if (EsFunction* const function = PlainCallee(*frame, instruction, sp)) {
      if (!function->native) {
        if (Frame* const callee = TryEnterPlainFunction(*function, instruction, sp)) {
          frame = callee, pc = callee->pc, locals = callee->locals, sp = callee->floor;
          ES_NEXT();
        }
      } else if (EsValue* const past = TryQuickNative(*function->native, instruction, sp)) {
        sp = past;
        ES_NEXT();
      }
    }
    sp_ = sp;
    EsInterpreter::Call(instruction);
    continue;
  return_from_call:
    if (frame->kind == Frame::Kind::Call) [[likely]] {
      const EsValue value = sp[-1];
      sp = frame->base;
      *sp++ = value;
      frames_.pop_back();
      while (!handlers_.empty() && handlers_.back().frame_count > frames_.size()) handlers_.pop_back();
      frame = &frames_.back(), pc = frame->pc, locals = frame->locals;
      ES_NEXT();
    }
    // A plain call returns its value in place of its callee, and its caller goes on at once; a construction returns
    // the object it made unless it returns another. So does a call that a built-in made, whose value goes to the
    // place that the built-in keeps for it.
    if (frame->kind == Frame::Kind::Call || frame->kind == Frame::Kind::EngineCall ||
        frame->kind == Frame::Kind::Construct) {
      const EsValue value = frame->kind == Frame::Kind::Construct && !sp[-1].IsObject() ? frame->base[1] : sp[-1];
      bool resumes_native = false;
      sp = frame->base;
      if (frame->kind != Frame::Kind::EngineCall) {
        *sp++ = value;
      } else {
        if (frame->result_index != Frame::kNone) stack_[frame->result_index] = value;
        resumes_native = frame->resumes_native;
      }
      frames_.pop_back();
      while (!handlers_.empty() && handlers_.back().frame_count > frames_.size()) handlers_.pop_back();
      frame = &frames_.back(), pc = frame->pc, locals = frame->locals;
      if (resumes_native) {
        instruction = *pc++;
        frame->pc = pc, sp_ = sp;
        ResumeNative(instruction);
        continue;
      }
      ES_NEXT();
    }
    frame->pc = pc, sp_ = sp;
    EsInterpreter::Return();
    continue;

  dup:
    sp[0] = sp[-1], ++sp;
    ES_NEXT();
  dup2:
    sp[0] = sp[-2], sp[1] = sp[-1], sp += 2;
    ES_NEXT();
  pop:
    --sp;
    ES_NEXT();
  swap:
    std::swap(sp[-1], sp[-2]);
    ES_NEXT();
  rotate_down4:
    std::swap(sp[-1], sp[-4]), std::swap(sp[-1], sp[-3]), std::swap(sp[-1], sp[-2]);
    ES_NEXT();
  rotate_down3:
    std::swap(sp[-1], sp[-3]), std::swap(sp[-1], sp[-2]);
    ES_NEXT();
  rotate_up3:
    std::swap(sp[-1], sp[-2]), std::swap(sp[-1], sp[-3]);
    ES_NEXT();

  push_undefined:
    *sp++ = {};
    ES_NEXT();
  push_null:
    *sp++ = EsValue::Null();
    ES_NEXT();
  push_boolean:
    *sp++ = EsValue::Boolean(instruction.Operand() != 0);
    ES_NEXT();
  push_int:
    *sp++ = EsValue::Int32(instruction.Immediate());
    ES_NEXT();
  push_double:
    *sp++ = EsValue::Number(std::bit_cast<double>(EsDecodeDouble(pc - 1))), pc += 2;
    ES_NEXT();
  push_string:
    *sp++ = EsValue(frame->code->Constant<EsString>(instruction.Operand()));
    ES_NEXT();
  push_this:
    *sp++ = frame->base[1].IsObject() ? frame->base[1] : EsValue(frame->runtime);
    ES_NEXT();

  get_local:
    *sp++ = locals[instruction.LocalSlot()];
    ES_NEXT();
  get_slot:
    *sp++ = SlotOf(instruction, locals, frame->closure);
    ES_NEXT();
  get_slot_callee:
    if (instruction.Count() == 0) [[likely]] {
      sp[0] = locals[instruction.Index()], sp[1] = EsValue::Null(), sp += 2;
      ES_NEXT();
    }
    *sp++ = SlotOf(instruction, locals, frame->closure), *sp++ = EsValue::Null();
    ES_NEXT();
  put_slot:
    // Most writes are of the running function's own slots, which need nothing of its closure.
    if (instruction.Count() == 0) [[likely]] {
      locals[instruction.Index()] = *--sp;
      ES_NEXT();
    }
    SlotOf(instruction, locals, frame->closure) = *--sp;
    ES_NEXT();
  get_temporary:
    *sp++ = locals[instruction.Operand()];
    ES_NEXT();
  put_temporary:
    locals[instruction.Operand()] = *--sp;
    ES_NEXT();
  delete_temporary:
    locals[instruction.Operand()] = {};
    ES_NEXT();

    // The read of a global of a plain global object where the code last found it, in the fewest steps, with or
    // without the null base of a call.
  get_name:
    if (const EsCachedName* const kept = KeptGlobalAtScope(*frame->code, instruction.Index(), frame->scope);
        kept && kept->plain) {
      *sp++ = *kept->value;
      ES_NEXT();
    }
    goto get_name_kept;
  get_name_with_base:
    if (const EsCachedName* const kept = KeptGlobalAtScope(*frame->code, instruction.Index(), frame->scope);
        kept && kept->plain) {
      sp[0] = *kept->value, sp[1] = EsValue::Null(), sp += 2;
      ES_NEXT();
    }
  get_name_kept : {
    const EsCachedName* kept = KeptGlobalAtScope(*frame->code, instruction.Index(), frame->scope);
    kept = kept ? KeptGlobalHolds(*kept, access_, false)
                : KeptGlobal(*frame->code, instruction.Index(), frame->scope, access_, false);
    if (kept) {
      *sp++ = kept->value ? *kept->value : EsValue(kept->found);
      if (instruction.Opcode() == GetNameWithBase) *sp++ = EsValue::Null();
      ES_NEXT();
    }
    if (const EsValue* kept = KeptVariable(*frame->code, instruction.Index(), frame->scope, false)) {
      *sp++ = *kept;
      if (instruction.Opcode() == GetNameWithBase) *sp++ = EsValue::Null();
      ES_NEXT();
    }
    // A host's global object may raise when it is first reached, which must find the registers in place.
    frame->pc = pc, sp_ = sp;
    EsScopeLink* host_global = nullptr;
    if (EsValue* const past = TryGetName(sp, *frame->code, instruction.Index(), frame->scope,
                                         instruction.Opcode() == GetNameWithBase, access_, host_global)) {
      sp = past;
      ES_NEXT();
    }
    if (!host_global) goto general;
    GetGlobalFromHost(*host_global, name_at(instruction.Index()), instruction.Opcode());
    done = true;
    goto general;
  }
  put_name:
    if (const EsCachedName* kept = KeptGlobalAtScope(*frame->code, instruction.Index(), frame->scope)) {
      if (kept->plain_writable) {
        *kept->value = *--sp;
        ES_NEXT();
      }
      if (kept->plain || (kept = KeptGlobalHolds(*kept, access_, true))) {
        if (!kept->read_only) *kept->value = sp[-1];
        --sp;
        ES_NEXT();
      }
    }
    if (const EsCachedName* kept = KeptGlobal(*frame->code, instruction.Index(), frame->scope, access_, true)) {
      if (!kept->read_only) *kept->value = sp[-1];
      --sp;
      ES_NEXT();
    }
    if (EsValue* const kept = KeptVariable(*frame->code, instruction.Index(), frame->scope, true)) {
      *kept = *--sp;
      ES_NEXT();
    }
    frame->pc = pc, sp_ = sp;
    if (TryPutName(sp, *frame->code, instruction.Index(), frame->scope, access_)) {
      --sp;
      ES_NEXT();
    }
    goto general;
  declare_variable:
    // Adding the name may make room for it, and memory may run out while it does.
    frame->pc = pc, sp_ = sp;
    if (TryDeclareAlong(*frame->code, frame->scope, instruction)) ES_NEXT();
    goto general;
  get_property:
    // An own property where the last object read here of the same shape had it, first and alone, so that the rest
    // of the read keeps nothing in the way of it.
    if (const EsAtom* const name = name_at(instruction.Operand()); !name->names_lazy) {
      if (const EsValue* const value = FindCachedSlot(sp[-1], name, frame->code->KeptSlotAt(instruction.Operand()))) {
        sp[-1] = *value;
        ES_NEXT();
      }
    }
    if (TryGetProperty<false>(sp[-1], name_at(instruction.Operand()), *frame->runtime, *frame->code,
                              instruction.Operand()))
      ES_NEXT();
    // Most reads that the shortcut leaves are of host objects, which go straight to the general read unless the last
    // one here kept where it ended.
    frame->pc = pc, sp_ = sp;
    if (TryKeptRead(sp[-1], *frame->code, instruction.Operand())) ES_NEXT();
    ReadAndKeep(sp[-1], *frame->code, instruction.Operand());
    done = true;
    goto general;
  put_property : {
    EsCachedSlot& cached = frame->code->CachedSlotAt(instruction.Operand());
    EsAtom* const name = name_at(instruction.Operand());
    // The write of a property that the last object written here had, kept in line, as the most common.
    if (EsValue* const slot = FindCachedSlot(sp[-2], name, cached);
        slot && !cached.read_only && !name->names_accessor) {
      *slot = sp[-1], sp -= 2;
      ES_NEXT();
    }
    if (TryAddAlong(sp, name, cached) || TryPutProperty(sp, name, cached)) {
      sp -= 2;
      ES_NEXT();
    }
    goto general;
  }
  get_element:
    if (TryGetElement(sp) || (sp[-1].IsString() && TryGetByName(sp, *frame->code, *frame->runtime))) {
      --sp;
      ES_NEXT();
    }
    goto general;
  put_element:
    if (EsValue* const element = FindPlainElement(sp[-3], sp[-2])) {
      *element = sp[-1], sp -= 3;
      ES_NEXT();
    }
    if (TryPutElement(sp) || (sp[-2].IsString() && TryPutByName(sp, *frame->code))) {
      sp -= 3;
      ES_NEXT();
    }
    goto general;
  put_index:
    // An array literal's elements, in their order.
    if (TryPutIndex(sp, instruction.Operand())) {
      sp -= 2;
      ES_NEXT();
    }
    goto general;

  to_boolean:
    sp[-1] = EsValue::Boolean(EsToBoolean(sp[-1]));
    ES_NEXT();
  to_number:
    if (sp[-1].IsNumber()) ES_NEXT();
    goto general;
  to_object:
    if (sp[-1].IsObject()) ES_NEXT();
    // The base of a string's method or of its character read by a computed key, wrapped here as often as it is read.
    if (sp[-1].IsString()) {
      frame->pc = pc, sp_ = sp;
      sp[-1] = EsValue(&frame->runtime->ToObject(sp[-1]));
      ES_NEXT();
    }
    goto general;
  to_primitive:
    if (!sp[-1].IsObject()) ES_NEXT();
    goto general;
  to_string:
    if (sp[-1].IsString()) ES_NEXT();
    goto general;
  test_type:
    if (static_cast<EsTypeTest>(instruction.Operand()) != EsTypeTest::Boolean) goto general;
    sp[-1] = EsValue::Boolean(sp[-1].IsBoolean());
    ES_NEXT();
  for_in_prepare:
    // The names of a plain object are those kept for its shape, once a loop has listed them.
    if (sp[-1].IsObject() && !sp[-1].AsObject()->HasHost()) {
      if (EsArray* const keys = access_.KeptKeys(*sp[-1].AsObject())) {
        sp[-1] = EsValue(keys);
        ES_NEXT();
      }
    }
    goto general;
  for_in_next:
    // The names of a for-in loop are the elements of a plain array; past the last, the general course ends it.
    if (const EsValue* const name = FindPlainElement(sp[-2], sp[-1])) {
      (--sp)[-1] = *name;
      ES_NEXT();
    }
    goto general;
  in:
    if (HasOwnPlainName(sp[-1], sp[-2], *frame->code)) {
      (--sp)[-1] = EsValue::Boolean(true);
      ES_NEXT();
    }
    if (const std::optional<bool> has = HasPlainNameOnChain(sp[-1], sp[-2])) {
      (--sp)[-1] = EsValue::Boolean(*has);
      ES_NEXT();
    }
    goto general;

  logical_not:
    sp[-1] = EsValue::Boolean(!sp[-1].IsTrue());
    ES_NEXT();
  negate:
    if (sp[-1].IsObject()) goto general;
    sp[-1] = sp[-1].IsInt32() && sp[-1].AsInt32() > INT32_MIN && sp[-1].AsInt32() != 0
                 ? EsValue::Int32(-sp[-1].AsInt32())
                 : EsValue::Number(-EsToNumber(sp[-1]));
    ES_NEXT();
  bit_not:
    if (sp[-1].IsObject()) goto general;
    sp[-1] = EsValue::Int32(~EsToInt32(sp[-1]));
    ES_NEXT();
  add_immediate:
    if (sp[-1].IsObject()) goto general;
    sp[-1] = AddToNumber(sp[-1], instruction.Immediate());
    ES_NEXT();
  add:
    if (TryArithmetic(sp, std::plus())) {
      --sp;
      ES_NEXT();
    }
    // Joining may raise for want of memory, which must find the registers in place.
    frame->pc = pc, sp_ = sp;
    if (EsString* const joined = TryJoin(sp[-2], sp[-1])) {
      (--sp)[-1] = EsValue(joined);
      // Strings can be large, and garbage is collected only between slices.
      if (EsHeap::Get().IsOverThreshold()) steps_ = 0;
      ES_NEXT();
    }
    goto general;
  subtract:
    if (TryArithmetic(sp, std::minus())) {
      --sp;
      ES_NEXT();
    }
    goto general;
  multiply:
    if (TryMultiply(sp)) {
      --sp;
      ES_NEXT();
    }
    goto general;
  divide:
    if (TryDivide(sp)) {
      --sp;
      ES_NEXT();
    }
    goto general;
  remainder:
    if (!sp[-2].IsInt32() || !sp[-1].IsInt32() || sp[-2].AsInt32() < 0 || sp[-1].AsInt32() <= 0) goto general;
    --sp, sp[-1] = EsValue::Int32(sp[-1].AsInt32() % sp[0].AsInt32());
    ES_NEXT();
  bit_and:
    if (TryBits(sp, std::bit_and<int32_t>())) {
      --sp;
      ES_NEXT();
    }
    goto general;
  bit_or:
    if (TryBits(sp, std::bit_or<int32_t>())) {
      --sp;
      ES_NEXT();
    }
    goto general;
  bit_xor:
    if (TryBits(sp, std::bit_xor<int32_t>())) {
      --sp;
      ES_NEXT();
    }
    goto general;
  shift_left:
    if (TryBits(sp, [](int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) << (b & 31)); })) {
      --sp;
      ES_NEXT();
    }
    goto general;
  shift_right:
    if (TryBits(sp, [](int32_t a, int32_t b) { return a >> (b & 31); })) {
      --sp;
      ES_NEXT();
    }
    goto general;
  shift_right_unsigned:
    if (TryBits(sp, [](uint32_t a, int32_t b) { return a >> (b & 31); })) {
      --sp;
      ES_NEXT();
    }
    goto general;
  less:
    if (TryComparison(sp, std::less())) {
      --sp;
      ES_NEXT();
    }
    goto general;
  less_or_equal:
    if (TryComparison(sp, std::less_equal())) {
      --sp;
      ES_NEXT();
    }
    goto general;
  greater:
    if (TryComparison(sp, std::greater())) {
      --sp;
      ES_NEXT();
    }
    goto general;
  greater_or_equal:
    if (TryComparison(sp, std::greater_equal())) {
      --sp;
      ES_NEXT();
    }
    goto general;
  equal:
    if (TryComparison(sp, std::equal_to())) {
      --sp;
      ES_NEXT();
    }
    if (const std::optional<bool> equal = TryEqual(sp[-2], sp[-1], instruction.Opcode() == StrictEqual)) {
      (--sp)[-1] = EsValue::Boolean(*equal);
      ES_NEXT();
    }
    goto general;
  not_equal:
    if (TryComparison(sp, std::not_equal_to())) {
      --sp;
      ES_NEXT();
    }
    if (const std::optional<bool> equal = TryEqual(sp[-2], sp[-1], instruction.Opcode() == StrictNotEqual)) {
      (--sp)[-1] = EsValue::Boolean(!*equal);
      ES_NEXT();
    }
    goto general;

    // The fused instructions. Each leaves `pc` past its run, or else does its first instruction alone, at whose
    // shortcut it then goes on.
#define ES_FALL_BACK()                                            \
  do {                                                            \
    instruction = EsUnfused(instruction);                         \
    goto* kShortcuts[static_cast<uint8_t>(instruction.Opcode())]; \
  } while (false)
  get_local_pair:
    sp[0] = locals[instruction.LocalSlot()], sp[1] = locals[pc->LocalSlot()], sp += 2, ++pc;
    ES_NEXT();
  put_local_get_local:
    locals[instruction.Index()] = sp[-1], sp[-1] = locals[pc->LocalSlot()], ++pc;
    ES_NEXT();
  increment_name : {
    // A writable global of a plain global object that holds an integer, where the code last found it: the write goes
    // where the read came from.
    const EsCachedName* const kept = KeptGlobalAtScope(*frame->code, instruction.Index(), frame->scope);
    if (!kept || !kept->plain_writable || !kept->value->IsInt32()) ES_FALL_BACK();
    *kept->value = EsValue::Integer(int64_t{kept->value->AsInt32()} + pc[0].Immediate()), pc += 2;
    ES_NEXT();
  }
  increment_local : {
    const EsValue value = locals[instruction.LocalSlot()];
    if (!value.IsInt32()) ES_FALL_BACK();
    locals[pc[1].Index()] = EsValue::Integer(int64_t{value.AsInt32()} + pc[0].Immediate()), pc += 2;
    ES_NEXT();
  }
#define ES_FUSED_SHORTCUT(operation)                                               \
  local_##operation##_immediate : {                                                \
    const EsValue value = locals[instruction.LocalSlot()];                         \
    if (!value.IsInt32()) ES_FALL_BACK();                                          \
    *sp++ = OfIntegers<operation>(value.AsInt32(), pc[0].Immediate()), pc += 2;    \
    ES_NEXT();                                                                     \
  }                                                                                \
  operation##_immediate : if (!sp[-1].IsInt32()) ES_FALL_BACK();                   \
  sp[-1] = OfIntegers<operation>(sp[-1].AsInt32(), instruction.Immediate()), ++pc; \
  ES_NEXT();
    ES_FUSED_IMMEDIATE_OPERATIONS(ES_FUSED_SHORTCUT)
#undef ES_FUSED_SHORTCUT
    // A comparison and the branch after it, at `at`. A backward branch costs a step; with none left, the branch is left
    // to itself, with the comparison's value.
#define ES_BRANCH_AT(at, truth)                                              \
  do {                                                                       \
    const EsInstruction* const branch_at = (at);                             \
    const EsOpcode branch = branch_at->Opcode();                             \
    const bool back = branch == JumpIfTrueBack || branch == JumpIfFalseBack; \
    if (back && steps_ == 0) {                                               \
      pc = branch_at, *sp++ = EsValue::Boolean(truth);                       \
      ES_NEXT();                                                             \
    }                                                                        \
    steps_ -= back;                                                          \
    pc = branch_at + 1;                                                      \
    if ((truth) == (branch == JumpIfTrue || branch == JumpIfTrueBack))       \
      pc = back ? pc - branch_at->Operand() : pc + branch_at->Operand();     \
    ES_NEXT();                                                               \
  } while (false)
#define ES_FUSED_SHORTCUT(comparison)                                 \
  comparison##_branch : {                                             \
    const EsValue a = sp[-2], b = sp[-1];                             \
    bool truth;                                                       \
    if (a.IsInt32() && b.IsInt32()) [[likely]]                        \
      truth = Compares<comparison>(a.AsInt32(), b.AsInt32());         \
    else if (a.IsNumber() && b.IsNumber())                            \
      truth = Compares<comparison>(a.AsNumber(), b.AsNumber());       \
    else if (a.IsString() && b.IsString())                            \
      truth = TextsCompare<comparison>(*a.AsString(), *b.AsString()); \
    else if (const auto same = IdentityCompares<comparison>(a, b))    \
      truth = *same;                                                  \
    else                                                              \
      ES_FALL_BACK();                                                 \
    sp -= 2;                                                          \
    ES_BRANCH_AT(pc, truth);                                          \
  }
    ES_FUSED_COMPARISONS(ES_FUSED_SHORTCUT)
#undef ES_FUSED_SHORTCUT
#define ES_FUSED_SHORTCUT(comparison)                                                           \
  immediate_##comparison##_branch : {                                                           \
    const EsValue a = sp[-1];                                                                   \
    bool truth;                                                                                 \
    if (a.IsInt32()) [[likely]]                                                                 \
      truth = Compares<comparison>(a.AsInt32(), instruction.Immediate());                       \
    else if (a.IsNumber())                                                                      \
      truth = Compares<comparison>(a.AsNumber(), static_cast<double>(instruction.Immediate())); \
    else                                                                                        \
      ES_FALL_BACK();                                                                           \
    --sp;                                                                                       \
    ES_BRANCH_AT(pc + 1, truth);                                                                \
  }                                                                                             \
  local_##comparison##_immediate_branch : {                                                     \
    const EsValue a = locals[instruction.LocalSlot()];                                          \
    bool truth;                                                                                 \
    if (a.IsInt32()) [[likely]]                                                                 \
      truth = Compares<comparison>(a.AsInt32(), pc[0].Immediate());                             \
    else if (a.IsNumber())                                                                      \
      truth = Compares<comparison>(a.AsNumber(), static_cast<double>(pc[0].Immediate()));       \
    else                                                                                        \
      ES_FALL_BACK();                                                                           \
    ES_BRANCH_AT(pc + 2, truth);                                                                \
  }
    ES_FUSED_NUMBER_COMPARISONS(ES_FUSED_SHORTCUT)
#undef ES_FUSED_SHORTCUT
    // Two locals: integers and other numbers for the comparisons and for additions and subtractions, and any values
    // but objects for the bitwise operation, which makes integers of them.
#define ES_FUSED_SHORTCUT(comparison)                                                 \
  local_pair_##comparison##_branch : {                                                \
    const EsValue a = locals[instruction.LocalSlot()], b = locals[pc[0].LocalSlot()]; \
    bool truth;                                                                       \
    if (a.IsInt32() && b.IsInt32()) [[likely]]                                        \
      truth = Compares<comparison>(a.AsInt32(), b.AsInt32());                         \
    else if (a.IsNumber() && b.IsNumber())                                            \
      truth = Compares<comparison>(a.AsNumber(), b.AsNumber());                       \
    else                                                                              \
      ES_FALL_BACK();                                                                 \
    ES_BRANCH_AT(pc + 2, truth);                                                      \
  }
    ES_FUSED_ORDERINGS(ES_FUSED_SHORTCUT)
#undef ES_FUSED_SHORTCUT
  local_pair_Add : {
    const EsValue a = locals[instruction.LocalSlot()], b = locals[pc[0].LocalSlot()];
    if (a.IsInt32() && b.IsInt32()) [[likely]]
      *sp++ = EsValue::Integer(int64_t{a.AsInt32()} + b.AsInt32());
    else if (a.IsNumber() && b.IsNumber())
      *sp++ = EsValue::Number(a.AsNumber() + b.AsNumber());
    else
      ES_FALL_BACK();
    pc += 2;
    ES_NEXT();
  }
  local_pair_Subtract : {
    const EsValue a = locals[instruction.LocalSlot()], b = locals[pc[0].LocalSlot()];
    if (a.IsInt32() && b.IsInt32()) [[likely]]
      *sp++ = EsValue::Integer(int64_t{a.AsInt32()} - b.AsInt32());
    else if (a.IsNumber() && b.IsNumber())
      *sp++ = EsValue::Number(a.AsNumber() - b.AsNumber());
    else
      ES_FALL_BACK();
    pc += 2;
    ES_NEXT();
  }
  local_pair_BitAnd : {
    const EsValue a = locals[instruction.LocalSlot()], b = locals[pc[0].LocalSlot()];
    if (a.IsInt32() && b.IsInt32()) [[likely]]
      *sp++ = EsValue::Int32(a.AsInt32() & b.AsInt32());
    else if (!a.IsObject() && !b.IsObject())
      *sp++ = EsValue::Int32(EsToInt32(a) & EsToInt32(b));
    else
      ES_FALL_BACK();
    pc += 2;
    ES_NEXT();
  }
  local_pair_get_element : {
    const EsValue base = locals[instruction.LocalSlot()], key = locals[pc[0].LocalSlot()];
    const EsValue* element = FindPlainElement(base, key);
    if (!element) element = FindKeptNamedElement(base, key, *frame->code);
    if (!element) ES_FALL_BACK();
    *sp++ = *element, pc += 2;
    ES_NEXT();
  }
  next_for_in_name : {
    // The run's words after the first: the position's read, then the object's as the eleventh.
    EsValue& counter = locals[pc[0].LocalSlot()];
    const EsValue* const name = FindPlainElement(locals[instruction.LocalSlot()], counter);
    if (!name || !HasForInName(locals[pc[9].LocalSlot()], *name, *frame->code)) ES_FALL_BACK();
    counter = EsValue::Integer(int64_t{counter.AsInt32()} + 1);
    *sp++ = *name;
    // An index is listed as a number, which the run's last instruction makes a string.
    pc += name->IsString() ? 13 : 12;
    ES_NEXT();
  }
  get_method : {
    // The object stays above the method, as the this of the call.
    EsValue method = sp[-1];
    if (!TryGetProperty<false>(method, name_at(pc[0].Operand()), *frame->runtime, *frame->code, pc[0].Operand()))
      ES_FALL_BACK();
    sp[0] = sp[-1], sp[-1] = method, ++sp, pc += 2;
    ES_NEXT();
  }
  to_boolean_branch : {
    const bool truth = EsToBoolean(sp[-1]);
    --sp;
    ES_BRANCH_AT(pc, truth);
  }
#undef ES_BRANCH_AT
#undef ES_FALL_BACK

  general:
    if (done) continue;
    frame->pc = pc;
    sp_ = sp;
    Execute(instruction);
  }
#undef ES_NEXT
}

/// The function that a call instruction of `frame` calls, when the call is a plain one that the slice has a step left
/// for; null in every other case, which Call takes.
[[gnu::always_inline]] inline EsFunction* EsInterpreter::PlainCallee(const Frame& frame, EsInstruction instruction,
                                                                     EsValue* sp) {
  if (steps_ <= 0 || frame.pending_argument_count != Frame::kNone) return nullptr;
  return EsObject::Cast<EsFunction>(sp[-static_cast<ptrdiff_t>(instruction.Index()) - 2]);
}

/// The call of that script function when its variables live on the stack, with an object or nothing for its this,
/// or its construction when its prototype property holds an object, and the stack has room: its frame, made at once,
/// with `sp` past its slots. Null, with nothing changed, in every other case.
[[gnu::always_inline]] inline EsInterpreter::Frame* EsInterpreter::TryEnterPlainFunction(EsFunction& function,
                                                                                         EsInstruction instruction,
                                                                                         EsValue* sp) {
  EsFunctionCode& code = *function.code;
  if (!code.HasSlotsOnStack()) return nullptr;
  const uint32_t argument_count = instruction.Index();
  EsValue* const base = sp - argument_count - 2;
  if (static_cast<EsCallKind>(instruction.Count()) == EsCallKind::Construct) [[unlikely]]
    return TryConstructOnStack(function, argument_count, base);
  // Its this is taken as it stands when it is an object, undefined or null.
  if (!base[1].IsObject() && !base[1].IsNullOrUndefined()) return nullptr;
  return TryFrameOnStack(function, argument_count, base, Frame::Kind::Call);
}

/// The construction by that function, out of line as constructions are fewer than calls.
EsInterpreter::Frame* EsInterpreter::TryConstructOnStack(EsFunction& function, uint32_t argument_count, EsValue* base) {
  if (!function.is_constructor || !HasRoomOnStack(*function.code, base + 2 + argument_count)) return nullptr;
  // A function's prototype property is made when it is first asked for; until then the general path makes it.
  const EsSlot prototype = function.Properties().Find(EsPredefined().prototype);
  if (!prototype || !prototype.value->IsObject()) return nullptr;
  sp_ = base + 2 + argument_count;
  base[1] = EsValue(Construct(*function.code, *prototype.value->AsObject()));
  // Making the object grows neither the stack nor the list of frames.
  return &MakeFrameOnStack(function, argument_count, base, Frame::Kind::Construct);
}

/// The frame of a function whose variables live on the stack, over its callee, this and arguments at `base`; null
/// when the stack or the frames have no room for it.
[[gnu::always_inline]] inline EsInterpreter::Frame* EsInterpreter::TryFrameOnStack(EsFunction& function,
                                                                                   uint32_t argument_count,
                                                                                   EsValue* base, Frame::Kind kind) {
  if (!HasRoomOnStack(*function.code, base + 2 + argument_count)) return nullptr;
  return &MakeFrameOnStack(function, argument_count, base, kind);
}

/// That frame, where the stack and the frames have room for it.
[[gnu::always_inline]] inline EsInterpreter::Frame& EsInterpreter::MakeFrameOnStack(EsFunction& function,
                                                                                    uint32_t argument_count,
                                                                                    EsValue* base, Frame::Kind kind) {
  EsFunctionCode& code = *function.code;
  EsValue* const locals = base + 2;
  --steps_;
  const uint32_t local_count = code.variable_count;
  ChargeValues(local_count);
  // The parameters are the first slots. Arguments beyond them move up, past the variables.
  const uint32_t bound = std::min<uint32_t>(argument_count, code.parameter_count);
  if (argument_count > bound)
    std::memmove(locals + local_count, locals + bound, (argument_count - bound) * sizeof(EsValue));
  std::fill(locals + bound, locals + local_count, EsValue());
  // The room was looked for above, so the frame is made where it goes.
  if (frames_.size() == frames_.capacity()) __builtin_unreachable();
  return frames_.emplace_back(&code, &function.runtime, function.scope, base, locals,
                              locals + local_count + (argument_count - bound), argument_count, kind);
}

/// A plain call or construction of that built-in when its quick course takes its this and arguments as they are: its
/// result in place of the callee, and the stack's top past it. Null, with nothing changed, otherwise.
[[gnu::always_inline]] inline EsValue* EsInterpreter::TryQuickNative(const EsNative& native, EsInstruction instruction,
                                                                     EsValue* sp) {
  if (static_cast<EsCallKind>(instruction.Count()) == EsCallKind::Construct) [[unlikely]] {
    sp_ = sp;
    return TryQuickConstruct(instruction) ? sp_ : nullptr;
  }
  if (!native.quick) return nullptr;
  const uint32_t count = instruction.Index();
  EsValue* const base = sp - count - 2;
  // A course may make a string, and memory may run out while it does.
  sp_ = sp;
  const std::optional<EsValue> result =
      native.quick(base[1], std::span<const EsValue>(base + 2, count), native.selector);
  if (!result) return nullptr;
  --steps_;
  base[0] = *result;
  if (EsHeap::Get().IsOverThreshold()) steps_ = 0;
  return base + 1;
}

/// An addition with an object operand, a String object above all, whose conversion the library's own methods give at
/// once: each is made primitive in place, the left one first, and two strings joined in place of the first operand.
/// False when one has to be converted in the general course, or the addition of what they became is left to it; what
/// was converted stays so, as converting it again would call the same methods.
bool EsInterpreter::TryAddConverted(EsValue* sp) {
  EsValue& a = sp[-2];
  EsValue& b = sp[-1];
  if (a.IsObject() && !TryPrimitiveInPlace(a)) return false;
  if (b.IsObject() && !TryPrimitiveInPlace(b)) return false;
  // Most such objects are String objects, joined to a string.
  if (!a.IsString() || !b.IsString()) return false;
  a = EsValue(EsString::Concat(*a.AsString(), *b.AsString()));
  return true;
}

/// Objects that a constructor makes get room in their cells for this many properties at most.
constexpr uint32_t kMaxConstructedSlots = 8;

EsObject* EsInterpreter::Construct(EsFunctionCode& code, EsObject& prototype) {
  // The objects that a constructor makes are given room in their cells for what the last one it made has.
  return EsMakeAtSite(code, static_cast<uint32_t>(code.words.size()), false, [&](uint32_t room) {
    return EsObject::Create(&prototype, EsClassId::Object, static_cast<uint8_t>(std::min(room, kMaxConstructedSlots)));
  });
}

void EsInterpreter::Execute(EsInstruction instruction) {
  Frame& frame = Current();
  EsRuntime& runtime = *frame.runtime;
  const EsOpcode opcode = instruction.Opcode();
  const uint32_t operand = instruction.Operand();
  switch (opcode) {
    case EsOpcode::Call:
    case EsOpcode::CallWithArgumentList: return Call(instruction);
    case EsOpcode::Return: return Return();
    case EsOpcode::Eval: return Eval(static_cast<EsEvalScope>(instruction.Mode()));
    case EsOpcode::Throw: return Unwind(Pop());
    case EsOpcode::TryLeave: PopHandler(false); return;
    case EsOpcode::ReturnFromFinally: frame.pc = PopHandler(true).pc; return;
    case EsOpcode::PopFinallyFrame: PopHandler(true); return;
    case EsOpcode::PushScope: frame.scope = EsScopeLink::Push(frame.scope, ToObject(Pop())); return;
    case EsOpcode::PopScope:
      if (frame.scope->role != EsScopeLink::Role::Plain || !frame.scope->outer) Abort();
      frame.scope = frame.scope->outer;
      return;

    case EsOpcode::PushNumberConstant: return Push(EsValue::Double(kEsNumberConstants[operand]));
    case EsOpcode::PushRegExpLiteral:
      return Push(EsValue(runtime.GetCachedRegExp(*frame.code->Constant<EsString>(operand))));
    case EsOpcode::NewObjectLiteral:
    case EsOpcode::NewArrayLiteral:
      return Push(EsValue(
          NewLiteral(runtime, *frame.code, static_cast<uint32_t>(frame.pc - frame.code->words.data()), opcode)));
    case EsOpcode::MakeClosure:
      return Push(
          EsValue(EsHeap::New<EsFunction>(runtime, frame.code->Constant<EsFunctionCode>(operand), frame.scope)));
    case EsOpcode::PushArgumentCount: return Push(EsValue::Integer(frame.argument_count));
    case EsOpcode::GetArgument: return Replace(1, ArgumentOf(frame, EsToUint32(Top())));
    case EsOpcode::TestThisIsGlobal:
      return Push(EsValue::Boolean(!frame.base[1].IsObject() || frame.base[1].AsObject() == &runtime));
    case EsOpcode::Checkpoint:
      if (access_.Caller() && RanOutOfMemory(access_.Caller()->EngineNotify(static_cast<int>(operand))))
        RaiseOutOfMemory();
      CheckRequestedAbort();
      if (requested_stop_) stop_ = requested_stop_;
      return;

    case EsOpcode::Nop:
    case EsOpcode::Reserved13:
    case EsOpcode::Reserved196:
    case EsOpcode::Reserved197:
    case EsOpcode::Reserved198:
    case EsOpcode::SourcePosition:
    case EsOpcode::EnsureStack: return;

    case EsOpcode::GetName:
    case EsOpcode::GetNameIndirect:
    case EsOpcode::GetNameOrUndefined:
    case EsOpcode::GetNameWithBase:
    case EsOpcode::GetNameWithBaseIndirect:
    case EsOpcode::PutName:
    case EsOpcode::PutNameIndirect:
    case EsOpcode::ResolveBase:
    case EsOpcode::ResolveBaseIndirect:
    case EsOpcode::DeclareVariable:
    case EsOpcode::DeclareVariableIndirect:
    case EsOpcode::DeleteName: return ExecuteNameAccess(instruction);

    case EsOpcode::GetElement:
      if (Top().IsString() && TryGetByName(sp_, *frame.code, runtime)) {
        --sp_;
        return;
      }
      return ExecutePropertyAccess(instruction);
    case EsOpcode::GetProperty:
    case EsOpcode::PutProperty:
    case EsOpcode::PutElement:
    case EsOpcode::PutIndex:
    case EsOpcode::DeleteElement:
    case EsOpcode::In:
    case EsOpcode::HasProperty:
    case EsOpcode::HasOwnProperty:
    case EsOpcode::ForInPrepare:
    case EsOpcode::ForInNext:
    case EsOpcode::DefineGetter:
    case EsOpcode::DefineSetter:
    case EsOpcode::LookupGetter:
    case EsOpcode::LookupSetter: return ExecutePropertyAccess(instruction);

    default:
      const EsOperandKind kind = EsInfoOf(opcode).operand;
      if (kind >= EsOperandKind::Forward && kind <= EsOperandKind::Label) return Branch(instruction);
      const bool is_operator = opcode >= EsOpcode::ToString && opcode <= EsOpcode::TestGlobalEval;
      return is_operator ? ExecuteOperator(instruction) : ExecuteIntrinsic(instruction);
  }
}

void EsInterpreter::Branch(EsInstruction instruction) {
  Frame& frame = Current();
  const EsOpcode opcode = instruction.Opcode();
  const EsOperandKind kind = EsInfoOf(opcode).operand;
  const EsInstruction* const start = frame.code->words.data();
  const EsInstruction* const target = kind == EsOperandKind::Label     ? start + start[instruction.Operand()].Operand()
                                      : kind == EsOperandKind::Forward ? frame.pc + instruction.Operand()
                                                                       : frame.pc - instruction.Operand();
  if (opcode == EsOpcode::TryEnter || opcode == EsOpcode::TryEnterLong) return PushHandler(false, target);
  if (kind != EsOperandKind::Forward && !TakeStep()) return;
  if (opcode == EsOpcode::CallFinally || opcode == EsOpcode::CallFinallyBack || opcode == EsOpcode::CallFinallyLong)
    PushHandler(true, frame.pc);
  // The main loop runs the short conditional branches whenever there is a step left.
  if (EsInfoOf(opcode).pops == 0 || Pop().IsTrue() == (opcode == EsOpcode::JumpIfTrueLong)) frame.pc = target;
}

void EsInterpreter::RepeatAfter(Stop stop) {
  --Current().pc;
  stop_ = stop;
  steps_ = 0;
}

void EsInterpreter::ReleaseStack() {
  EsEngine* engine = EsEngine::TryGet();
  if (engine && stack_.size() == kFirstStackSize && engine->spare_stack.empty()) {
    engine->spare_stack = std::move(stack_);
  }
  stack_ = std::vector<EsValue>();
  sp_ = nullptr;
}

void EsInterpreter::GrowStack(size_t count) {
  const size_t needed = (sp_ - stack_.data()) + count;
  // The values above the stack pointer are never read before they are written, so a spare stack needs no clearing.
  if (EsEngine* engine = EsEngine::TryGet();
      stack_.empty() && needed <= kFirstStackSize && engine && !engine->spare_stack.empty()) {
    stack_ = std::move(engine->spare_stack);
    engine->spare_stack = std::vector<EsValue>();
    sp_ = stack_.data();
    return;
  }
  std::vector<EsValue> larger;
  const size_t size = std::max({needed, 2 * stack_.size(), kFirstStackSize});
  if (needed > kMaxStackSize) Abort(u"evaluation stack overflow");
  // A refusal raises: the script ends for want of memory, which is not an overflow of its own making.
  larger.resize(size);

  std::copy(stack_.data(), sp_, larger.data());
  const auto move = [&](EsValue*& pointer) { pointer = larger.data() + (pointer - stack_.data()); };
  move(sp_);
  for (Frame& frame : frames_) {
    move(frame.base);
    move(frame.floor);
    if (!frame.code->IsSlotForm() || frame.code->HasSlotsOnStack()) move(frame.locals);
  }
  stack_ = std::move(larger);
}

void EsInterpreter::AbortAsRequested() {
  const WideView reason = *std::exchange(requested_abort_, std::nullopt);
  if (reason.empty()) {
    abort_text_.clear();
    RaiseError(EsStatusAbort);
  }
  Abort(reason);
}

void EsInterpreter::Abort(WideView reason) {
  abort_text_ = Concat(u"Abort (", reason, u").\r\nScript terminated.");
  RaiseError(EsStatusAbort);
}

void EsInterpreter::Trace(EsHeap& heap) {
  heap.Mark(&runtime_);
  heap.Mark(this_);
  heap.Mark(result_);
  heap.Mark(host_call_restart_.value_or(EsValue()));
  access_.Trace(heap);
  for (EsObject* list : joining_) heap.Mark(list);
  for (const EsValue value : std::span(stack_.data(), sp_)) heap.Mark(value);
  for (const Handler& handler : handlers_) heap.Mark(handler.scope);
  for (const Frame& frame : frames_)
    for (EsCell* cell : std::initializer_list<EsCell*>{frame.code, frame.runtime, frame.scope, frame.arguments})
      heap.Mark(cell);
}

}  // namespace torvi
