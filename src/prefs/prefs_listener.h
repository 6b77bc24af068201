#pragma once

#include <concepts>

#include "foundation/strings/wide_string.h"

namespace torvi {

enum class PrefsCollectionId {
  Core = 0,
  Network = 1,
  Display = 2,
  Doc = 3,
  FontsAndColors = 4,
  Viewers = 6,
  Files = 7,
  Script = 8,
  DevTools = 9,
};

/// Names one preference to a listener. Compare it with an enumerator: `pref == DisplayPref::Scale`.
struct PrefId {
  PrefsCollectionId collection;
  int index;

  template <typename Pref>
  requires std::same_as<decltype(CollectionOf(Pref{})), PrefsCollectionId>
  bool operator==(Pref pref) const { return collection == CollectionOf(pref) && index == static_cast<int>(pref); }
};

/// Hears of preference changes, synchronously. It must unregister before it is destroyed.
class PrefsListener {
 public:
  virtual ~PrefsListener() = default;
  virtual void StringPrefChanged(PrefId /*pref*/, WideView /*text*/) {}
  virtual void IntegerPrefChanged(PrefId /*pref*/, int /*value*/) {}
  virtual void HostOverrideChanged(PrefsCollectionId /*collection*/, WideView /*host*/) {}
};

}  // namespace torvi
