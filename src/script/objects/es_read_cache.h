#pragma once

#include <cstdint>
#include <optional>

#include "script/es_exported_value.h"

namespace torvi {

class EsAtom;
class EsHostObject;
class EsHostRuntime;
class EsObject;
class EsScopeLink;
class EsShape;
class EsValue;
enum class EsGetResult;

/// What a host gives to answer reads of a name for any host: the text that the host holds as the value, which stays
/// as it is until the read has copied it, or nothing for a host or a value that it cannot answer for, which the read
/// then asks in the general course.
using EsHostGetter = std::optional<WideView> (*)(EsHostObject& host, EsAtom& name);

/// What a read of a host object's property found, kept by the code that read it so that the next read of the same
/// object by the same caller goes straight to the slot. Reads of DOM methods pass by several hosts on the way to the
/// prototype that holds the method, and a loop that calls one asks for it every time round.
///
/// An entry holds while the generation is the one it was made in. The generation moves whenever the answer of such a
/// read may change: a property added to or removed from a host object, a prototype set, a host bound or moved to
/// another runtime, a collection, and whatever makes a host's MayFindName find a name that it did not.
///
/// A read that the object's own host answered keeps the host's getter instead, when it gave one: the next read there
/// calls it for whatever host object it reads, of the caller's runtime, that holds nothing of the name itself.
struct EsCachedRead {
  uint64_t generation = 0;
  EsObject* object = nullptr;  ///< The object read, after its forwarding; null with a getter.
  EsAtom* name = nullptr;
  EsHostRuntime* caller = nullptr;
  EsValue* value = nullptr;  ///< In the holder's own properties; null with a getter.
  EsHostGetter getter = nullptr;

  static uint64_t Generation() { return generation_; }
  /// Drops every entry.
  static void ForgetAll() { ++generation_; }

 private:
  static inline uint64_t generation_ = 1;
};

/// What a read or write of a global name found, kept by the code at that place: the slot of the global object's own
/// property, or for a read the object that the global object's host gave at once for a name it does not hold. It
/// holds while the generation is the one it was made in (a property added to or removed from a hosted global object
/// moves it, as its table is watched, and so does whatever could change the host's answer), the lookup starts from the
/// same scope, which passes no object before the global, and the global object forwards to the same object as before.
/// A global object without a host is kept only while its table is watched too, as a runtime's is.
///
/// A lookup that passed objects of variables (those of functions that call eval, and of the functions inside them)
/// keeps their shapes instead of the scope where it started: a later lookup there, from another call's scope, holds
/// when it passes as many objects of variables of the same shapes, which lack the name as those did, and ends at the
/// same global.
struct EsCachedName {
  static constexpr uint8_t kMaxPassed = 3;

  uint64_t generation = 0;
  EsScopeLink* scope = nullptr;   ///< Where the lookup started.
  EsScopeLink* global = nullptr;  ///< The link of the global object, the last of the scope.
  EsObject* object = nullptr;     ///< The global object, after its forwarding.
  EsHostRuntime* caller = nullptr;
  EsValue* value = nullptr;  ///< Null with `found`.
  EsObject* found = nullptr;
  /// Of the name among the constants of the code that keeps it.
  uint32_t name_index = 0;
  bool read_only = false;
  /// Of a global object without a host, and so a slot of its own.
  bool plain = false;
  /// Plain and not read-only: a write goes straight to the slot.
  bool plain_writable = false;
  /// How many objects of variables the lookup passed, and their shapes, which are shared ones.
  uint8_t passed_count = 0;
  const EsShape* passed[kMaxPassed] = {};
};

/// What a literal at one place of the code made last, and the size that its objects or arrays have grown to: the
/// object is looked at when the next is made, if no collection came between, as it may have been freed then.
struct EsLiteralSite {
  uint32_t position = UINT32_MAX;
  uint32_t size = 0;
  uint64_t collection = 0;
  EsObject* last = nullptr;
};

}  // namespace torvi
