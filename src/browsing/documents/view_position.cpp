// Where a document's view is within it, how far the document reaches, and scrolling by lines, pages and to its ends.

#include "browsing/documents/view_position.h"

#include <algorithm>

#include "browsing/document_manager.h"
#include "browsing/frames/frame_element.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "display/paint_device.h"
#include "display/view_scroller.h"
#include "document/html_element.h"
#include "foundation/arithmetic.h"
#include "layout/interaction/html_document.h"
#include "layout/interaction/view_geometry.h"
#include "layout/paged/page_list.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/input/input_action.h"

namespace torvi {
namespace {

/// A point this near to the right edge counts as out of view.
constexpr int kScrollIntoViewMargin = 50;

constexpr int kLineStep = 40;
constexpr int kPageOverlap = 20;
constexpr int kMaxAmount = 1 << 20;

/// Nothing for an action that is no step.
std::optional<Point> GetStep(Action action, int amount, Size view) {
  const int line = kLineStep * amount;
  const Point page{std::max(view.width - kPageOverlap, 1), std::max(view.height - kPageOverlap, 1)};
  switch (action) {
    // Here the amount is the distance itself, negative for up. The line actions multiply it by 40,
    // and the page actions ignore it.
    case Action::Scroll: return Point{0, amount};
    case Action::ScrollLeft: return Point{-line, 0};
    case Action::ScrollRight: return Point{line, 0};
    case Action::ScrollUp: return Point{0, -line};
    case Action::ScrollDown: return Point{0, line};
    case Action::PageUp: return Point{0, -page.y};
    case Action::PageDown: return Point{0, page.y};
    case Action::PageLeft: return Point{-page.x, 0};
    case Action::PageRight: return Point{page.x, 0};
    default: return std::nullopt;
  }
}

/// Steps stay on the page that the view is on; only a whole page's step at its edge turns it.
int StepOnPage(FramesDocument& document, Action action, const Rect& view, int step) {
  const LayoutPage* page = document.GetPages().GetPage(view.y + 1, false);
  if (!page) return view.y;
  const int bottom = page->IsOpen() ? document.GetViewPosition().GetDocHeight() : page->top + page->height;
  const int last = std::max(bottom - view.height, page->top);
  const LayoutPage* turned = nullptr;
  // The tolerance of one counts a view at 1001 as being at the top of a page that starts at 1000.
  // If no page is found to turn to, the clamp below holds the view within the present one.
  if (action == Action::PageUp && view.y <= page->top + 1) turned = document.GetPages().GetByNumber(page->number - 1);
  if (action == Action::PageDown && view.y + 1 >= last) turned = document.GetPages().GetByNumber(page->number + 1);
  return turned ? turned->top : std::clamp(view.y + step, page->top, last);
}

}  // namespace

void ViewPosition::SetViewSize(int width, int height, bool reflow) {
  const Size old_size{document_.GetViewWidth(), document_.GetViewHeight()};
  if (old_size == Size{width, height}) return;
  // Stored first, because GetDocWidth answers with the view's width in some modes and has to see
  // the new one.
  document_.StoreViewSize({width, height});

  if (width != old_size.width) {
    // Only a wider view can uncover space beyond the document's right edge. With a document 1000
    // wide, a view growing from 600 to 800 and a scroll position of 300, the view goes back to
    // 200. The upper bound keeps it from ever moving to the right.
    if (width > old_size.width && document_.GetScrollX() > 0)
      SetScrollX(std::clamp(GetDocWidth() - width, 0, document_.GetScrollX()));
    const DocumentMode& mode = document_.GetDisplayMode().GetMode();
    if (mode.automatic || mode.layout != LayoutMode::Normal)
      document_.GetDisplayMode().CheckLayoutMode(ModeCheck::IfWidthChanged);
    if (document_.IsTopDocument() && document_.GetDisplayMode().GetTextColumnWidth() >= 0)
      document_.OnAvailableWidthChanged();
  }
  if (!reflow) return;
  // A frameset has its frames laid out for the new size, while any other document has its root
  // marked dirty.
  if (document_.GetFrameTree().IsFrameset()) {
    document_.GetFramesetLayout().UpdateFramesetLayout();
  } else if (HtmlElement* root = document_.GetDocRoot()) {
    root->MarkDirty(&document_);
  }
}

void ViewPosition::RecalculateLayoutViewSize(ViewSizeChange change) {
  PaintDevice* device = document_.GetVisualDevice();
  if (!device || !document_.IsCurrent()) return;
  // The scroller gets the document's extent before a pending scroll is applied. The viewport is
  // read after both, so that whatever they change in it reaches the layout.
  device->GetScroller().SetDocumentSizeAndScroll({GetDocWidth(), GetDocHeight()}, GetNegativeOverflow(),
                                                 document_.GetScrollPosition());
  device->GetScroller().ApplyPendingScroll();
  const DeviceGeometry& geometry = device->GetGeometry();
  SetViewSize(geometry.GetRenderingViewportWidth(), geometry.GetRenderingViewportHeight(), true);
  // SetViewSize does nothing when the size is unchanged, so a relayout that was asked for has to
  // mark the root here.
  if (change == ViewSizeChange::Relayout && document_.GetHtmlDocument() && document_.GetLogicalDocument())
    document_.GetDocRoot()->MarkDirty(&document_);
}

int ViewPosition::GetDocWidth() const {
  if (const FrameElement* frameset = document_.GetFrameTree().GetFramesetRoot())
    return frameset->GetDocumentSize().width;
  const DocumentMode& mode = document_.GetDisplayMode().GetMode();
  // In such a mode the document counts as exactly as wide as the view, whatever its layout
  // measured. SetViewSize therefore scrolls back to 0 when the view widens.
  if (mode.layout != LayoutMode::Normal && mode.automatic &&
      document_.GetDisplayMode().GetRenderingSetting(RenderingSetting::Mas) == 0) {
    return document_.GetViewWidth();
  }
  const HtmlDocument* page = document_.GetHtmlDocument();
  return page ? page->GetDocumentWidth() : 0;
}

int ViewPosition::GetDocHeight() const {
  if (const FrameElement* frameset = document_.GetFrameTree().GetFramesetRoot())
    return frameset->GetDocumentSize().height;
  const HtmlDocument* page = document_.GetHtmlDocument();
  const int height = page ? page->GetDocumentHeight() : 0;
  const LayoutPage* last =
      document_.GetDisplayMode().GetMode().IsPagedMedia() ? document_.GetPages().GetLast() : nullptr;
  // Leaves room to scroll the last page's top up to the top of the view. With that top at 3000 and
  // a view 800 high, a measured height of 3200 becomes 3800.
  return last ? std::max(height, SaturatingAdd(last->top, document_.GetViewHeight())) : height;
}

int ViewPosition::GetNegativeOverflow() const {
  const HtmlDocument* page = document_.GetHtmlDocument();
  return page ? page->GetNegativeOverflow() : 0;
}

void ViewPosition::SetScrollX(int x) { ScrollTo(x, document_.GetScrollY()); }

void ViewPosition::SetScrollY(int y) { ScrollTo(document_.GetScrollX(), y); }

void ViewPosition::ScrollTo(int x, int y) { MoveView({x, y}, {}); }

void ViewPosition::MoveView(Point position, ScrollOptions options) {
  if (PaintDevice* device = document_.GetVisualDevice(); device && document_.IsCurrent()) {
    // Only the left and top limits are applied here. With a negative overflow of 120, an x of -200
    // becomes -120, and a y of -5 becomes 0.
    device->GetScroller().ScrollToChecked({std::max(position.x, -GetNegativeOverflow()), std::max(position.y, 0)},
                                          options);
  }
}

void ViewPosition::ScrollIntoView(int x, int y) {
  const Rect view = document_.GetViewRect();
  const bool shows_x = x >= view.x && x < view.Right() - kScrollIntoViewMargin;
  const bool shows_y = GetDocHeight() <= view.height || (y >= view.y && y < view.Bottom());
  // A point out of view is brought to the left or top edge, unless the document ends too soon for
  // that: y 5000 in a document 5200 high, with a view of 600, gives 4600. A document smaller than
  // the view can give a negative value, which MoveView raises.
  const Point position{shows_x ? view.x : std::min(x, GetDocWidth() - view.width),
                       shows_y ? view.y : std::min(y, GetDocHeight() - view.height)};
  // A paged view shows the page that it turns to at once.
  MoveView(position, {.update = document_.GetDisplayMode().GetMode().IsPagedMedia()});
}

void ViewPosition::SaveViewState() {
  // The current history element belongs to the manager's current document, and any other document
  // would overwrite that one's position. The frames are visited below in either case, each under
  // the same test.
  if (DocumentManager& manager = *document_.GetDocManager(); manager.GetCurrentDocument() == &document_) {
    HistoryElement& step = *manager.GetCurrentElement();
    // What the user sees may be only a part of what the engine has scrolled to.
    step.view_position = GetOwnVisibleRect(document_).Origin();
    if (const LayoutPage* page = document_.GetPages().GetList().GetPage(document_.GetScrollY(), false))
      step.page_number = page->number;
  }
  for (FramesDocument* frame : document_.GetFrameTree().GetDocuments()) frame->GetViewPosition().SaveViewState();
}

void ViewPosition::RestoreView() {
  PaintDevice* device = document_.GetVisualDevice();
  if (!device) return;
  device->GetScroller().CancelPendingScroll();
  device->GetScroller().SetScrollPosition({});
  device->ResetBackgroundColor();
  const DocumentManager& manager = *document_.GetDocManager();
  // A negative y stands for no kept position, and the view then stays at the origin.
  if (manager.GetCurrentDocument() == &document_ && manager.GetCurrentElement()->view_position.y >= 0) {
    // The position waits as a pending scroll until RecalculateLayoutViewSize has given the
    // scroller the document's size. It has to be set after the cancel above, which would otherwise
    // drop it.
    device->GetScroller().SetPendingScroll(manager.GetCurrentElement()->view_position);
  }
  RecalculateLayoutViewSize(ViewSizeChange::KeepPosition);
  device->InvalidateAll();
}

bool ViewPosition::ScrollByUnit(Action action, int amount) {
  PaintDevice* device = document_.GetVisualDevice();
  if (!device) return false;
  const Rect view = GetOwnVisibleRect(document_);
  const bool is_paged = document_.GetDisplayMode().GetMode().IsPagedMedia() && document_.GetPages().Count() > 1;
  const int last_y = std::max(GetDocHeight() - view.height, 0);
  const std::optional<Point> step = GetStep(action, std::clamp(amount, -kMaxAmount, kMaxAmount), view.GetSize());

  Point position = view.Origin();
  if (action == Action::GoToStart || action == Action::GoToEnd) {
    position.y = action == Action::GoToStart ? 0 : last_y;
  } else if (step && step->x != 0) {
    // Content may reach to the left of 0, so the lower limit is the negative overflow. A document
    // narrower than the view has an upper limit of 0.
    position.x = std::clamp(view.x + step->x, -GetNegativeOverflow(), std::max(GetDocWidth() - view.width, 0));
  } else if (step) {
    position.y = is_paged ? StepOnPage(document_, action, view, step->y) : std::clamp(view.y + step->y, 0, last_y);
  }
  if (position == view.Origin()) return false;

  ViewScroller& scroller = ScrollerOf(*device);
  // A scroll still pending could otherwise move the view away from the position chosen here.
  scroller.CancelPendingScroll();
  if (scroller.ShowsVerticalScrollbar() && step && step->x == 0 && !is_paged &&
      DisplayPrefs::Get().Boolean(DisplayPref::SmoothScrolling)) {
    scroller.SmoothScrollTo(position.y);
  } else {
    scroller.ScrollToChecked(position, {.update = true});
  }
  return true;
}

}  // namespace torvi
