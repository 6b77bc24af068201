/*
 * Converts between text positions and places on the page. GetSpans cuts a range into one span per
 * text node, and GetBounds hands these to a traversal that unites the rectangles of the words they
 * cover. FindNearestSelectionPoint goes the other way, with a traversal that keeps the closest
 * word seen so far and picks a boundary in it. Both traversals rely on GetBoundaryX for the place
 * of a character boundary, so measuring and hit testing agree.
 */
#include "layout/selection/text_range.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "document/document_rendering.h"
#include "document/document_view.h"
#include "document/tree/element_range.h"
#include "foundation/core/status_condition.h"
#include "layout/content/container.h"
#include "layout/text/text_box.h"
#include "layout/traversal/traversal_object.h"
#include "text/unicode/text_boundaries.h"

namespace torvi {
namespace {

int LengthOf(const HtmlElement& text) { return static_cast<int>(text.GetText().size()); }
// A tab counts as one character, whatever its `text` holds.
int LengthOf(const WordInfo& word) { return word.word.IsTab() ? 1 : static_cast<int>(word.text.size()); }

/// The x of the boundary after the first `count` characters of a word; one more than it has takes in its space.
int GetBoundaryX(const DocumentRendering& document, const TraversalTextRun& run, const WordInfo& word, int count) {
  // Counts outside the word are allowed and clamp to its ends. With three characters, a width of
  // 30 and a space of 5, a count of -2 gives 0, 3 gives 30, and 4 or more gives 35. Only counts
  // strictly inside the word need measuring.
  int advance = count > LengthOf(word) ? word.width + word.space : count == LengthOf(word) ? word.width : 0;
  if (count > 0 && count < LengthOf(word)) {
    // The subtraction yields the word's index in its box, so `word.word` must refer to an element
    // of that box's own array.
    advance = run.box.MeasureCharacters(*document.GetView().GetVisualDevice(), run.style,
                                        &word.word - run.box.words().data(), word.offset, count);
  }
  // Right-to-left text advances from the right edge. For a word at 100 that is 30 wide, count 0 is
  // at 130 and count 3 at 100; the space after it lies further left.
  return run.right_to_left ? word.x + word.width - advance : word.x + advance;
}

/// Finds the rectangle around some characters.
class RangeBoundsTraversal final : public TraversalObject {
 public:
  RangeBoundsTraversal(DocumentParts& frames_doc, const std::vector<TextSpan>& spans)
      : TraversalObject(frames_doc, TraversalPass::Single) {
    // Keyed by element, so a second span for the same node would replace the first. GetSpans
    // yields one for each node.
    for (const TextSpan& span : spans) spans_[span.element] = span;
  }

  const Rect& bounds() const { return bounds_; }

  bool EnterTextBox(const TraversalTextRun& run) override { return spans_.contains(run.box.GetElement()); }

  void HandleWord(const TraversalTextRun& run, const WordInfo& word) override {
    // EnterTextBox turns down runs of elements without a span, so this lookup finds an entry and
    // does not add an empty one.
    const TextSpan& span = spans_[run.box.GetElement()];
    // The span may begin before the word or end after it. For a word at offset 10 and a span from
    // 0 to 12, the counts are -10 and 2, which covers its first two characters. A word wholly
    // outside the span gets the same x twice, hence no width.
    const int from = GetBoundaryX(rendering(), run, word, span.start - word.offset);
    const int to = GetBoundaryX(rendering(), run, word, span.end - word.offset);
    // In right-to-left text `to` lies left of `from`, so the left edge is the smaller of the two.
    const Rect rect{std::min(from, to), run.rect.y, std::abs(to - from), run.rect.height};
    bounds_ = bounds_.Union(rect.Offset(GetTranslation()));
  }

 private:
  std::unordered_map<const HtmlElement*, TextSpan> spans_;
  Rect bounds_;
};

/// Finds the word nearest to a point along its line. The search covers the rectangle between the point and a second
/// corner (or the point alone): only lines that reach its bottom edge count, and on them the word nearest to the
/// second corner across wins. A point between lines finds nothing.
class AreaTraversal final : public TraversalObject {
 public:
  AreaTraversal(DocumentParts& frames_doc, Point point, std::optional<Point> corner)
      : TraversalObject(frames_doc, TraversalPass::Background), point_(corner.value_or(point)) {
    // Only the vertical extent is narrowed; the full width stays, so that words far to either side
    // of the point can still be found. The bottom is inclusive: a lone point at y 50 gives a
    // height of 1, and with a corner at y 20 the area runs from 20 through 50.
    const int top = corner ? std::min(point.y, corner->y) : point.y;
    const int bottom = corner ? std::max(point.y, corner->y) : point.y;
    SetArea({area().x, top, area().width, bottom - top + 1});
  }

  const SelectionPoint& nearest() const { return nearest_; }

  bool EnterClip(const Rect& clip) override {
    const Rect rect = clip.Offset(GetTranslation());
    // Clips nest, so each entry is already cut by those around it and the last one alone decides
    // what shows. They are kept translated, unlike the lines, which stay in local coordinates.
    clips_.push_back(clips_.empty() ? rect : rect.Intersection(clips_.back()));
    return true;
  }
  void LeaveClip() override { clips_.pop_back(); }

  bool EnterLine(const LineInfo& line) override {
    lines_.push_back(line.rect);
    return true;
  }
  void LeaveLine(const LineInfo&) override { lines_.pop_back(); }

  bool EnterTextBox(const TraversalTextRun& run) override {
    return clips_.empty() || clips_.back().SharesPixel(run.rect.Offset(GetTranslation()));
  }

  void HandleWord(const TraversalTextRun& run, const WordInfo& word) override {
    // An empty word offers no character to select, and must not win over one that does.
    if (LengthOf(word) == 0) return;
    const Rect local_area = GetLocalArea();
    const Rect& line = lines_.back();
    // A line that ends above the bottom edge, or starts below it, is not where the point is.
    const int bottom_edge = local_area.Bottom() - 1;
    // With the bottom edge at 50, a line from 40 to 60 passes, while one whose Bottom() is 50 or
    // whose top is 51 does not.
    if (line.Bottom() <= bottom_edge || line.y > bottom_edge) return;
    const int x = point_.x - GetTranslation().x;
    // Zero anywhere within the word. For a word from 100 to 130, an x of 90 is 10 away and 135 is
    // 5 away. On a tie the word visited first stays.
    const int distance = std::max({word.x - x, x - word.x - word.width, 0});
    if (distance >= best_) return;
    best_ = distance;
    nearest_ = {run.box.GetElement(), word.offset + FindBoundary(run, word, x)};
  }

 private:
  /// Of two boundaries that are equally near, the later wins.
  int FindBoundary(const TraversalTextRun& run, const WordInfo& word, int x) const {
    int best = 0;
    int best_distance = std::abs(GetBoundaryX(rendering(), run, word, 0) - x);
    for (int count = 1; count <= LengthOf(word); ++count) {
      // Boundaries inside a grapheme are passed over, so a selection cannot split one. The full
      // length is tried without this test, which would read past the end of `text`.
      if (count < LengthOf(word) && !IsGraphemeBoundary(word.text[count - 1], word.text[count])) continue;
      const int distance = std::abs(GetBoundaryX(rendering(), run, word, count) - x);
      // Boundaries run in one direction, so once the distance grows it keeps growing. With
      // boundaries at 0, 10 and 20 and x at 12, the distances are 12, 2 and 8, and the result is
      // 1.
      if (distance > best_distance) break;
      best = count;
      best_distance = distance;
    }
    return best;
  }

  const Point point_;
  std::vector<Rect> lines_;
  std::vector<Rect> clips_;
  /// How far the best word is along its line.
  int best_ = std::numeric_limits<int>::max();
  SelectionPoint nearest_;
};

}  // namespace

TextRange TextRange::OfContents(HtmlElement& element) {
  TextRange range;
  for (HtmlElement& node : Subtree(element)) {
    if (!node.IsText() || !node.layout_box()) continue;
    // The start is set by the first text node with a layout box, while the end is overwritten by
    // each later one and so stays at the last.
    if (!range.start.element) range.start = {&node, 0};
    range.end = {&node, LengthOf(node)};
  }
  return range;
}

std::optional<TextSpan> TextRange::GetPartIn(const HtmlElement& text) const {
  const bool is_first = &text == start.element;
  const bool is_last = &text == end.element;
  // The empty check comes first because it also rules out a null `start.element`, which is
  // dereferenced after it.
  if (IsEmpty() || !(is_first || is_last || (start.element->Precedes(&text) && text.Precedes(end.element)))) {
    return std::nullopt;
  }
  // A node "abc" in the middle of the range gives 0 to 4. GetBoundaryX turns that extra character
  // into the space after the last word.
  return TextSpan{const_cast<HtmlElement*>(&text), is_first ? start.offset : 0,
                  is_last ? end.offset : LengthOf(text) + 1};
}

std::vector<TextSpan> TextRange::GetSpans() const {
  std::vector<TextSpan> spans;
  if (IsEmpty()) return spans;
  // The end of the walk is exclusive, so it is the node after the last one. The range must be in
  // document order for the walk to meet it.
  for (HtmlElement& node : ElementRange<&HtmlElement::Next>(start.element, end.element->Next())) {
    if (!node.IsText()) continue;
    spans.push_back(
        {&node, &node == start.element ? start.offset : 0, &node == end.element ? end.offset : LengthOf(node) + 1});
  }
  return spans;
}

std::optional<Rect> TextRange::GetBounds(DocumentParts& frames_doc, std::optional<Rect> area) const {
  if (IsEmpty()) return std::nullopt;
  RangeBoundsTraversal traversal(frames_doc, GetSpans());
  HtmlElement* root = traversal.rendering().GetDocRoot();
  if (!root) return std::nullopt;
  if (area) traversal.SetArea(*area);
  // The search starts at the start's own node and goes outwards, so it yields the innermost
  // suitable node that also holds the end.
  traversal.SetTarget(FindElement(SelfAndAncestors(*start.element), [this](const HtmlElement& ancestor) {
    return ancestor.IsActual() && ancestor.IsAncestorOf(end.element);
  }));
  // A failure is recorded and not returned; whatever was gathered until then still makes the
  // result.
  RecordStatusCondition(DocumentTraverse(traversal, *root, true));
  return traversal.bounds().IsEmpty() ? std::nullopt : std::optional(traversal.bounds());
}

SelectionPoint FindNearestSelectionPoint(DocumentParts& frames_doc, Point point, std::optional<Point> corner) {
  AreaTraversal traversal(frames_doc, point, corner);
  HtmlElement* root = traversal.rendering().GetDocRoot();
  if (!root) return {};
  RecordStatusCondition(DocumentTraverse(traversal, *root, true));
  return traversal.nearest();
}

}  // namespace torvi
