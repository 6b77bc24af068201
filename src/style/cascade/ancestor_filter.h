#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "style/selectors/selector.h"

namespace torvi {

class HtmlElement;

/// The hash of an element's type, id or class, without regard to case: what rules are indexed and filtered by.
using SelectorKey = uint32_t;

/// 0 for a test that asks for no particular name.
SelectorKey GetSelectorKey(const SimpleSelector& test);

/// A Bloom filter of the names of an element's ancestors, which rules out most descendant selectors without a walk.
/// It keeps the path to the element last entered, so it costs little when elements are styled in document order.
class AncestorFilter {
 public:
  void Enter(const HtmlElement& element);
  void Clear() { path_.clear(); }

  /// The keys of the element last entered.
  std::span<const SelectorKey> element_keys() const { return keys_; }
  /// False when no ancestor of that element has the key.
  bool MayHave(SelectorKey key) const { return ancestors_.Has(key) && ancestors_.Has(key >> 16); }

 private:
  struct Bits {
    bool Has(uint32_t hash) const { return words[hash / 64 % words.size()] >> hash % 64 & 1; }
    void Add(uint32_t hash) { words[hash / 64 % words.size()] |= uint64_t{1} << hash % 64; }

    std::array<uint64_t, 16> words{};
  };
  struct Level {
    /// For comparing only: it may have been deleted since.
    const HtmlElement* element;
    Bits with_ancestors;
  };

  void Push(const HtmlElement& element);

  std::vector<Level> path_;
  Bits ancestors_;
  std::vector<SelectorKey> keys_;
};

}  // namespace torvi
