/*
 * Keeps one shared copy of each distinct style and counts its users. Share looks a style up by
 * hash and then by full comparison, and adds it if it is new. The last StyleRef to go takes the
 * entry out of the cache and frees it. References may outlive the cache, whose destructor cuts the
 * link back to it. The counts are plain integers, so a cache and its references belong on one
 * thread.
 */
#include "layout/cascade/style_cache.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "foundation/strings/name_index.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

/// Covers the values that most often tell two styles of one page apart.
size_t HashOf(const LayoutProperties& props) {
  // Only narrows the search; a property left out here costs extra comparisons but cannot mix up
  // two styles.
  size_t hash = 0;
  const auto mix = [&hash](auto value) { hash = (hash ^ static_cast<size_t>(value)) * kFnvPrime + (hash >> 19); };
  const auto mix_length = [&mix](Length length) { mix(length.pixels() + std::bit_cast<uint32_t>(length.percent())); };
  for (const CssColor color : {props.color, props.backdrop_color, props.background.color, props.border.top.color}) {
    mix(color.Rgba());
  }
  for (const Sides<Length>* sides : {&props.offset, &props.margin, &props.padding}) {
    for (const Length length : {sides->top, sides->right, sides->bottom, sides->left}) mix_length(length);
  }
  for (const Length length : {props.width, props.height, props.background.position.x, props.background.position.y}) {
    mix_length(length);
  }
  for (const int value : {props.font_number, props.font_size, props.font_weight, props.z_index.value_or(0)}) mix(value);
  mix(props.display);
  mix(props.text_align);
  mix(props.background.image.value.Hash());
  return hash;
}

int InkOverflowOf(const LayoutProperties& props) {
  // A negative offset counts as 0. Outline width 2 and offset 3 make 5; with font size 16 and no
  // shadow the result is 8, the larger.
  const int outline = props.outline.width > 0 ? props.outline.width + std::max(props.outline.offset, 0) : 0;
  return std::max(outline, props.GetTextShadowExtent() + props.font_size / 2);
}

}  // namespace

struct StyleCache::Entry : LayoutProperties {
  StyleCache* cache;
  size_t hash;
  mutable int references = 0;

  // Valid only for properties that came from Share, since others are not part of an Entry.
  static const Entry& Of(const LayoutProperties* props) { return *static_cast<const Entry*>(props); }
};

StyleCache::~StyleCache() {
  for (const auto& [hash, entry] : entries_) entry->cache = nullptr;
}

StyleRef StyleCache::Share(const LayoutProperties& props) {
  const size_t hash = HashOf(props);
  const auto [first, last] = entries_.equal_range(hash);
  auto found = std::find_if(first, last, [&props](const auto& pair) { return props == *pair.second; });
  if (found == last) {
    // Owned here until the map has the pointer, so that a failed insertion does not leak it.
    auto entry = std::make_unique<Entry>(Entry{props, this, hash});
    found = entries_.emplace(hash, entry.get());
    entry.release();
    // Only grows; it is not lowered when a style goes.
    ink_overflow_ = std::max(ink_overflow_, InkOverflowOf(props));
  }
  StyleRef style;
  style.props_ = found->second;
  ++found->second->references;
  return style;
}

StyleRef::StyleRef(const StyleRef& other) : props_(other.props_) {
  if (props_) ++StyleCache::Entry::Of(props_).references;
}

StyleRef::~StyleRef() {
  if (!props_) return;
  const StyleCache::Entry& entry = StyleCache::Entry::Of(props_);
  if (--entry.references > 0) return;
  if (entry.cache) {
    auto& entries = entry.cache->entries_;
    const auto [first, last] = entries.equal_range(entry.hash);
    // Searched by address, as different styles can have the same hash.
    entries.erase(std::find_if(first, last, [&entry](const auto& pair) { return pair.second == &entry; }));
  }
  delete &entry;
}

}  // namespace torvi
