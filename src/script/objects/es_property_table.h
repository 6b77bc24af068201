#pragma once

#include <span>

#include "foundation/containers/flags.h"
#include "script/heap/es_string.h"
#include "script/objects/es_read_cache.h"

namespace torvi {

enum class EsPropertyAttribute : uint8_t { ReadOnly = 1, DontEnum = 2, DontDelete = 4 };
using EsPropertyAttributes = Flags<EsPropertyAttribute>;

inline constexpr EsPropertyAttributes kEsHidden = EsPropertyAttribute::DontEnum;
inline constexpr EsPropertyAttributes kEsPermanent = EsPropertyAttribute::DontDelete;
inline constexpr EsPropertyAttributes kEsConstant = kEsHidden | kEsPermanent | EsPropertyAttribute::ReadOnly;

struct EsProperty {
  EsAtom* name;  ///< Null once deleted.
  EsValue value;
  EsPropertyAttributes attributes;
};

/// An object's named properties in the order they were added. A few are searched one by one, more by a hash index.
class EsPropertyTable {
 public:
  /// Good until the next addition or removal.
  EsProperty* Find(const EsAtom* name) {
    if (!index_) {
      for (EsProperty& property : properties_)
        if (property.name == name) return &property;
      return nullptr;
    }
    for (uint32_t bucket = Hash(name); const uint32_t position = index_[bucket & mask_]; ++bucket)
      if (properties_[position - 1].name == name) return &properties_[position - 1];
    return nullptr;
  }

  /// The name must be new.
  void Add(EsAtom* name, EsValue value, EsPropertyAttributes attributes);
  void Remove(EsProperty& property);
  /// A host object's properties: a read that passed its host by may have found one of them, or gone past them, so
  /// every addition or removal drops the reads kept.
  void Watch() { watched_ = true; }
  bool IsWatched() const { return watched_; }
  /// Moves whenever a property is added, removed or defined anew, so that what was kept of a slot can be checked.
  uint32_t Version() const { return version_; }
  void NoteRedefinition() { ++version_; }

  std::span<const EsProperty> All() const { return properties_; }
  void Trace(EsHeap& heap) const {
    // The objects of a page's nodes mostly have no properties of their own.
    if (properties_.capacity() != 0) TraceProperties(heap);
  }

 private:
  void TraceProperties(EsHeap& heap) const;
  /// Atoms are compared by address, so the address is the hash, spread by Fibonacci hashing.
  static uint32_t Hash(const EsAtom* name) {
    constexpr uint64_t kGoldenRatio = 0x9E3779B97F4A7C15;
    return static_cast<uint32_t>(uint64_t{reinterpret_cast<uintptr_t>(name)} * kGoldenRatio >> 32);
  }
  void Grow();
  void Index(size_t position);

  std::vector<EsProperty> properties_;
  std::unique_ptr<uint32_t[]> index_;  ///< Positions counted from 1.
  uint32_t mask_ = 0;
  uint32_t version_ = 0;
  bool watched_ = false;
};

}  // namespace torvi
