#pragma once

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "platform/geometry.h"

namespace torvi {

class Container;
class DocumentRendering;
class DocumentParts;
class HtmlElement;
class InlineContentBox;
class LayoutBox;
class LayoutContent;
class ListItemMarker;
class MarqueeContainer;
class PaintDevice;
class ScrollableContainer;
class TextBox;
class VerticalBox;
class LayoutProperties;
struct TextWord;

/// Each layer is walked once for every step of the painting order (CSS 2.1 Appendix E), or just once in tree order.
enum class TraversalPass { Single, Background, Floats, Foreground };
inline constexpr TraversalPass kLayerPasses[] = {TraversalPass::Background, TraversalPass::Floats,
                                                 TraversalPass::Foreground};

/// One line of a container. Rectangles here and below are in the coordinates that the traversal stands at.
struct LineInfo {
  const Container& container;
  /// Around the content, and the whole height of the line.
  Rect rect;
  bool is_first;
  /// A forced break, a block or the end of the container follows.
  bool ends_paragraph;
};

/// The part of an inline element that is on one line.
struct InlineFragment {
  InlineContentBox& box;
  /// Differs from the box's on a first line.
  const LayoutProperties& style;
  /// The border box.
  Rect rect;
  bool has_left_edge;
  bool has_right_edge;
};

/// Words of one text box that are side by side on a line and run in one direction.
struct TraversalTextRun {
  TextBox& box;
  const LayoutProperties& style;
  /// From the font's ascent to its descent.
  Rect rect;
  int baseline;
  bool right_to_left;
};

/// One word of a TraversalTextRun, or the piece of a broken word that is on this line.
struct WordInfo {
  const TextWord& word;
  /// Empty for a tab, and for a soft hyphen that does not end the line.
  WideView text;
  /// Of the first character in the element's text.
  int offset;
  /// The left edge of the characters.
  int x;
  int width;
  /// The gap after the word, with its share of the justification; it lies to the left in a right-to-left run.
  int space;
  /// How many of the words after this one on its line follow it in its text, each with no space before it, in the
  /// same font.
  int abutting = 0;
};

/// A visitor of the box tree. The boxes drive the walk; an Enter operation answers whether to go inside, and only
/// then is its Leave called.
///
/// A block in the flow is entered once in each pass. Floats, inline-blocks and positioned boxes are entered once, in
/// the Background pass, with all passes of their content inside. So whatever is met last is on top.
class TraversalObject {
 public:
  virtual ~TraversalObject() = default;

  DocumentParts& frames_doc() const { return frames_doc_; }
  /// The same document, as far as a walk reads it.
  DocumentRendering& rendering() const { return rendering_; }
  TraversalPass pass() const { return pass_; }
  void SetPass(TraversalPass pass) { pass_ = pass; }
  /// Every box is visited once, where it is in the tree.
  bool TraverseInLogicalOrder() const { return pass_ == TraversalPass::Single; }
  bool VisitsBackgrounds() const { return pass_ == TraversalPass::Background || TraverseInLogicalOrder(); }
  bool VisitsForeground() const { return pass_ == TraversalPass::Foreground || TraverseInLogicalOrder(); }

  /// The document position of the coordinates that the traversal stands at.
  Point GetTranslation() const { return translation_; }
  virtual void Translate(Point by) { translation_ += by; }
  /// What the traversal cares about, in the coordinates that it stands at; the boxes skip what lies outside.
  Rect GetLocalArea() const { return area_.Offset(-translation_); }
  /// The same in document coordinates. It may shrink during the walk.
  const Rect& area() const { return area_; }
  void SetArea(const Rect& area) { area_ = area; }

  /// Visits only the boxes on the way to `target` and inside it.
  void SetTarget(const HtmlElement* target) { target_ = target; }
  bool IsOnTargetPath(const LayoutBox& box) const;
  /// Ends the walk: nothing more is entered.
  void Stop() { stopped_ = true; }
  bool IsStopped() const { return stopped_; }
  /// Whether text and replaced content that is not visible is handed over too.
  virtual bool WantsInvisibleContent() const { return false; }

  virtual void Begin() {}
  virtual void End() {}

  /// The traversal stands at the box.
  virtual bool EnterVerticalBox(VerticalBox& /*box*/) { return true; }
  virtual void LeaveVerticalBox(VerticalBox& /*box*/) {}
  /// Around everything that a positioned or translucent inline element paints; not in logical order.
  virtual bool EnterInlineLayer(InlineContentBox& /*box*/) { return true; }
  virtual void LeaveInlineLayer(InlineContentBox& /*box*/) {}
  /// What follows is visible only within `clip`: the padding box of a box that cuts off its overflow, or the clip
  /// property of the ancestor of a positioned box.
  virtual bool EnterClip(const Rect& /*clip*/) { return true; }
  virtual void LeaveClip() {}
  /// Before the content of a scrollable box, in each pass; the traversal stands at the box.
  virtual bool EnterScrollable(ScrollableContainer& /*scrollable*/) { return true; }
  virtual void LeaveScrollable(ScrollableContainer& /*scrollable*/) {}

  /// The traversal stands at the container's box.
  virtual bool EnterLine(const LineInfo& /*line*/) { return true; }
  virtual void LeaveLine(const LineInfo& /*line*/) {}
  virtual bool EnterInlineBox(const InlineFragment& /*fragment*/) { return true; }
  virtual void LeaveInlineBox(const InlineFragment& /*fragment*/) {}
  virtual bool EnterTextBox(const TraversalTextRun& /*run*/) { return true; }
  /// Words come in logical order.
  virtual void HandleWord(const TraversalTextRun& /*run*/, const WordInfo& /*word*/) {}
  virtual void LeaveTextBox(const TraversalTextRun& /*run*/) {}
  virtual void HandleLineBreak(LayoutBox& /*box*/, const Rect& /*rect*/) {}

  /// The traversal stands at the box that these belong to.
  virtual void HandleListMarker(VerticalBox& /*item*/, const ListItemMarker& /*marker*/) {}
  virtual void HandleReplacedContent(LayoutContent& /*content*/) {}
  virtual void HandleMarquee(MarqueeContainer& /*marquee*/) {}
  /// After the backgrounds of everything in a table, which is when collapsed borders are painted.
  virtual void HandleCollapsedBorders(LayoutContent& /*table*/) {}

 protected:
  /// Covers the whole document until SetArea. `first_pass` is Single or Background.
  TraversalObject(DocumentParts& frames_doc, TraversalPass first_pass);

 private:
  friend Status DocumentTraverse(TraversalObject& traversal, HtmlElement& root, bool reflow_first);

  DocumentParts& frames_doc_;
  DocumentRendering& rendering_;
  const HtmlElement* target_ = nullptr;
  Rect area_;
  Point translation_;
  Point view_origin_;
  TraversalPass pass_;
  bool stopped_ = false;
};

/// A traversal that moves the translation of a paint device along with its own.
class VisualTraversalObject : public TraversalObject {
 public:
  PaintDevice& device() const { return device_; }
  void Translate(Point by) override;

 protected:
  /// `area` is in document coordinates.
  VisualTraversalObject(DocumentParts& frames_doc, PaintDevice& device, const Rect& area, TraversalPass first_pass);

 private:
  PaintDevice& device_;
};

/// Moves a traversal for as long as it lives.
class ScopedTranslation {
 public:
  ScopedTranslation(TraversalObject& traversal, Point by) : traversal_(traversal), by_(by) { traversal.Translate(by); }
  ScopedTranslation(const ScopedTranslation&) = delete;
  ~ScopedTranslation() { traversal_.Translate(-by_); }

 private:
  TraversalObject& traversal_;
  Point by_;
};

/// Runs a traversal over the boxes of `root`, normally the document's root element. Visits nothing while style sheets
/// block the layout. Fails for lack of memory, or with STATUS_LAYOUT_INCOMPLETE.
Status DocumentTraverse(TraversalObject& traversal, HtmlElement& root, bool reflow_first);

}  // namespace torvi
