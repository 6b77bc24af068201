#pragma once

#include <cstdint>
#include <vector>

#include "foundation/strings/wide_string.h"

namespace torvi {

class EsAtom;

/// The atoms of the engine, found by their text. Names are looked up at every identifier the compiler reads and at
/// every property that a computed string names, so the table is open: a power-of-two array of places, at most half
/// full, each keeping the hash of its atom's text beside it, searched place by place from the one the hash names.
class EsAtomTable {
 public:
  static uint32_t HashOf(WideView text);

  EsAtom* Find(WideView text, uint32_t hash) const;
  /// No atom of the same text may be in the table.
  void Add(EsAtom& atom, uint32_t hash);
  void Remove(const EsAtom& atom);

  /// Where the atom of a text of two units of names (letters, digits, "_" and "$") is found by its units alone, as
  /// the short words that a pattern picks out of a text again and again are: -1 for any other text.
  static int PairPlaceOf(WideView text);
  /// The atom at such a place, or null while there is none. The atom keeps its place only while it lives.
  EsAtom*& PairAt(int place);

  size_t Size() const { return count_; }
  size_t Capacity() const { return places_.size(); }
  /// Makes the array as small as the atoms in it allow.
  void Shrink();

 private:
  struct Place {
    EsAtom* atom = nullptr;
    uint32_t hash = 0;
  };
  static constexpr size_t kFirstCapacity = 256;

  size_t Mask() const { return places_.size() - 1; }
  void Resize(size_t capacity);
  void Put(EsAtom& atom, uint32_t hash);

  std::vector<Place> places_;
  size_t count_ = 0;
  /// Made when the first such text is asked for.
  std::vector<EsAtom*> pairs_;
};

}  // namespace torvi
