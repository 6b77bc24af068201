#pragma once

#include <array>

#include "script/es_host_object.h"
#include "script/objects/es_hosted_object.h"
#include "script/objects/es_object.h"

namespace torvi {

class EsArray;

/// What one thread of script does to properties: it follows prototypes, asks hosts in the name of its runtime, and
/// remembers the access that a host suspended. A refusal is thrown as a ReferenceError.
class EsPropertyAccess {
 public:
  enum class PutOutcome { Done, Yield, Suspended, NeedsNumber, NeedsString };

  /// Without a caller, no host is asked.
  explicit EsPropertyAccess(EsHostRuntime* caller) : caller_(caller) {}

  /// The value, which may be an accessor pair; undefined when there is none; nothing when a host suspended.
  std::optional<EsValue> Get(EsObject& object, EsKey key);
  /// As Get, but Absent when neither the object nor its prototypes have the property.
  std::optional<EsValue> GetIfAny(EsObject& object, EsKey key) { return GetIfAny(object, key, nullptr); }
  /// As Get, keeping in `keep` where the value was found when a later read may go there at once: when only hosts
  /// that let the read pass by lay on the way to the host object that holds it, all of the caller's runtime.
  std::optional<EsValue> GetAndKeep(EsObject& object, EsAtom* name, EsCachedRead& keep);
  /// What `read` kept for a read of the forwarded object's property, whose name the caller has compared; null when
  /// it no longer holds.
  const EsValue* FindKept(const EsCachedRead& read, const EsObject& object) const {
    if (read.generation != EsCachedRead::Generation() || read.object != &object || read.caller != caller_)
      return nullptr;
    return suspended_host_ || read.value->IsInternal() ? nullptr : read.value;
  }
  /// What the getter that `read` kept gives for the forwarded object, whose name the caller has compared; nothing
  /// when the entry no longer holds or the getter declines the object.
  std::optional<EsValue> GetByKeptGetter(const EsCachedRead& read, EsObject& object);
  /// As Get, but passing over what the object itself stores, which may hide what its host supplies.
  std::optional<EsValue> GetFromHost(EsObject& object, EsKey key);
  /// Knows nothing of setters. The last two outcomes ask for the value as a primitive.
  PutOutcome Put(EsObject& object, EsKey key, EsValue value);
  PutOutcome PutToHost(EsObject& object, EsKey key, EsValue value);

  EsAccessorPair* FindAccessor(EsObject& object, EsKey key);
  /// Throws a TypeError when the property may not become one.
  EsAccessorPair& DefineAccessor(EsObject& object, EsKey key);

  bool Has(EsObject& object, EsKey key);
  /// Of the object's own storage; a host's object that the caller may not use has none.
  EsSlot FindOwn(EsObject& object, EsKey key);
  bool HostHas(EsObject& object, EsKey key);
  bool Remove(EsObject& object, EsKey key);
  /// Appends what a for-in loop visits: indexes as numbers, names as strings.
  void Enumerate(EsObject& object, EsArray& keys);
  /// What a for-in loop over the object visits, in an array that nobody may change, when one was kept: objects of one
  /// shared shape, without elements, whose prototypes have none, list the same names, while their prototypes are the
  /// same and have not changed since, or list nothing. Null when none was.
  EsArray* KeptKeys(EsObject& object);
  /// Keeps the array that Enumerate has just filled for the object, when KeptKeys may give it for the next loop.
  void KeepKeys(EsObject& object, EsArray& keys);

  EsHostRuntime* Caller() const { return caller_; }
  /// Whether the caller may use the object, whose own storage and host then answer as they are. Asked before most
  /// reads of a global or a host's property, so the common answers stay inline.
  bool MayUse(const EsObject& object) const {
    EsHostObject* host = HostOf(object);
    return !host || host->GetRuntime() == caller_ || host->CanAccess(*caller_);
  }
  /// Whether an access to the object waits for its host, which must then be asked again.
  bool IsSuspendedOn(const EsObject& object) const { return suspended_host_ == &object; }
  void Reset() { suspended_host_ = nullptr; }
  void Trace(EsHeap& heap) const;

 private:
  EsHostObject* HostOf(const EsObject& object) const {
    return caller_ && object.HasHost() ? static_cast<const EsHostedObject&>(object).Host() : nullptr;
  }
  void RequireAccess(const EsObject& object) const;
  std::optional<EsValue> GetIfAny(EsObject& object, EsKey key, EsCachedRead* keep);
  /// Absent when the host has no such property.
  std::optional<EsValue> AskHost(EsObject& holder, EsObject& receiver, EsKey key);
  EsPutResult TellHost(EsObject& object, EsKey key, EsValue value, const EsHostAccess& access);
  std::optional<EsExportedValue> TakeRestart(const EsObject& holder);
  void Suspend(EsObject& holder, const EsExportedValue& restart);

  /// Of the room for names, an enumeration keeps at most this much for the next.
  static constexpr size_t kKeptEnumeration = 1024;

  EsHostRuntime* caller_;
  EsObject* suspended_host_ = nullptr;
  EsValue restart_value_;
  /// The names an enumeration gathers, kept between enumerations for their room.
  std::vector<EsKey> enumerated_;
  /// The shape whose names, with those that the prototypes list, are what a for-in loop over the object lists, when it
  /// is a shared one; `inherits_names` is set when a prototype lists any.
  static const EsShape* ListingShape(EsObject& object, bool& inherits_names);
  /// A listing that takes names from prototypes keeps the first of them and the generation of kept reads, which every
  /// change to a watched object moves.
  struct KeptListing {
    const EsShape* shape = nullptr;
    EsArray* keys = nullptr;
    const EsObject* prototype = nullptr;
    uint64_t generation = 0;
  };
  static constexpr size_t kKeptListings = 4;
  KeptListing& KeptListingFor(const EsShape& shape) {
    return kept_listings_[(reinterpret_cast<uintptr_t>(&shape) / alignof(EsShape)) % kKeptListings];
  }
  /// Kept alive by Trace, so that no other shape can come to have the address of one here.
  std::array<KeptListing, kKeptListings> kept_listings_{};
};

}  // namespace torvi
