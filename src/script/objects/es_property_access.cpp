/*
 * Carries out what scripts do to properties across prototypes, proxies and hosts, on behalf of the
 * runtime in caller_. An operation typically resolves an object to the one it stands for, checks
 * access, prefers what the object holds itself and then turns to the host. A host may suspend: its
 * object and restart value are stored here, the caller is told, and running the operation again
 * hands the value back to that host. Reads can fill an EsCachedRead and listings of keys are kept
 * by shape, both valid while the generation they depend on stands.
 */
#include "script/objects/es_property_access.h"

#include <unordered_set>

#include "script/es_conversions.h"
#include "script/es_engine.h"
#include "script/objects/es_hosted_object.h"

namespace torvi {
void EsPropertyAccess::RequireAccess(const EsObject& object) const {
  if (!MayUse(object)) EsThrowError(EsErrorKind::ReferenceError);
}

// An empty optional means that a host suspended the read. Absent means that nothing on the chain
// has the property, and becomes undefined here.
std::optional<EsValue> EsPropertyAccess::Get(EsObject& object, EsKey key) {
  std::optional<EsValue> value = GetIfAny(object, key);
  return value && value->IsAbsent() ? EsValue() : value;
}

std::optional<EsValue> EsPropertyAccess::GetAndKeep(EsObject& object, EsAtom* name, EsCachedRead& keep) {
  const std::optional<EsValue> value = GetIfAny(object, name, &keep);
  return value && value->IsAbsent() ? EsValue() : value;
}

std::optional<EsValue> EsPropertyAccess::GetIfAny(EsObject& object, EsKey key, EsCachedRead* keep) {
  // Only host objects are watched for new and removed properties, and a forwarding prototype may forward elsewhere
  // next time.
  const auto keeps = [&](EsObject& holder, const EsObject* before_forwarding) {
    // A null before_forwarding stands for the first object, which may forward because the kept
    // read stores its resolved form. Those further up must have been reached without forwarding.
    EsHostObject* host = HostOf(holder);
    return host && host->GetRuntime() == caller_ && (!before_forwarding || before_forwarding == &holder);
  };
  EsObject* first = nullptr;
  const uint64_t generation = EsCachedRead::Generation();
  // A lazy name has to pass through Refresh at each read, and a restarted read skips the suspended
  // host's own slots, so neither may be kept.
  if (keep && (!key.name || key.name->names_lazy || suspended_host_)) keep = nullptr;
  for (EsObject* holder = &object; holder; holder = holder->Prototype()) {
    EsObject* const unresolved = holder;
    holder = &holder->ResolveHost();
    if (!first) first = holder;
    if (keep && !keeps(*holder, holder == first ? nullptr : unresolved)) keep = nullptr;
    // A restarted read goes straight back to the host that suspended it, even if the object has
    // gained the property meanwhile.
    const EsSlot slot = holder == suspended_host_ ? EsSlot()
                        : key.name                ? holder->FindOwn(key.name)
                                                  : holder->FindOwn(key);
    if (slot) {
      RequireAccess(*holder);
      // Resolving and initializing the hosts on the way may have changed what was kept before.
      if (keep && !slot.value->IsInternal() && generation == EsCachedRead::Generation())
        *keep = {generation, first, key.name, caller_, slot.value};
      return *slot.value;
    }
    EsHostObject* host = HostOf(*holder);
    if (!host) continue;
    // A host that rules the name out is not asked, and keep survives, so a value found further up
    // can still be kept. Indexes and a suspended host skip this shortcut.
    const bool passes_by = key.name && holder != suspended_host_ && !host->MayFindName(*key.name);
    if (!passes_by) {
      // Only the host of the object itself answers before anything else of the object's could.
      EsCachedRead* const keep_getter = holder == first ? keep : nullptr;
      // Once a host has been asked, nothing behind it may be kept, since next time the host might
      // answer by itself.
      keep = nullptr;
      // Absent alone lets the walk go on. An empty optional has to end it, or a prototype would
      // supply a value while the host's answer is still to come.
      if (const auto value = AskHost(*holder, object, key); !value || !value->IsAbsent()) {
        // A name is certain here, because keep was dropped at the start for indexes. The kept read
        // has a getter but no first object or value slot, and is meant for GetByKeptGetter.
        if (keep_getter && value && generation == EsCachedRead::Generation())
          if (const EsHostGetter getter = host->GetterFor(*key.name))
            *keep_getter = {generation, nullptr, key.name, caller_, nullptr, getter};
        return value;
      }
    }
    // A host prototype makes its own decision.
    if (!holder->Prototype() || !holder->Prototype()->HasHost()) RequireAccess(*holder);
  }
  return EsValue::Absent();
}

// Empty here means that the kept getter does not apply or gave no text, not that a host suspended,
// so the caller has to make the full read.
std::optional<EsValue> EsPropertyAccess::GetByKeptGetter(const EsCachedRead& read, EsObject& object) {
  if (read.generation != EsCachedRead::Generation() || read.caller != caller_ || suspended_host_) return std::nullopt;
  EsHostObject* host = HostOf(object);
  // What the object holds itself comes before its host, and only the hosts of the caller's runtime answer unchecked.
  if (!host || host->GetRuntime() != caller_ || object.FindOwn(read.name)) return std::nullopt;
  const std::optional<WideView> text = read.getter(*host, *read.name);
  if (!text) return std::nullopt;
  return EsValue(static_cast<EsHostedObject&>(object).StringFromHost(read.name, *text));
}

// Passes over the object's own properties and its prototypes. An object without a host gives
// undefined, and an empty optional still means a suspended read.
std::optional<EsValue> EsPropertyAccess::GetFromHost(EsObject& object, EsKey key) {
  EsObject& holder = object.ResolveHost();
  const std::optional<EsValue> value = HostOf(holder) ? AskHost(holder, object, key) : EsValue();
  return value && value->IsAbsent() ? EsValue() : value;
}

std::optional<EsValue> EsPropertyAccess::AskHost(EsObject& holder, EsObject& receiver, EsKey key) {
  // Taken before the host is called, since that clears suspended_host_ and lets the host suspend
  // anew during this call. The access below points into it, so it must outlive the call.
  const std::optional<EsExportedValue> restart = TakeRestart(holder);
  const EsHostAccess access{*caller_, receiver, restart ? &*restart : nullptr, key.name};
  EsHostObject& host = *HostOf(holder);
  EsExportedValue value;
  switch (key.name ? host.GetName(key.name->Text(), &value, access) : host.GetIndex(key.index, &value, access)) {
    case EsGetResult::NotFound: return EsValue::Absent();
    case EsGetResult::Found: {
      const auto* text = std::get_if<WideString>(&value);
      // Only the text of a named property can reuse the holder's last string. An indexed text is
      // imported afresh.
      if (!text || !key.name) return EsValueImport(value);
      return EsValue(static_cast<EsHostedObject&>(holder).StringFromHost(key.name, *text));
    }
    // For a suspended read, value is no result but what the host wants handed back at the restart.
    case EsGetResult::Suspend: Suspend(holder, value); break;
    case EsGetResult::SecurityError: EsThrowError(EsErrorKind::ReferenceError);
    case EsGetResult::NoMemory: RaiseOutOfMemory();
    case EsGetResult::Exception: EsThrow(EsValueImport(value));
  }
  return std::nullopt;
}

EsPropertyAccess::PutOutcome EsPropertyAccess::Put(EsObject& receiver, EsKey key, EsValue value) {
  EsObject& object = receiver.ResolveHost();
  // A property that the object holds is written without telling the host. FindOwn also finds
  // nothing when the caller may not use the object, so that write goes to the host, and
  // RequireAccess meets it if the host does not handle it.
  if (HostOf(object) && (&object == suspended_host_ || !FindOwn(object, key))) return PutToHost(object, key, value);
  // Turning an object into a number may run script, so the caller does that and puts the result.
  // Nothing has been written yet.
  if (value.IsObject() && EsArray::Describes(object) && key.name == EsPredefined().length)
    return PutOutcome::NeedsNumber;
  object.PutProperty(key, value);
  return PutOutcome::Done;
}

EsPropertyAccess::PutOutcome EsPropertyAccess::PutToHost(EsObject& receiver, EsKey key, EsValue value) {
  EsObject& object = receiver.ResolveHost();
  if (!HostOf(object)) return PutOutcome::Done;
  const std::optional<EsExportedValue> restart = TakeRestart(object);
  const EsHostAccess access{*caller_, object, restart ? &*restart : nullptr, key.name};
  EsPutResult result = TellHost(object, key, value, access);
  // A boolean can be made on the spot even from an object, as that runs no script. Strings and
  // numbers made from objects may, so those two cases return to the caller first.
  if (result == EsPutResult::NeedBoolean) {
    result = TellHost(object, key, EsValue::Boolean(EsToBoolean(value)), access);
  } else if (result == EsPutResult::NeedString) {
    if (value.IsObject()) return PutOutcome::NeedsString;
    result = TellHost(object, key, EsValue(EsToString(value)), access);
  } else if (result == EsPutResult::NeedNumber) {
    if (value.IsObject()) return PutOutcome::NeedsNumber;
    result = TellHost(object, key, EsValue::Number(EsToNumber(value)), access);
  }
  // What the host does not handle becomes an ordinary property of the object.
  if (result == EsPutResult::NotHandled) {
    RequireAccess(object);
    object.PutProperty(key, value);
  }
  return result == EsPutResult::Suspend ? PutOutcome::Suspended
         : result == EsPutResult::Yield ? PutOutcome::Yield
                                        : PutOutcome::Done;
}

EsPutResult EsPropertyAccess::TellHost(EsObject& object, EsKey key, EsValue value, const EsHostAccess& access) {
  EsHostObject& host = *HostOf(object);
  EsExportedValue exported = EsValueExport(value);
  const EsPutResult result =
      key.name ? host.PutName(key.name->Text(), exported, access) : host.PutIndex(key.index, exported, access);
  if (result == EsPutResult::SecurityError) EsThrowError(EsErrorKind::ReferenceError);
  if (result == EsPutResult::NoMemory) RaiseOutOfMemory();
  // The variable that carried the value in also brings the host's reply out: here the thrown
  // value, below the restart value.
  if (result == EsPutResult::Exception) EsThrow(EsValueImport(exported));
  if (result == EsPutResult::Suspend) Suspend(object, exported);
  return result;
}

std::optional<EsExportedValue> EsPropertyAccess::TakeRestart(const EsObject& holder) {
  // Other hosts on the way leave the restart value for the one that suspended. Clearing the
  // pointer makes sure it is handed over once.
  if (suspended_host_ != &holder) return std::nullopt;
  suspended_host_ = nullptr;
  return EsValueExport(restart_value_);
}

void EsPropertyAccess::Suspend(EsObject& holder, const EsExportedValue& restart) {
  // Held as an engine value, so that Trace can keep it alive until the restart.
  restart_value_ = EsValueImport(restart);
  suspended_host_ = &holder;
}

EsAccessorPair* EsPropertyAccess::FindAccessor(EsObject& object, EsKey key) {
  // DefineAccessor sets these flags, so a name that was never given an accessor costs no walk up
  // the prototypes.
  if (suspended_host_ || !(key.name ? key.name->names_accessor : EsEngine::Get().has_index_accessors)) return nullptr;
  for (EsObject* holder = &object; holder; holder = holder->Prototype()) {
    holder = &holder->ResolveHost();
    if (!MayUse(*holder)) break;
    // The nearest property decides. If it is an ordinary one the result is null, and an accessor
    // further up stays hidden.
    if (const EsSlot slot = holder->FindOwn(key)) return EsAccessorPair::In(*slot.value);
  }
  return nullptr;
}

EsAccessorPair& EsPropertyAccess::DefineAccessor(EsObject& receiver, EsKey key) {
  EsObject& object = receiver.ResolveHost();
  RequireAccess(object);
  const EsSlot slot = object.FindOwn(key);
  // A getter and a setter defined one after the other for the same key thus end up in one pair.
  if (slot && slot.value->IsInternal()) return *EsAccessorPair::In(*slot.value);
  const bool host_refuses = key.name && object.HasHost() && !object.GetHostObject()->AllowOverride(key.name->Text());
  if (host_refuses || slot.attributes.Has({EsPropertyAttribute::ReadOnly, EsPropertyAttribute::DontDelete}))
    EsThrowError(EsErrorKind::TypeError);

  auto* accessor = EsHeap::New<EsAccessorPair>();
  (key.name ? key.name->names_accessor : EsEngine::Get().has_index_accessors) = true;
  // An element of an arguments object may be a variable, which must never hold an accessor.
  if (!key.name) object.DeleteProperty(key);
  object.PutProperty(key, EsValue::Internal(accessor));
  // A value that a read kept may have become the accessor in its slot.
  EsCachedRead::ForgetAll();
  return *accessor;
}

bool EsPropertyAccess::Has(EsObject& object, EsKey key) {
  for (EsObject* holder = &object; holder; holder = holder->Prototype()) {
    holder = &holder->ResolveHost();
    // A suspended host counts as having the property, so it is not asked again here and its
    // restart value stays in store.
    if (holder == suspended_host_ || holder->FindOwn(key) || HostHas(*holder, key)) return true;
  }
  return false;
}

EsSlot EsPropertyAccess::FindOwn(EsObject& receiver, EsKey key) {
  EsObject& object = receiver.ResolveHost();
  return MayUse(object) ? object.FindOwn(key) : EsSlot();
}

bool EsPropertyAccess::HostHas(EsObject& object, EsKey key) {
  EsHostObject* host = HostOf(object.ResolveHost());
  if (!host) return false;
  const EsHostAccess access{*caller_, object, nullptr, key.name};
  // The null pointer asks for existence without a value. Any answer other than Found, a suspension
  // included, counts as no.
  return (key.name ? host->GetName(key.name->Text(), nullptr, access) : host->GetIndex(key.index, nullptr, access)) ==
         EsGetResult::Found;
}

bool EsPropertyAccess::Remove(EsObject& receiver, EsKey key) {
  EsObject& object = receiver.ResolveHost();
  RequireAccess(object);
  EsHostObject* host = HostOf(object);
  // A property that the object holds is deleted there without telling the host, which is asked
  // only for what the object lacks.
  if (!host || object.FindOwn(key)) return object.DeleteProperty(key);
  return key.name ? host->DeleteName(key.name->Text(), *caller_) : host->DeleteIndex(key.index, *caller_);
}

void EsPropertyAccess::Enumerate(EsObject& object, EsArray& keys) {
  // A host's listing may enter here again, which then gathers in a vector of its own.
  std::vector<EsKey> found = std::move(enumerated_);
  // The keys of the last listing are still in the vector. Clearing drops them but keeps the room
  // they took.
  found.clear();
  int contributors = 0;
  for (EsObject* holder = &object; holder; holder = holder->Prototype()) {
    holder = &holder->ResolveHost();
    // Ends the listing instead of skipping one object, so the prototypes behind it are left out as
    // well.
    if (!MayUse(*holder)) break;
    const size_t count_before = found.size();
    EsHostObject* host = HostOf(*holder);
    // The order of these four steps is the order of the result: for each object, indexes before
    // names, and its own before its host's.
    if (!holder->Elements().IsEmpty())
      for (const uint32_t index : holder->Elements().Indexes()) found.emplace_back(index);
    if (host)
      for (const uint32_t index : host->GetIndexes(*caller_)) found.emplace_back(index);
    if (const EsShape* const shape = holder->Properties().Shape())
      for (EsAtom* const name : shape->ListedNames()) found.emplace_back(name);
    if (host)
      for (const WideString& name : host->GetPropertyNames(*caller_)) found.emplace_back(EsAtom::FromText(name));
    // One plain object with three names and empty prototypes gives 1, and the search for repeats
    // is skipped. A host object with names gives 2 by itself, because its host may list what the
    // object also holds.
    contributors += (found.size() > count_before) + (host != nullptr);
  }

  keys.Elements().Reserve(keys.Length() + found.size());
  if (contributors == 1) {
    for (const EsKey key : found) keys.Append(key.name ? EsValue(key.name) : EsValue::Integer(key.index));
  } else {
    std::unordered_set<const EsAtom*> seen_names;
    std::unordered_set<uint32_t> seen_indexes;
    // An insertion succeeds the first time a key is met, so a repeated key keeps the place given
    // by the nearest object.
    for (const EsKey key : found)
      if (key.name ? seen_names.insert(key.name).second : seen_indexes.insert(key.index).second)
        keys.Append(key.name ? EsValue(key.name) : EsValue::Integer(key.index));
  }
  // A very large listing gives its room back.
  if (found.capacity() <= kKeptEnumeration) enumerated_ = std::move(found);
}

// Gives the shape if it alone tells which keys the object itself lists, otherwise null. Hosts and
// elements anywhere on the chain rule that out, as no shape records them. The caller must pass
// inherits_names as false, since it is only ever raised.
const EsShape* EsPropertyAccess::ListingShape(EsObject& object, bool& inherits_names) {
  if (object.HasHost() || !object.Elements().IsEmpty()) return nullptr;
  const EsShape* const shape = object.Properties().Shape();
  if (!shape || !shape->IsShared()) return nullptr;
  for (EsObject* holder = object.Prototype(); holder; holder = holder->Prototype()) {
    if (holder->HasHost() || !holder->Elements().IsEmpty()) return nullptr;
    const EsShape* const inherited = holder->Properties().Shape();
    inherits_names = inherits_names || (inherited && !inherited->ListedNames().empty());
  }
  return shape;
}

// Hands out the stored array itself, so changing it would change later listings. Null tells the
// caller to enumerate.
EsArray* EsPropertyAccess::KeptKeys(EsObject& object) {
  bool inherits_names = false;
  const EsShape* const shape = ListingShape(object, inherits_names);
  if (!shape) return nullptr;
  const KeptListing& kept = KeptListingFor(*shape);
  // The entry chosen for this shape may hold the listing of another.
  if (kept.shape != shape) return nullptr;
  // What the prototypes list holds while they are the same and none of them has changed since.
  if ((inherits_names || kept.prototype) &&
      (kept.prototype != object.Prototype() || kept.generation != EsCachedRead::Generation()))
    return nullptr;
  return kept.keys;
}

void EsPropertyAccess::KeepKeys(EsObject& object, EsArray& keys) {
  bool inherits_names = false;
  const EsShape* const shape = ListingShape(object, inherits_names);
  if (!shape) return;
  KeptListing& kept = KeptListingFor(*shape);
  // Assigning the whole entry also clears the prototype left by an earlier listing, which KeptKeys
  // tests for null.
  kept = {shape, &keys};
  // The shape is enough without inherited names. Should a prototype gain a listed name later,
  // KeptKeys finds names inherited but no prototype kept, and refuses.
  if (!inherits_names) return;
  // Adding a property to a watched object calls ForgetAll, which makes the generation stored below
  // out of date and so ends the listing.
  for (EsObject* holder = object.Prototype(); holder; holder = holder->Prototype()) holder->Properties().Watch();
  kept.prototype = object.Prototype();
  kept.generation = EsCachedRead::Generation();
}

void EsPropertyAccess::Trace(EsHeap& heap) const {
  heap.Mark(suspended_host_);
  if (suspended_host_) heap.Mark(restart_value_);
  for (const KeptListing& kept : kept_listings_) {
    // Keeping the shape alive also keeps its address from passing to a new shape, which the
    // comparison in KeptKeys would take for the old one.
    heap.Mark(const_cast<EsShape*>(kept.shape));
    heap.Mark(kept.keys);
  }
}

}  // namespace torvi
