#include "layout/navigation/candidate_search.h"

#include <algorithm>
#include <vector>

#include "document/document_frame.h"
#include "document/document_rendering.h"
#include "document/element_box.h"
#include "document/html_element.h"
#include "document/svg_support.h"
#include "document/tree/image_maps.h"
#include "foundation/core/status_condition.h"
#include "layout/boxes/inline_content_box.h"
#include "layout/content/scrollable_container.h"
#include "layout/traversal/traversal_object.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

/// Scores the visible boxes that the filter accepts, and keeps the best.
class SpatialNavigationTraversal final : public TraversalObject {
 public:
  using Kind = NavigationCandidate::Kind;

  SpatialNavigationTraversal(DocumentParts& document, const CandidateSearch& search)
      : TraversalObject(document, TraversalPass::Single), search_(search), visible_{search.area} {
    SetArea(search.area);
    SetTarget(search.container);
  }

  /// Searches the HTML inside a foreignObject, which is laid out on its own: the traversal covers all of it, and a
  /// candidate's rectangle is taken where the drawing shows it and cut to what is visible of the page.
  SpatialNavigationTraversal(DocumentParts& document, const CandidateSearch& search, const HtmlElement& foreign_object,
                             const Rect& visible)
      : TraversalObject(document, TraversalPass::Single),
        search_(search),
        visible_{Rect::FromEdges(kUnbounded.x, kUnbounded.y, -kUnbounded.x, -kUnbounded.y)},
        foreign_object_(&foreign_object),
        page_visible_(visible) {
    if (foreign_object.IsAncestorOf(search.container)) SetTarget(search.container);
  }

  const std::optional<NavigationCandidate>& best() const { return best_; }

  bool EnterClip(const Rect& clip) override {
    visible_.push_back(visible_.back().Intersection(clip.Offset(GetTranslation())));
    return true;
  }
  void LeaveClip() override { visible_.pop_back(); }

  bool EnterVerticalBox(VerticalBox& box) override {
    HtmlElement& element = *box.GetElement();
    if (element.IsAncestorOf(search_.container) || !box.style().IsVisible()) return true;
    const Rect rect = Rect::At(GetTranslation(), box.rect().GetSize());
    // A scrolling box inside a foreignObject is searched as part of it: its scrolled area is not the page's.
    if (ShowsScrollbars(element) && !foreign_object_) {
      Consider({Kind::ScrollingBox, &element, rect});
      return false;
    }
    const DocumentFrame* frame = box.IsReplacedContent() ? rendering().FindFrameByElement(element) : nullptr;
    if (element.IsMatchingType(SvgElementType::Svg)) {
      ConsiderSvgElements(element);
    } else if (frame && frame->GetCurrentParts()) {
      Consider({Kind::Frame, &element, rect});
    } else if (!ConsiderAreas(element, box.GetContentRect().Offset(GetTranslation()))) {
      ConsiderElement(element, rect);
    }
    return true;
  }

  bool EnterInlineBox(const InlineFragment& fragment) override {
    HtmlElement& element = *fragment.box.GetElement();
    if (fragment.style.IsVisible() && !element.IsAncestorOf(search_.container)) {
      if (element.IsMatchingType(SvgElementType::Svg))
        ConsiderSvgElements(element);
      else
        ConsiderElement(element, fragment.rect.Offset(GetTranslation()));
    }
    return true;
  }

  bool EnterTextBox(const TraversalTextRun&) override { return false; }

 private:
  /// False when the element has no image map with areas to stop at.
  bool ConsiderAreas(const HtmlElement& image, const Rect& image_rect) {
    const HtmlElement* map = FindImageMap(image);
    HtmlElement* area = map ? map->NextLinkElement(true, *map) : nullptr;
    if (!area || !FilterAccepts(search_.filter, frames_doc(), *area)) return false;
    for (; area; area = area->NextLinkElement(true, *map)) {
      if (const std::optional<Rect> rect = AreaNavigationRect(*area, image, image_rect))
        Consider({Kind::Element, area, *rect});
    }
    return true;
  }

  /// An SVG picture has no boxes inside: its links and focusable elements are where the picture draws them.
  void ConsiderSvgElements(HtmlElement& svg) {
    SvgSupport* support = SvgSupport::TryGet();
    if (!support) return;
    for (const auto& [element, rect] : support->GetFocusableElements(&frames_doc(), svg))
      if (FilterAccepts(search_.filter, frames_doc(), *element)) Consider({Kind::Element, element, rect}, true);
    ConsiderForeignContent(svg);
  }

  /// The HTML that the picture's foreignObjects hold has boxes, in a layout of each one's own.
  void ConsiderForeignContent(const HtmlElement& svg) {
    for (HtmlElement* element = svg.Next(); element && svg.IsAncestorOf(element);) {
      if (!IsForeignContentRoot(*element) || !element->layout_box()) {
        element = element->Next();
        continue;
      }
      SpatialNavigationTraversal inside(frames_doc(), search_, *element,
                                        foreign_object_ ? page_visible_ : visible_.back());
      RecordStatusCondition(DocumentTraverse(inside, *element, false));
      if (inside.best()) Consider(*inside.best(), true);
      element = element->NextSibling();
    }
  }

  /// Whatever is inside a link stands for the link, or the highlight would stop on it twice.
  void ConsiderElement(HtmlElement& element, const Rect& rect) {
    if (!element.IsActual() || !element.IsElement() || !FilterAccepts(search_.filter, frames_doc(), element)) return;
    const bool wants_links = search_.filter.Has({NavigationTarget::Default, NavigationTarget::Links});
    HtmlElement* link = wants_links && !element.IsFormControl() ? element.FindLinkAncestor(&frames_doc()) : nullptr;
    HtmlElement& candidate = link ? *link : element;
    StandInForHandler(candidate);
    Consider({Kind::Element, &candidate, rect});
  }

  /// A script that handles clicks or mouseovers for all that an element holds makes the element a stop, but what it
  /// holds comes first: the first of those met takes the element's place, and keeps it unless something beats it.
  void StandInForHandler(HtmlElement& candidate) {
    if (!best_ || best_->kind != Kind::Element || best_->element == &candidate) return;
    if (best_->element->IsAncestorOf(&candidate) && HasOwnActivationHandler(frames_doc(), *best_->element))
      best_->element = &candidate;
  }

  /// `placed` tells a rectangle of the document, which the HTML of a foreignObject's layout maps to first.
  void Consider(NavigationCandidate candidate, bool placed = false) {
    if (!foreign_object_) {
      candidate.rect = candidate.rect.Intersection(visible_.back());
    } else if (placed) {
      candidate.rect = candidate.rect.Intersection(page_visible_);
    } else {
      SvgSupport* svg = SvgSupport::TryGet();
      const Rect visible = candidate.rect.Intersection(visible_.back());
      const std::optional<Rect> shown = svg ? svg->MapForeignContentRect(*foreign_object_, visible) : std::nullopt;
      // HTML that the drawing has not shown yet cannot be reached.
      if (!shown) return;
      candidate.rect = shown->Intersection(page_visible_);
    }
    const auto is_passed = [&](const HtmlElement* passed) { return candidate.element->IsAncestorOf(passed); };
    if (candidate.rect.IsEmpty() || std::ranges::any_of(search_.passed, is_passed)) return;
    const std::optional<int64_t> score = GetNavigationScore(search_.from, candidate.rect, search_.direction);
    if (!score || (best_ && *score >= best_score_)) return;
    best_ = candidate;
    best_score_ = *score;
    // The area that the traversal covers is in the coordinates of its own layout.
    if (!foreign_object_) SetArea(NarrowSearchArea(area(), search_.from, *score, search_.direction));
  }

  /// Far enough out that every box of a layout lies inside.
  static constexpr Point kUnbounded{-(1 << 28), -(1 << 28)};

  const CandidateSearch& search_;
  std::vector<Rect> visible_;
  const HtmlElement* foreign_object_ = nullptr;
  Rect page_visible_;
  std::optional<NavigationCandidate> best_;
  int64_t best_score_ = 0;
};

}  // namespace

bool ShowsScrollbars(const HtmlElement& element) {
  const ScrollableContainer* scrollable =
      element.layout_box() ? element.layout_box()->GetScrollableContainer() : nullptr;
  return scrollable && (scrollable->HasVerticalScrollbar() || scrollable->HasHorizontalScrollbar());
}

std::optional<NavigationCandidate> FindNavigationCandidate(DocumentParts& document, const CandidateSearch& search) {
  SpatialNavigationTraversal traversal(document, search);
  HtmlElement* root = traversal.rendering().GetDocRoot();
  if (!root || search.area.IsEmpty()) return std::nullopt;
  RecordStatusCondition(DocumentTraverse(traversal, *root, true));
  return traversal.best();
}

}  // namespace torvi
