#pragma once

#include <span>
#include <unordered_map>

#include "style/cascaded_style.h"

namespace torvi {

/// Gives the elements of a document with the same outcome of the cascade one object.
class StylePool {
 public:
  Ref<CascadedStyle> Get(std::span<const CssDeclaration> declarations,
                         const CascadedStyle::PseudoStyles& pseudo_styles = {});

 private:
  static constexpr size_t kFirstSweep = 256;

  std::unordered_multimap<size_t, Ref<CascadedStyle>> by_hash_;
  /// Styles that no element uses are dropped whenever the pool has doubled.
  size_t next_sweep_ = kFirstSweep;
};

}  // namespace torvi
