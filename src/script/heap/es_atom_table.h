#pragma once

#include <array>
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
  /// the short words that a pattern picks out of a text again and again are: -1 for any other text. In line, as such
  /// words are picked out one by one.
  static int PairPlaceOf(WideView text) {
    if (text.size() != 2 || text[0] >= kPairSymbolOf.size() || text[1] >= kPairSymbolOf.size()) return -1;
    const uint8_t first = kPairSymbolOf[text[0]], second = kPairSymbolOf[text[1]];
    if (first == kNoSymbol || second == kNoSymbol) return -1;
    return first * kPairSymbols + second;
  }
  /// The atom at such a place, or null while there is none. The atom keeps its place only while it lives.
  EsAtom*& PairAt(int place) {
    if (pairs_.empty()) [[unlikely]]
      pairs_.resize(kPairSymbols * kPairSymbols);
    return pairs_[place];
  }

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
  static constexpr int kPairSymbols = 64;
  static constexpr uint8_t kNoSymbol = UINT8_MAX;
  /// The number of each unit that names are made of, below kPairSymbols.
  static constexpr auto kPairSymbolOf = [] {
    std::array<uint8_t, 128> symbols{};
    symbols.fill(kNoSymbol);
    uint8_t next = 0;
    for (char16_t unit = 0; unit < symbols.size(); ++unit)
      if ((unit >= '0' && unit <= '9') || (unit >= 'A' && unit <= 'Z') || (unit >= 'a' && unit <= 'z') || unit == '_' ||
          unit == '$')
        symbols[unit] = next++;
    return symbols;
  }();

  size_t Mask() const { return places_.size() - 1; }
  void Resize(size_t capacity);
  void Put(EsAtom& atom, uint32_t hash);

  std::vector<Place> places_;
  size_t count_ = 0;
  /// Made when the first such text is asked for.
  std::vector<EsAtom*> pairs_;
};

}  // namespace torvi
