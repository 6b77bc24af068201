/*
 * Runs the instructions that find, read, write, declare, delete and enumerate names and
 * properties. A name is first traced through the scope links, from the innermost outward, to the
 * object that holds it; from there it is handled much like a property of that object. A read
 * without a value, or a write reported as Suspended, makes the instruction run again later, so its
 * operands have to stay on the stack until the access has succeeded. Where a property turns out to
 * hold a getter or setter, the call goes through CallHelper, and a getter's result lands in a
 * stack slot chosen beforehand.
 */
#include "script/es_conversions.h"
#include "script/es_engine.h"
#include "script/interpreter/es_interpreter.h"

namespace torvi {

// The operands of an indirect form lie above those of the plain one, so each case passes
// operand_count on to have them removed with its own.
void EsInterpreter::ExecuteNameAccess(EsInstruction instruction) {
  const EsOpcode opcode = instruction.Opcode();
  const EsFunctionCode& code = *Current().code;
  // An indirect form has the name's index on the stack, below a count of scopes that are known to lack the name.
  const bool indirect = EsInfoOf(opcode).operand != EsOperandKind::Variable;
  // DeclareVariableIndirect has the index alone; the other indirect forms have the count on top
  // and the index in Top(1).
  const int operand_count = !indirect ? 0 : opcode == EsOpcode::DeclareVariableIndirect ? 1 : 2;
  const uint32_t index = indirect ? EsToUint32(Top(operand_count - 1)) : instruction.Index();
  // The index may come from the stack, and Constant casts without a check of its own visible here,
  // so range and kind are settled first.
  if (index >= code.constants.size() || code.constants[index]->Kind() != EsCellKind::Atom) Abort();
  EsAtom* const name = code.Constant<EsAtom>(index);

  switch (opcode) {
    case EsOpcode::PutName:
    case EsOpcode::PutNameIndirect: {
      const EsScopeLink* link = FindInScope(name);
      // A name that no scope has is written to the runtime, the global object. The value lies just
      // below the name's operands, at depth operand_count, and goes with them.
      return PutProperty(link ? *link->object : *Current().runtime, name, operand_count + 1, operand_count);
    }
    case EsOpcode::ResolveBase:
    case EsOpcode::ResolveBaseIndirect: {
      const EsScopeLink* link = FindInScope(name);
      // False marks an unresolved name, which no scope object can be mistaken for.
      return Replace(operand_count, link ? EsValue(link->object) : EsValue::Boolean(false));
    }
    case EsOpcode::DeleteName: {
      const EsScopeLink* link = FindInScope(name);
      // Deleting a name that no scope has succeeds, as the language defines it.
      return Push(EsValue::Boolean(!link || access_.Remove(*link->object, name)));
    }
    case EsOpcode::DeclareVariable:
    case EsOpcode::DeclareVariableIndirect:
      sp_ -= operand_count;
      return DeclareVariable(name, index, instruction.Count());
    default: return GetName(name, opcode, operand_count);
  }
}

// The innermost object with the name wins, so it shadows outer ones. Links without an object are
// passed over; null means that no scope has the name.
EsScopeLink* EsInterpreter::FindInScope(EsAtom* name) {
  EsScopeLink* link = Current().scope;
  while (link && !(link->object && access_.Has(*link->object, name))) link = link->outer;
  return link;
}

// Ends in one of three states for DeliverName: a null link if nobody has the name, a link without
// a value if the read has to wait, and a link with a value if it is done.
void EsInterpreter::GetName(EsAtom* name, EsOpcode opcode, int operand_count) {
  std::optional<EsValue> value;
  const EsScopeLink* link = Current().scope;
  for (; link; link = link->outer) {
    if (!link->object) continue;
    // The global object, which is often a host's, is asked once rather than whether it has the name and then for
    // it. That is the same unless the caller may not use it, when asking whether it has the name is no error.
    if (!link->outer && access_.MayUse(link->object->ResolveHost())) {
      value = access_.GetIfAny(*link->object, name);
      // Absent means that the last object in the chain lacks the name, so the link is cleared to
      // report it as not found.
      if (value && value->IsAbsent()) link = nullptr;
      break;
    }
    if (access_.Has(*link->object, name)) {
      value = access_.Get(*link->object, name);
      break;
    }
  }
  DeliverName(link, value, name, opcode, operand_count);
}

// Asks the given link alone. It matches GetName only if no inner scope has the name and the caller
// may use the global object; neither is checked here. No operands are removed, so the name must
// come from the instruction.
void EsInterpreter::GetGlobalFromHost(const EsScopeLink& global, EsAtom* name, EsOpcode opcode) {
  const std::optional<EsValue> value = access_.GetIfAny(*global.object, name);
  DeliverName(value && value->IsAbsent() ? nullptr : &global, value, name, opcode, 0);
}

void EsInterpreter::DeliverName(const EsScopeLink* link, std::optional<EsValue> value, EsAtom* name, EsOpcode opcode,
                                int operand_count) {
  // The link is tested before the value, because a name that was not found has no value either and
  // would otherwise be taken for a read that has to wait.
  if (!link && opcode == EsOpcode::GetNameOrUndefined) return Push({});
  if (!link) EsThrowError(EsErrorKind::ReferenceError, name->Text());
  if (!value) return RepeatAfter(Stop::Suspended);

  // With no operands this pushes a fresh slot, otherwise it turns the indirect operands into one.
  Replace(operand_count, {});
  // This reference is used after the Push below, so pushing must not move the stack.
  EsValue& place = Top();
  // A getter is called on the object that holds the name, even where the base pushed for a call is
  // null.
  const EsValue base(link->object);
  if (EsInfoOf(opcode).pushes == 2)
    Push(link->role == EsScopeLink::Role::Plain && link->outer ? base : EsValue::Null());
  DeliverValue(place, base, *value);
}

void EsInterpreter::DeclareVariable(EsAtom* name, uint32_t name_index, uint32_t flags) {
  // Climbs to the nearest link that takes variables, or to the outermost one if there is none. The
  // scope must not be null.
  const EsScopeLink* link = Current().scope;
  while (link->role != EsScopeLink::Role::Variables && link->outer) link = link->outer;
  EsObject& variables = link->object->ResolveHost();
  const EsPropertyTable& properties = variables.Properties();
  const EsShape* const shape = properties.Shape();
  // An object of the shape that the last one declared here had lacks the name as that one did, since a shared shape
  // never changes, and takes the same shape with it. Neither a host's object nor a global one is kept.
  const bool keeps = !variables.HasHost() && !properties.IsWatched();
  // The slot belongs to the name's constant, so all declarations of that name in this code share
  // it.
  EsCachedSlot& kept = Current().code->CachedDeclarationAt(name_index);
  // A null shape is a legitimate key, so added is what shows that the slot is filled. Here
  // position holds the declaration's flags, since other flags would lead to another shape.
  if (keeps && kept.added && kept.shape == shape && kept.name == name && kept.position == flags) {
    properties.AddAlong(*kept.added, {});
    return;
  }
  // Declaring a variable again leaves its value alone, and a host may refuse to have one of its
  // names overridden.
  if (variables.FindOwn(name) || (variables.HasHost() && !variables.GetHostObject()->AllowOverride(name->Text())))
    return;
  EsPropertyAttributes attributes;
  attributes.Set(EsPropertyAttribute::DontEnum, flags & kEsDeclareDontEnum);
  attributes.Set(EsPropertyAttribute::DontDelete, flags & kEsDeclareDontDelete);
  properties.Add(name, {}, attributes);
  // Both shapes must be shared: one that can still change would prove nothing about the names it
  // lacks.
  if (keeps && (!shape || shape->IsShared()) && properties.Shape()->IsShared())
    kept = {shape, name, flags, properties.Shape()};
}

void EsInterpreter::ExecutePropertyAccess(EsInstruction instruction) {
  const auto name = [&] { return Current().code->Constant<EsAtom>(instruction.Operand()); };
  const auto key_at = [&](int depth) { return EsToPropertyKey(Top(depth)); };
  switch (instruction.Opcode()) {
    case EsOpcode::GetProperty: return GetProperty(Top(), name(), 1);
    case EsOpcode::GetElement:
      // The code may leave the key's conversion to the read or write, which checks the base first.
      if (Top().IsObject() && !Top(1).IsNullOrUndefined()) return ConvertAndRepeat(Top(), EsHint::String);
      return GetProperty(Top(1), key_at(0), 2);
    case EsOpcode::PutProperty: return PutProperty(BaseObject(Top(1), name()), name(), 2);
    // The last argument counts the slots the write frees: value and base here, and the key as well
    // for PutElement.
    case EsOpcode::PutIndex:
      return PutProperty(BaseObject(Top(1), EsKey(instruction.Operand())), EsKey(instruction.Operand()), 2);
    case EsOpcode::PutElement:
      // The value is on top, the key below it and the base at the bottom. Under a null or
      // undefined base the key is left alone, so that its conversion runs no script before the
      // error.
      if (Top(1).IsObject() && !Top(2).IsNullOrUndefined()) return ConvertAndRepeat(Top(1), EsHint::String);
      return PutProperty(BaseObject(Top(2), key_at(1)), key_at(1), 3);
    case EsOpcode::DeleteElement:
      // On a base that isn't an object there is nothing to delete, and the answer is true.
      return Replace(2, EsValue::Boolean(!Top(1).IsObject() || access_.Remove(ToObject(Top(1)), key_at(0))));
    // The operands follow the source order, key in object, so the object is on top.
    case EsOpcode::In: return Replace(2, EsValue::Boolean(access_.Has(ToObject(Top()), key_at(1))));
    case EsOpcode::HasProperty: return Replace(1, EsValue::Boolean(access_.Has(ToObject(Top()), name())));
    case EsOpcode::HasOwnProperty: {
      const EsSlot slot = access_.FindOwn(ToObject(Top(1)), key_at(0));
      // With a nonzero operand, a property marked hidden counts as missing.
      return Replace(2, EsValue::Boolean(slot && !(instruction.Operand() && slot.attributes.Has(kEsHidden))));
    }
    case EsOpcode::ForInPrepare: {
      EsObject& object = ToObject(Top());
      // A kept list may serve several loops over the object, so it must not be changed while
      // stepping through it.
      EsArray* keys = access_.KeptKeys(object);
      if (!keys) {
        keys = Current().runtime->NewArray();
        access_.Enumerate(object, *keys);
        access_.KeepKeys(object, *keys);
      }
      return Replace(1, EsValue(keys));
    }
    case EsOpcode::ForInNext: {
      const EsValue* key = ToObject(Top(1)).Elements().Find(EsToUint32(Top()));
      // False ends the loop; it comes up past the last key and at an empty element.
      return Replace(2, key && !key->IsInternal() ? *key : EsValue::Boolean(false));
    }
    case EsOpcode::DefineGetter:
    case EsOpcode::DefineSetter: {
      EsAccessorPair& accessor = access_.DefineAccessor(ToObject(Top(2)), key_at(1));
      (instruction.Opcode() == EsOpcode::DefineGetter ? accessor.getter : accessor.setter) = Top();
      // The object stays on the stack for the next accessor or property.
      sp_ -= 2;
      return;
    }
    default: {
      const EsHelper helper =
          instruction.Opcode() == EsOpcode::LookupGetter ? EsHelper::LookupGetter : EsHelper::LookupSetter;
      // Once the key is off, the object is on top, and its slot receives the result.
      const EsValue key = Pop();
      return CallHelper(helper, {Top(), key}, &Top());
    }
  }
}

// A primitive gets its wrapper object, as for "abc".length; null and undefined have none.
EsObject& EsInterpreter::NonObjectBase(EsValue base, EsKey key) {
  if (!base.IsNullOrUndefined()) return ToObject(base);
  const WideString name = key.name ? WideString(key.name->Text()) : FromLatin1(std::to_string(key.index));
  EsThrowError(EsErrorKind::TypeError);
}

void EsInterpreter::GetProperty(EsValue base, EsKey key, int operand_count) {
  const std::optional<EsValue> value = access_.Get(BaseObject(base, key), key);
  if (!value) return RepeatAfter(Stop::Suspended);
  // Leaves one slot, which may be the base's own; base is passed by value so that a getter still
  // gets it.
  sp_ -= operand_count - 1;
  DeliverValue(Top(), base, *value);
}

// Tries to answer from what ReadAndKeep stored for this index. On success the value overwrites
// base; false means that base is unchanged and the full read is still to be done.
bool EsInterpreter::TryKeptRead(EsValue& base, const EsFunctionCode& code, uint32_t index) {
  if (!code.cached_reads || !base.IsObject() || !base.AsObject()->HasHost()) return false;
  const EsCachedRead& read = code.CachedReadAt(index);
  // Most sites that read hosts' properties keep nothing, as a host answered them without a getter; they need no
  // forwarding.
  if (read.generation != EsCachedRead::Generation() || read.name != code.constants[index]) return false;
  EsObject& object = base.AsObject()->ResolveHost();
  if (read.getter) {
    const std::optional<EsValue> found = access_.GetByKeptGetter(read, object);
    if (!found) return false;
    base = *found;
    return true;
  }
  const EsValue* value = access_.FindKept(read, object);
  if (!value) return false;
  base = *value;
  return true;
}

void EsInterpreter::ReadAndKeep(EsValue base, EsFunctionCode& code, uint32_t index) {
  EsAtom* const name = code.Constant<EsAtom>(index);
  if (!base.IsObject() || !base.AsObject()->HasHost() || !access_.Caller()) return GetProperty(base, name, 1);
  // The table is made at the first read worth keeping, so code that reads no host's properties
  // never has one.
  if (!code.cached_reads) code.MakeCachedReads();
  const std::optional<EsValue> value = access_.GetAndKeep(*base.AsObject(), name, code.CachedReadAt(index));
  if (!value) return RepeatAfter(Stop::Suspended);
  DeliverValue(Top(), base, *value);
}

/// Puts what a property holds on the stack, or has its getter do so.
void EsInterpreter::DeliverValue(EsValue& place, EsValue base, EsValue value) {
  const EsAccessorPair* accessor = EsAccessorPair::In(value);
  // Filled before the getter runs, so an accessor pair never shows on the stack and one without a
  // getter reads as undefined.
  place = accessor ? EsValue() : value;
  if (accessor && !accessor->getter.IsUndefined()) CallHelper(EsHelper::CallGetter, {base, accessor->getter}, &place);
}

void EsInterpreter::PutProperty(EsObject& object, EsKey key, int operand_count, int value_depth) {
  // Copied now, because its slot is given up before the setter is called.
  const EsValue value = Top(value_depth);
  if (const EsAccessorPair* accessor = access_.FindAccessor(object, key)) {
    if (accessor->setter.IsUndefined()) EsThrowError(EsErrorKind::TypeError);
    sp_ -= operand_count;
    return CallHelper(EsHelper::CallSetter, {EsValue(&object), accessor->setter, value}, nullptr);
  }
  switch (access_.Put(object, key, value)) {
    // The write has happened, so the operands go and the instruction is not repeated; only the
    // loop is told to stop.
    case EsPropertyAccess::PutOutcome::Yield: stop_ = Stop::Suspended; [[fallthrough]];
    case EsPropertyAccess::PutOutcome::Done: sp_ -= operand_count; return;
    case EsPropertyAccess::PutOutcome::Suspended: return RepeatAfter(Stop::Suspended);
    // The value is converted in its slot and the write tried again, this time with a primitive.
    case EsPropertyAccess::PutOutcome::NeedsNumber: return ConvertAndRepeat(Top(value_depth), EsHint::Number);
    case EsPropertyAccess::PutOutcome::NeedsString: return ConvertAndRepeat(Top(value_depth), EsHint::String);
  }
}

}  // namespace torvi
