#pragma once

#include <cstdint>

namespace torvi {

class EsAtom;
class EsHostRuntime;
class EsObject;
class EsValue;

/// What a read of a host object's property found, kept by the code that read it so that the next read of the same
/// object by the same caller goes straight to the slot. Reads of DOM methods pass by several hosts on the way to the
/// prototype that holds the method, and a loop that calls one asks for it every time round.
///
/// An entry holds while the generation is the one it was made in. The generation moves whenever the answer of such a
/// read may change: a property added to or removed from a host object, a prototype set, a host bound or moved to
/// another runtime, a collection, and whatever makes a host's MayFindName find a name that it did not.
struct EsCachedRead {
  uint64_t generation = 0;
  EsObject* object = nullptr;  ///< The object read, after its forwarding.
  const EsAtom* name = nullptr;
  EsHostRuntime* caller = nullptr;
  EsValue* value = nullptr;  ///< In the holder's own properties.

  static uint64_t Generation() { return generation_; }
  /// Drops every entry.
  static void ForgetAll() { ++generation_; }

 private:
  static inline uint64_t generation_ = 1;
};

}  // namespace torvi
