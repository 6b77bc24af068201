/*
 * Works out where an element can be seen, and gives up if something else is painted over it. The
 * walk follows the painting order: the element's own boxes add to a rectangle, and a later box of
 * an unrelated element that overlaps it stops the walk. A stopped walk, a failed one and an empty
 * rectangle all give no result.
 */
#include "layout/traversal/visible_rect.h"

#include "document/document_rendering.h"
#include "document/html_element.h"
#include "layout/boxes/inline_content_box.h"
#include "layout/content/layout_content.h"
#include "layout/interaction/view_geometry.h"
#include "layout/text/text_box.h"
#include "layout/traversal/traversal_object.h"

namespace torvi {
namespace {

/// Looks for a box or a text that is painted after an element, and on it.
class VisibleRectTraversal final : public TraversalObject {
 public:
  VisibleRectTraversal(DocumentParts& frames_doc, const HtmlElement& element)
      : TraversalObject(frames_doc, TraversalPass::Background), element_(element) {
    SetArea(GetOwnVisibleRect(rendering()));
  }

  std::optional<Rect> GetResult() const { return IsStopped() || rect_.IsEmpty() ? std::nullopt : std::optional(rect_); }

  bool EnterVerticalBox(VerticalBox& box) override {
    // Blocks are counted once, when their background is painted. Replaced content is painted
    // later, so it waits for HandleReplacedContent; counted here, it could miss what it covers.
    if (pass() != TraversalPass::Background || box.IsReplacedContent()) return true;
    UniteOrStop(box, Rect::At({}, box.rect().GetSize()));
    return true;
  }
  void HandleReplacedContent(LayoutContent& content) override {
    UniteOrStop(content.box(), Rect::At({}, content.box().rect().GetSize()));
  }
  bool EnterInlineBox(const InlineFragment& fragment) override {
    UniteOrStop(fragment.box, fragment.rect);
    return true;
  }
  bool EnterTextBox(const TraversalTextRun& run) override {
    UniteOrStop(run.box, run.rect);
    // The rectangle of the run is enough, so its words are not needed.
    return false;
  }

 private:
  /// The element's own boxes widen its rectangle; a box of another element painted over it ends the search.
  void UniteOrStop(const LayoutBox& box, const Rect& local) {
    // Parts out of view neither add to the result nor cover it. If the element takes x 10 to 110,
    // a later float from 100 to 130 at the same height ends the search, but a descendant of the
    // element there does not.
    const Rect rect = local.Offset(GetTranslation()).Intersection(area());
    if (box.GetElement() == &element_) {
      rect_ = rect_.Union(rect);
    } else if (rect.SharesPixel(rect_) && !element_.IsAncestorOf(box.GetElement())) {
      Stop();
    }
  }

  const HtmlElement& element_;
  Rect rect_;
};

}  // namespace

std::optional<Rect> GetUncoveredRect(DocumentParts& frames_doc, const HtmlElement& element) {
  VisibleRectTraversal traversal(frames_doc, element);
  HtmlElement* root = traversal.rendering().GetDocRoot();
  if (!root || IsError(DocumentTraverse(traversal, *root, true))) return std::nullopt;
  return traversal.GetResult();
}

}  // namespace torvi
