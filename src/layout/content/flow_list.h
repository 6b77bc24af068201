#pragma once

#include <cstdint>
#include <span>

#include "foundation/containers/large_vector.h"
#include "platform/geometry.h"

namespace torvi {

class LayoutBox;
class VerticalBox;

/// Something on a line, in the coordinates of the container's box. Items are stored from left to right, with the
/// items inside an inline fragment straight after it.
struct LineItem {
  enum class Kind : uint8_t {
    Words,
    /// A part of one word, or a tab: `count` characters from `piece_start`.
    Piece,
    /// `count` is the number of items inside.
    InlineFragment,
    /// An inline-block or replaced box, which knows its own position.
    Atomic,
    LineBreak,
  };

  LayoutBox* box = nullptr;
  int x = 0;
  int baseline = 0;
  int width = 0;
  uint32_t count = 0;
  uint16_t first_word = 0;
  uint16_t piece_start = 0;
  /// The item's rank in logical order, on a line that was reordered.
  uint16_t logical_rank = 0;
  Kind kind = Kind::Words;
  bool right_to_left : 1 = false;
  /// Of the first word, only the space after it is here.
  bool starts_with_space : 1 = false;
  bool ends_with_space : 1 = false;
  bool ends_with_hyphen : 1 = false;
  bool has_left_edge : 1 = false;
  bool has_right_edge : 1 = false;
  /// A forced break of the same text follows the words, at the item's end.
  bool ends_with_break : 1 = false;
};

/// One line of a container. Its items run up to the first item of the next line.
struct LineElement {
  /// Lines do not hold more items than this; the bits above are the line's marks.
  static constexpr uint32_t kMaxItems = (1u << 28) - 1;

  /// As wide as the content, and as high as the line box. What reaches out of it, its items know
  /// (`GetLineBounds`): a long text has a great many lines, which must not pay for a second rectangle each.
  Rect rect;
  int baseline = 0;
  uint32_t first_item : 28 = 0;
  bool is_first : 1 = false;
  bool ends_paragraph : 1 = false;
  bool is_reordered : 1 = false;
  /// Holds only empty inline elements, and counts as no line at all (CSS 2.1 §9.4.2).
  bool is_phantom : 1 = false;
};
static_assert(sizeof(LineElement) == 24);

/// A line, or a block-level box whether in the flow or not.
class FlowElement {
 public:
  static FlowElement Of(VerticalBox& box) { return FlowElement(reinterpret_cast<uintptr_t>(&box)); }
  static FlowElement Line(uint32_t line) { return FlowElement(uintptr_t{line} << 1 | kLineMark); }

  /// Null for a line.
  VerticalBox* box() const { return value_ & kLineMark ? nullptr : reinterpret_cast<VerticalBox*>(value_); }
  /// The index of the line in the container's lines.
  uint32_t line() const { return static_cast<uint32_t>(value_ >> 1); }

 private:
  /// Boxes are aligned, so a box's address never has this bit.
  static constexpr uintptr_t kLineMark = 1;

  explicit FlowElement(uintptr_t value) : value_(value) {}

  uintptr_t value_;
};

/// The flow of a container. While it is nothing but the lines in their order, which is what most containers hold,
/// it is not stored.
class FlowElements {
 public:
  class Iterator {
   public:
    using value_type = FlowElement;
    using difference_type = std::ptrdiff_t;

    Iterator() = default;
    Iterator(const FlowElements& flow, size_t index) : flow_(&flow), index_(index) {}
    FlowElement operator*() const { return (*flow_)[index_]; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    Iterator operator++(int) { return Iterator(*flow_, index_++); }
    bool operator==(const Iterator& other) const { return index_ == other.index_; }

   private:
    const FlowElements* flow_ = nullptr;
    size_t index_ = 0;
  };

  FlowElements() = default;
  /// Null `stored` stands for the lines 0 to `size`.
  FlowElements(const FlowElement* stored, size_t size) : stored_(stored), size_(size) {}

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  FlowElement operator[](size_t index) const {
    return stored_ ? stored_[index] : FlowElement::Line(static_cast<uint32_t>(index));
  }
  Iterator begin() const { return Iterator(*this, 0); }
  Iterator end() const { return Iterator(*this, size_); }

 private:
  const FlowElement* stored_ = nullptr;
  size_t size_ = 0;
};

/// What one layout of a container builds, list by list. A long text has a great many lines, whose lists must not
/// stand in memory twice as they grow.
struct FlowLists {
  LargeVector<FlowElement> elements;
  LargeVector<LineElement> lines;
  LargeVector<LineItem> items;
};

/// What a container's last layout produced. Most containers hold a few lines, so the three lists share one block
/// behind their counts instead of paying for three; lists too long to copy keep the blocks they grew in.
class FlowList {
 public:
  FlowList() = default;
  FlowList(const FlowList&) = delete;
  FlowList& operator=(const FlowList&) = delete;
  ~FlowList() { Clear(); }

  FlowElements elements() const;
  std::span<const LineElement> lines() const { return const_cast<FlowList*>(this)->lines(); }
  std::span<LineElement> lines();
  std::span<const LineItem> items() const { return const_cast<FlowList*>(this)->items(); }
  std::span<LineItem> items();
  /// The items of the line at `line` in lines().
  std::span<const LineItem> ItemsOf(size_t line) const;

  void Clear();
  /// Takes what a layout built, which is left empty. Throws std::bad_alloc when there is no room even for the counts.
  void Assign(FlowLists&& built);

 private:
  /// Below this the lists are copied into one block.
  static constexpr size_t kLongestCopied = 64 * 1024;

  struct alignas(8) Header {
    uint32_t element_count = 0;
    uint32_t line_count = 0;
    uint32_t item_count = 0;
    /// The lists stay in the blocks they grew in, held by the FlowLists that follows the header.
    bool apart = false;
    /// The elements are the lines in order, and are not stored.
    bool lines_only = false;
  };
  // In one block the items come first, then any elements, then the lines, each aligned as its records are.
  static_assert(sizeof(Header) % alignof(LineItem) == 0 && sizeof(LineItem) % alignof(FlowElement) == 0 &&
                sizeof(FlowElement) % alignof(LineElement) == 0);

  char* Data() const { return reinterpret_cast<char*>(block_ + 1); }
  FlowLists& Apart() const { return *reinterpret_cast<FlowLists*>(Data()); }

  Header* block_ = nullptr;
};

}  // namespace torvi
