/*
 * Finds, writes and deletes the properties that script objects hold themselves, names in the
 * property table and indexes in the elements. FindOwn is the centre: it asks the class for special
 * elements, lets Refresh bring a lazy name up to date, and returns a slot pointing at the live
 * value, which callers read or write in place. Arrays and wrappers join in by overriding these
 * hooks.
 */
#include "script/objects/es_object.h"

#include "script/es_conversions.h"
#include "script/es_engine.h"
#include "script/objects/es_function.h"
#include "script/objects/es_hosted_object.h"

namespace torvi {

std::string_view EsObject::GetClassName() const {
  constexpr std::string_view kNames[] = {"",       "Boolean", "Array", "Date", "Function", "String",
                                         "Number", "RegExp",  "Error", "Math", "Object",   "Object"};
  return kNames[static_cast<size_t>(class_id_)];
}

void EsObject::SetPrototype(EsObject* prototype) {
  // The loops over prototypes end at null, so a ring would keep them running. If b's prototype is
  // a, setting b as the prototype of a meets a at the second step, and the old prototype stays.
  for (const EsObject* each = prototype; each; each = each->prototype_)
    if (each == this) return;
  prototype_ = prototype;
  EsCachedRead::ForgetAll();
}

EsHostObject* EsObject::GetHostObject() const {
  return has_host_ ? static_cast<const EsHostedObject*>(this)->Host() : nullptr;
}

EsObject& EsObject::FollowHosts() {
  EsObject* object = this;
  while (object->has_host_) {
    EsHostObject& host = static_cast<EsHostedObject*>(object)->InitializedHost();
    if (!host.Forwards()) break;
    EsObject& target = host.GetTarget();
    // The exchange moves on to the target and yields the object before it. A host that names its
    // own object as the target ends the walk here.
    if (std::exchange(object, &target) == &target) break;
  }
  return *object;
}

EsSlot EsObject::FindOwn(EsKey key) {
  if (!key.name) {
    // A special element hides an ordinary one of the same index. For a String object of "abc",
    // index 1 gives "b", and elements_ is asked from index 3 on.
    if (const EsSlot special = HasPlainElements() ? EsSlot() : FindSpecialElement(key.index)) return special;
    return {elements_.Find(key.index)};
  }
  // Has to precede the Find, since Refresh may add the very property that is looked for.
  if (key.name->names_lazy) Refresh(key.name);
  return Properties().Find(key.name);
}

void EsObject::PutProperty(EsKey key, EsValue value, EsPropertyAttributes attributes) {
  EsArray* const array = Cast<EsArray>(EsValue(this));
  // An Array's length property is a copy that Refresh takes from array_length_, so a write must
  // reach the field itself.
  if (array && key.name == EsPredefined().length) return array->SetLength(value);
  if (const EsSlot slot = FindOwn(key)) {
    // For an arguments object the slot may be the parameter's own, and then this write changes the
    // variable too.
    if (!slot.attributes.Has(EsPropertyAttribute::ReadOnly) && !slot.value->IsInternal()) *slot.value = value;
  } else if (key.name) {
    if ((key.name->names_read_only || key.name->names_lazy) && InheritsReadOnly(key.name)) return;
    Properties().Add(key.name, value, attributes);
  } else {
    array ? array->PutElement(key.index, value) : elements_.Put(key.index, value);
  }
}

/// A write of a name that the object lacks is refused when the nearest prototype holding the name holds it read-only.
bool EsObject::InheritsReadOnly(EsAtom* name) {
  for (EsObject* holder = prototype_; holder; holder = holder->prototype_)
    if (const EsSlot slot = holder->FindOwn(EsKey(name))) return slot.attributes.Has(EsPropertyAttribute::ReadOnly);
  return false;
}

void EsObject::DefineProperty(EsAtom* name, EsValue value, EsPropertyAttributes attributes) {
  // Uses Find and not FindOwn, because Refresh calls this method and FindOwn would call Refresh
  // again.
  if (Properties().Find(name)) {
    Properties().Redefine(name, value, attributes);
  } else {
    Properties().Add(name, value, attributes);
  }
}

bool EsObject::DeleteProperty(EsKey key) {
  // A missing property counts as deleted, so !slot gives true for it and false for one marked
  // DontDelete.
  if (const EsSlot slot = FindOwn(key); !slot || slot.attributes.Has(EsPropertyAttribute::DontDelete)) return !slot;
  if (key.name) {
    Properties().Remove(key.name);
    return true;
  }
  // An argument that was deleted and then assigned again lives in elements_, so both places are
  // cleared.
  if (EsArguments* arguments = Cast<EsArguments>(EsValue(this))) arguments->Forget(key.index);
  elements_.Remove(key.index);
  return true;
}

EsValue EsObject::GetQuietly(EsKey key) {
  for (EsObject* holder = this; holder; holder = holder->prototype_)
    if (const EsSlot slot = holder->FindOwn(key)) return slot.value->IsInternal() ? EsValue() : *slot.value;
  return {};
}

std::optional<EsExportedValue> EsObject::GetName(WideView name) {
  const EsKey key = EsKey::FromString(*EsAtom::FromText(name));
  for (EsObject* holder = this; holder; holder = holder->prototype_)
    if (const EsSlot slot = holder->FindOwn(key)) return EsValueExport(*slot.value);
  return std::nullopt;
}

Status EsObject::PutName(WideView name, const EsExportedValue& value, EsPropertyAttributes attributes) {
  const Status status = TrapFrame::Run(
      [&] { PutProperty(EsKey::FromString(*EsAtom::FromText(name)), EsValueImport(value), attributes); });
  return status == EsStatusException ? STATUS_ERROR : status;
}

void EsObject::DeleteName(WideView name) { DeleteProperty(EsKey::FromString(*EsAtom::FromText(name))); }

void EsObject::RemoveOwnName(WideView name) {
  EsAtom* atom = EsAtom::FromText(name);
  if (Properties().Find(atom)) Properties().Remove(atom);
}

void EsObject::Trace(EsHeap& heap) {
  heap.Mark(prototype_);
  Properties().Trace(heap);
  elements_.Trace(heap);
}

EsArray* EsArray::Create(EsObject* prototype, uint32_t room) {
  if (room == 0) return EsHeap::New<EsArray>(prototype);
  // Room is not length: the new array has length 0 in each of the three cases.
  if (room <= kMostElementsInCell)
    return EsHeap::NewWithTail<EsArray>(EsDenseElements::InCellBytes(room), prototype, room);
  EsArray* const array = EsHeap::New<EsArray>(prototype);
  array->Elements().Reserve(room);
  return array;
}

void EsArray::SetLength(uint32_t length) {
  // Going from 5 to 2 removes the elements from index 2 on. Growing changes the number and makes
  // no elements.
  if (length < array_length_) Elements().RemoveFrom(length);
  array_length_ = length;
}

void EsArray::SetLength(EsValue length) {
  // The number must survive the conversion. 3 does, but 1.5 becomes 1 and -1 becomes 4294967295,
  // so both throw, and so does NaN, which equals nothing.
  if (EsToUint32(length) != EsToNumber(length)) EsThrowError(EsErrorKind::RangeError);
  SetLength(EsToUint32(length));
}

void EsArray::Refresh(EsAtom* name) {
  if (name == EsPredefined().length) DefineProperty(name, EsValue::Integer(array_length_), kEsHidden | kEsPermanent);
}

void EsWrapper::Trace(EsHeap& heap) {
  EsObject::Trace(heap);
  heap.Mark(value);
}

void EsWrapper::Refresh(EsAtom* name) {
  if (name == EsPredefined().length && value.IsString())
    DefineProperty(name, EsValue::Integer(value.AsString()->Length()), kEsConstant);
}

EsSlot EsWrapper::FindSpecialElement(uint32_t index) {
  if (!value.IsString() || index >= value.AsString()->Length()) return {};
  // A character of the string has no EsValue to point at, so this field lends its place. The next
  // lookup overwrites it.
  last_character_ = EsValue(value.AsString()->Substring(index, 1));
  return {&last_character_, kEsConstant};
}

}  // namespace torvi
