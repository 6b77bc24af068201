#pragma once

#include <cstdint>
#include <vector>

#include "layout/layout_units.h"

namespace torvi {

class Container;
class LayoutBox;
class LayoutProperties;
class TextBox;
class VerticalBox;
struct LayoutContext;

/// The smallest thing that line layout handles.
struct InlineAtom {
  enum class Kind : uint8_t {
    Word,
    /// Collapsible, and dropped at the end of a line.
    Space,
    /// Preserved spaces.
    Blank,
    Tab,
    SoftHyphen,
    Atomic,
    /// The start and the end of an inline element, as wide as its margin, border and padding there.
    Open,
    Close,
    /// A BR or a preserved newline.
    Break,
    /// A BR that is shown as a space.
    Gap,
    Marker,
    Float,
    Absolute,
  };

  LayoutBox* box = nullptr;
  /// The inline element around the atom, or the one that it opens or closes; an index for Paragraph::node.
  int node = 0;
  int width = 0;
  /// The word of a text box, and which of the text's characters are here.
  uint16_t word = 0;
  uint16_t start = 0;
  uint16_t length = 0;
  Kind kind = Kind::Word;
  uint8_t bidi_level = 0;
  bool can_break_before = false;
  /// An edge with a margin, a border or padding, even if they add up to nothing.
  bool has_edge = false;
  /// A float that has been placed or put off, or an atomic box that has been laid out.
  bool is_done = false;
  /// The atom begins a new line, whatever room the line before it has left.
  bool starts_line = false;

  bool IsText() const { return kind <= Kind::SoftHyphen; }
  bool IsOutOfFlow() const { return kind == Kind::Float || kind == Kind::Absolute; }
  /// Whether a line that holds the atom exists (CSS 2.1 §9.4.2).
  bool IsContent() const {
    return kind == Kind::Open || kind == Kind::Close ? has_edge
                                                     : kind != Kind::Space && kind != Kind::Gap && !IsOutOfFlow();
  }
};

/// An inline element of the container. Node 0 stands for the container itself.
struct InlineNode {
  LayoutBox* box;
  int parent;
  int depth;
};

/// Reads a container's children as runs of atoms between its blocks: collapses white space, finds where lines may
/// break and resolves the direction of text. Inline elements stay open from one run to the next.
class Paragraph {
 public:
  /// `containing_width` is what the percentages of inline elements refer to.
  Paragraph(LayoutContext& context, Container& container, int containing_width);

  /// Replaces the atoms with those up to the next block in the flow, which it returns; null at the container's end,
  /// or when the run grew so long that it stops at a forced break, which `IsPaused` tells.
  VerticalBox* CollectNext();
  /// The last run ended at a forced break with more inline content to come, so that a long preformatted text is
  /// laid out a piece at a time rather than held whole.
  bool IsPaused() const { return resume_text_ != nullptr; }

  std::vector<InlineAtom>& atoms() { return atoms_; }
  const InlineNode& node(int index) const { return nodes_[index]; }
  size_t node_count() const { return nodes_.size(); }
  /// The inline element that the atoms end in.
  int current_node() const { return current_; }
  /// One past the last atom that is content.
  size_t content_end() const { return content_end_; }
  bool HasBidiLevels() const { return has_bidi_levels_; }

  /// The sum of the relative offsets of an inline element and those around it.
  Point GetRelativeOffset(int node, const ContainingBlock& containing) const;

 private:
  LayoutBox* NextBox();
  /// The list item whose marker starts the owner's first line: the owner's own inside marker, or one that the item
  /// handed on to the block that opens it.
  VerticalBox* MarkedItem(VerticalBox& owner);
  void Open(LayoutBox& box);
  void Close();
  void AddBox(LayoutBox& box);
  void AddLineBreak(LayoutBox& box);
  /// From its word `first`; stops after a forced break once the run is long, leaving the rest for the next run.
  void AddText(TextBox& text, uint16_t first = 0);
  void AddSpace(TextBox& text, uint16_t word);
  void AddContent(InlineAtom atom, bool can_break_before);
  void AddBreak(InlineAtom atom);
  void AddEdge(InlineAtom::Kind kind);
  void Push(InlineAtom atom);
  bool BoundaryWraps() const;
  void ResolveBidiLevels(int first_node);

  LayoutContext& context_;
  Container& container_;
  int containing_width_;
  std::vector<InlineAtom> atoms_;
  std::vector<InlineNode> nodes_;
  /// The next box to read in the current node.
  LayoutBox* next_ = nullptr;
  /// Where a paused run goes on.
  TextBox* resume_text_ = nullptr;
  uint16_t resume_word_ = 0;
  int current_ = 0;
  /// The outermost node passed since the last content; its white-space decides whether a line may break there.
  int boundary_node_ = 0;
  size_t content_end_ = 0;
  char16_t last_character_ = 0;
  /// Since the last forced break; an atomic box counts as many.
  int words_on_line_ = 0;
  bool at_start_ = true;
  bool collapses_space_ = true;
  bool after_space_ = false;
  bool break_allowed_ = false;
  bool has_bidi_levels_ = false;
};

/// The margin, border and padding on one side of an inline element.
struct InlineEdge {
  int margin = 0;
  int frame = 0;

  int Total() const { return margin + frame; }
};
InlineEdge GetLeftEdge(const LayoutProperties& style, int containing_width);
InlineEdge GetRightEdge(const LayoutProperties& style, int containing_width);

}  // namespace torvi
