/*
 * Keeps a container's finished elements, lines and items behind one small header. Short lists are
 * copied into the same block, items first, then elements, then lines; long ones, or those whose
 * block could not be allocated, are moved there as whole vectors. Assign picks the form, and the
 * accessors read it from the header's flags. Spans from the accessors hold only until the next
 * Assign or Clear.
 */
#include "layout/content/flow_list.h"

#include <cstring>
#include <new>
#include <utility>

namespace torvi {
namespace {

template <class T>
size_t BytesOf(const LargeVector<T>& list) {
  return list.size() * sizeof(T);
}

template <class T>
char* CopyInto(char* to, const LargeVector<T>& list) {
  // An empty list may have a null data pointer, which memcpy must not get even for 0 bytes.
  if (!list.empty()) std::memcpy(to, list.data(), BytesOf(list));
  return to + BytesOf(list);
}

// When element i is simply line i for the whole flow, the elements say nothing that their index
// does not, and need not be stored.
bool IsLinesInOrder(const FlowLists& built) {
  if (built.elements.size() != built.lines.size()) return false;
  for (size_t index = 0; index < built.elements.size(); ++index) {
    if (built.elements[index].box() || built.elements[index].line() != index) return false;
  }
  return true;
}

}  // namespace

FlowElements FlowList::elements() const {
  if (!block_) return {};
  if (block_->lines_only) return {nullptr, block_->element_count};
  if (block_->apart) return {Apart().elements.data(), Apart().elements.size()};
  return {reinterpret_cast<const FlowElement*>(Data() + block_->item_count * sizeof(LineItem)), block_->element_count};
}

std::span<LineElement> FlowList::lines() {
  if (!block_) return {};
  if (block_->apart) return Apart().lines;
  const size_t stored_elements = block_->lines_only ? 0 : block_->element_count;
  const size_t offset = block_->item_count * sizeof(LineItem) + stored_elements * sizeof(FlowElement);
  return {reinterpret_cast<LineElement*>(Data() + offset), block_->line_count};
}

std::span<LineItem> FlowList::items() {
  if (!block_) return {};
  if (block_->apart) return Apart().items;
  return {reinterpret_cast<LineItem*>(Data()), block_->item_count};
}

std::span<const LineItem> FlowList::ItemsOf(size_t line) const {
  const std::span<const LineElement> all = lines();
  const size_t end = line + 1 < all.size() ? all[line + 1].first_item : items().size();
  return items().subspan(all[line].first_item, end - all[line].first_item);
}

void FlowList::Clear() {
  if (!block_) return;
  // The vectors were built in raw memory, so freeing the block alone would leak their storage.
  if (block_->apart) Apart().~FlowLists();
  AllocatorFree(std::exchange(block_, nullptr));
}

void FlowList::Assign(FlowLists&& built) {
  Clear();
  const size_t element_count = built.elements.size();
  const size_t line_count = built.lines.size();
  const size_t item_count = built.items.size();
  // Without a block the accessors return empty lists.
  if (element_count + line_count + item_count == 0) return;
  const bool lines_only = IsLinesInOrder(built);
  const size_t bytes = BytesOf(built.items) + (lines_only ? 0 : BytesOf(built.elements)) + BytesOf(built.lines);
  void* block = bytes <= kLongestCopied ? AllocatorMalloc(sizeof(Header) + bytes) : nullptr;
  const bool apart = !block;
  if (apart) block = AllocatorMalloc(sizeof(Header) + sizeof(FlowLists));
  if (!block) throw std::bad_alloc();
  // Each count is within what a LargeVector holds.
  block_ = new (block) Header{.element_count = static_cast<uint32_t>(element_count),
                              .line_count = static_cast<uint32_t>(line_count),
                              .item_count = static_cast<uint32_t>(item_count),
                              .apart = apart,
                              .lines_only = lines_only};
  if (apart) {
    FlowLists& kept = *new (Data()) FlowLists{std::move(built)};
    if (lines_only) kept.elements = {};
    kept.elements.shrink_to_fit();
    kept.lines.shrink_to_fit();
    kept.items.shrink_to_fit();
    return;
  }
  char* end = CopyInto(Data(), built.items);
  if (!lines_only) end = CopyInto(end, built.elements);
  CopyInto(end, built.lines);
  built = {};
}

}  // namespace torvi
