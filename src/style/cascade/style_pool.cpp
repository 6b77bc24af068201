/*
 * Shares one style object among equal results: the hash finds candidates, and a full comparison
 * settles it, so a collision costs time but never mixes styles. Declarations in another order make
 * another style.
 */
#include "style/cascade/style_pool.h"

#include <algorithm>

namespace torvi {

Ref<CascadedStyle> StylePool::Get(std::span<const CssDeclaration> declarations,
                                  const CascadedStyle::PseudoStyles& pseudo_styles) {
  size_t hash = 0;
  for (const CssDeclaration& declaration : declarations)
    hash = hash * 1000003 + declaration.value.Hash() + static_cast<size_t>(declaration.property);
  for (const Ref<CascadedStyle>& style : pseudo_styles) hash = hash * 31 + std::hash<const void*>()(style.get());

  for (auto [entry, end] = by_hash_.equal_range(hash); entry != end; ++entry) {
    const Ref<CascadedStyle>& style = entry->second;
    if (style->pseudo_styles() == pseudo_styles && std::ranges::equal(style->declarations(), declarations))
      return style;
  }
  if (by_hash_.size() >= next_sweep_) {
    // A count of 1 means that only the pool holds the style. Sweeping before the insertion spares
    // the new one; 300 survivors put the next sweep at 600.
    std::erase_if(by_hash_, [](const auto& entry) { return entry.second->RefCount() == 1; });
    next_sweep_ = std::max(kFirstSweep, 2 * by_hash_.size());
  }
  return by_hash_.emplace(hash, MakeRef<CascadedStyle>(declarations, pseudo_styles))->second;
}

}  // namespace torvi
