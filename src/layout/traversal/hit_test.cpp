/*
 * Finds what is on top at a point by walking the boxes in painting order and overwriting the
 * result at each hit, so that the last hit remains. Both entry points build a traversal for the
 * point and pass it to HitTestFrom, which runs the walk and then adds the block around the hit.
 * Boxes go through Hit, which may turn them down, while words set the result directly. Rectangles
 * are tested against the point in the coordinates that the traversal stands at.
 */
#include "layout/traversal/hit_test.h"

#include <algorithm>
#include <vector>

#include "document/document_rendering.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "foundation/core/status_condition.h"
#include "layout/boxes/inline_content_box.h"
#include "layout/content/container.h"
#include "layout/text/text_box.h"
#include "layout/traversal/traversal_object.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

// A handler for one of these, found on the path of an element, makes a box that shows nothing keep
// the pointer.
constexpr DomEventType kPointerEvents[] = {DomEventType::Click,    DomEventType::DblClick,  DomEventType::MouseDown,
                                           DomEventType::MouseUp,  DomEventType::MouseOver, DomEventType::MouseMove,
                                           DomEventType::MouseOut, DomEventType::MouseWheel};

/// Something hidden takes the pointer only for a visible link around it.
bool TakesPointer(const LayoutBox& box) {
  if (box.style().IsVisible()) return true;
  const HtmlElement* link = box.GetElement()->EnclosingAnchor();
  return link && link->layout_box() && link->layout_box()->style().IsVisible();
}

/// Walks the boxes at a point in painting order, so that the last one hit is the one on top.
class HitTestTraversal final : public TraversalObject {
 public:
  HitTestTraversal(DocumentParts& frames_doc, Point point)
      : TraversalObject(frames_doc, TraversalPass::Background), point_(point) {
    // An area of one pixel lets the walk skip lines and boxes away from the point.
    SetArea(Rect::At(point, {1, 1}));
  }

  const HitTestResult& result() const { return result_; }

  bool EnterClip(const Rect& clip) override { return clip.Contains(LocalPoint()); }

  bool EnterVerticalBox(VerticalBox& box) override {
    const Rect rect = Rect::At({}, box.rect().GetSize());
    // A block in the flow is entered again in later passes. Counting it there would put its
    // background over floats that are painted above it. The content is walked even if the point is
    // outside the box, since it may overflow.
    if (pass() == TraversalPass::Background && rect.Contains(LocalPoint())) Hit(box, box.GetContentRect().Origin());
    // A button takes the pointer as a whole.
    return !box.GetElement()->IsMatchingType(ElementType::Button);
  }

  /// Replaced content is painted with the text, over the backgrounds of later blocks and over floats.
  void HandleReplacedContent(LayoutContent& content) override {
    VerticalBox& box = content.box();
    if (Rect::At({}, box.rect().GetSize()).Contains(LocalPoint())) Hit(box, box.GetContentRect().Origin());
  }

  bool EnterLine(const LineInfo& line) override {
    // This is a stack because an inline-block on a line has lines of its own. The innermost line
    // is the one a word belongs to, and it is stored in document coordinates, as the result needs
    // it.
    lines_.push_back(line.rect.Offset(GetTranslation()));
    return true;
  }
  void LeaveLine(const LineInfo&) override { lines_.pop_back(); }

  bool EnterInlineBox(const InlineFragment& fragment) override {
    if (fragment.rect.Contains(LocalPoint())) Hit(fragment.box, fragment.rect.Origin());
    return true;
  }

  bool EnterTextBox(const TraversalTextRun& run) override { return run.rect.Contains(LocalPoint()); }

  void HandleWord(const TraversalTextRun& run, const WordInfo& word) override {
    // The gap after a word counts as part of it, and it is on the left in a right-to-left run. A
    // word at x 40 with a width of 30 and a space of 5 takes 40 to 74 from left to right, but 35
    // to 69 from right to left, where the offset in the gap is negative.
    const int left = run.right_to_left ? word.x - word.space : word.x;
    if (LocalPoint().x < left || LocalPoint().x >= left + word.width + word.space) return;
    result_ = {&run.box, LocalPoint() - Point{word.x, run.rect.y}, {}, lines_.back()};
  }

 private:
  Point LocalPoint() const { return point_ - GetTranslation(); }

  void Hit(LayoutBox& box, Point content_origin) {
    if (!TakesPointer(box) || (over_replaced_content_ && IsSeeThrough(box))) return;
    // Once set, this stays set for the rest of the walk, so each later box that is see-through at
    // the point leaves the result as it is.
    over_replaced_content_ |= box.IsReplacedContent();
    result_ = {&box, LocalPoint() - content_origin, {}, std::nullopt};
  }

  /// A box that shows nothing at the point, and has no use for the pointer, leaves it to an image or control below.
  bool IsSeeThrough(const LayoutBox& box) const {
    const LayoutProperties& style = box.style();
    if (box.IsReplacedContent() || !style.background.color.IsTransparent() || style.background.image) {
      return false;
    }
    // Outside the padding box the point is on the border, where the box counts as showing
    // something.
    if (box.IsVerticalBox() && !box.AsVerticalBox()->GetPaddingRect().Contains(LocalPoint())) return false;
    const HtmlElement& element = *box.GetElement();
    if (element.IsMatchingType(ElementType::Button) || element.FindLinkAncestor(&frames_doc())) return false;
    return std::ranges::none_of(kPointerEvents,
                                [&](DomEventType type) { return element.HasEventHandlerOnPath(&frames_doc(), type); });
  }

  const Point point_;
  HitTestResult result_;
  std::vector<Rect> lines_;
  bool over_replaced_content_ = false;
};

}  // namespace

HtmlElement* HitTestResult::GetElement() const {
  HtmlElement* element = box ? box->GetElement() : nullptr;
  return element && element->IsRoot() ? element->GetRootDocument()->document_element() : element;
}

namespace {

HitTestResult HitTestFrom(HitTestTraversal& traversal, HtmlElement& root) {
  // A failure is recorded, not returned; the caller gets whatever was hit until then, possibly an
  // empty result.
  RecordStatusCondition(DocumentTraverse(traversal, root, true));
  HitTestResult result = traversal.result();
  if (result.box) {
    // Text and inline boxes have no block rectangle of their own, so that of their layout parent
    // is used.
    const VerticalBox& block =
        *(result.box->IsVerticalBox() ? result.box->AsVerticalBox() : result.box->LayoutParent());
    result.block = Rect::At(block.GetDocumentPosition(), block.rect().GetSize());
  }
  return result;
}

}  // namespace

HitTestResult HitTestDocument(DocumentParts& frames_doc, Point point) {
  HitTestTraversal traversal(frames_doc, point);
  HtmlElement* root = traversal.rendering().GetDocRoot();
  if (!root) return {};
  return HitTestFrom(traversal, *root);
}

HitTestResult HitTestElementBoxes(DocumentParts& frames_doc, HtmlElement& root, Point point) {
  HitTestTraversal traversal(frames_doc, point);
  return HitTestFrom(traversal, root);
}

}  // namespace torvi
