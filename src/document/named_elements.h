#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/strings/wide_string.h"

namespace torvi {

class HtmlElement;

/// The elements of a document by id and by name. Most documents are never asked, so it is built at the first search;
/// from then on an element must be removed before its id or name changes, and added again afterwards.
///
/// Scripts look ids up in long loops over large documents, so the table is one open-addressed array of the texts'
/// hashes and their elements: a search reads that array and the elements themselves, whose id or name it compares,
/// and nothing else.
class NamedElements {
 public:
  /// The elements under `root` whose id or name is `text`, in no order; valid until the next search.
  std::span<HtmlElement* const> Find(WideView text, const HtmlElement& root) { return Find(text, HashOf(text), root); }
  /// As Find, with the text's HashOf worked out before.
  std::span<HtmlElement* const> Find(WideView text, size_t hash, const HtmlElement& root);
  /// The first element under `root`, in document order, whose id is `text`.
  HtmlElement* FirstWithId(WideView text, const HtmlElement& root);
  void Add(HtmlElement& element);
  void Remove(const HtmlElement& element);
  /// What a text is filed under; the same in every table.
  static size_t HashOf(WideView text);
  /// Moves whenever a search may answer otherwise than before. No two tables, nor two states of one, share a count, so
  /// an answer kept with the count stays good while the count is the same.
  uint64_t Changes() const { return changes_; }

 private:
  struct Slot {
    size_t hash = 0;
    HtmlElement* element = nullptr;
  };

  static bool Carries(const HtmlElement& element, WideView text);
  void EnsureBuilt(const HtmlElement& root);
  void Insert(size_t hash, HtmlElement& element);
  void Erase(size_t hash, const HtmlElement& element);
  void Grow();
  size_t Mask() const { return slots_.size() - 1; }
  static uint64_t NextChange();

  uint64_t changes_ = NextChange();
  bool built_ = false;
  size_t count_ = 0;
  std::vector<Slot> slots_;
  std::vector<HtmlElement*> found_;
};

}  // namespace torvi
