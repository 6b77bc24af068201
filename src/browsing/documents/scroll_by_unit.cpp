// Scrolling a document by lines, pages and to its ends.

#include <algorithm>

#include "browsing/frames_document.h"
#include "display/view_scroller.h"
#include "layout/interaction/view_geometry.h"
#include "layout/paged/page_list.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/input/input_action.h"
#include "widgets/forms/scrollbar_widget.h"

namespace torvi {
namespace {

constexpr int kLineStep = 40;
constexpr int kPageOverlap = 20;
// Keeps the line step within an int: at most 40 * 1048576, which is 41943040.
constexpr int kMaxAmount = 1 << 20;

/// Nothing for an action that is no step.
std::optional<Point> GetStep(Action action, int amount, Size view) {
  const int line = kLineStep * amount;
  // A page step leaves 20 of the old view in sight, so a view 600 high moves by 580, and a view of
  // 20 or less still moves by 1. The amount plays no part in it.
  const Point page{std::max(view.width - kPageOverlap, 1), std::max(view.height - kPageOverlap, 1)};
  switch (action) {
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
  const int bottom = page->IsOpen() ? document.GetDocHeight() : page->top + page->height;
  // On a page shorter than the view, the lower limit would fall above the page's top, and
  // std::clamp would get its bounds in the wrong order. A page at 1000 that is 500 high, in a view
  // of 600, gives 1000 and not 900.
  const int last = std::max(bottom - view.height, page->top);
  const LayoutPage* turned = nullptr;
  if (action == Action::PageUp && view.y <= page->top + 1) turned = document.GetPages().GetByNumber(page->number - 1);
  if (action == Action::PageDown && view.y + 1 >= last) turned = document.GetPages().GetByNumber(page->number + 1);
  return turned ? turned->top : std::clamp(view.y + step, page->top, last);
}

}  // namespace

bool FramesDocument::ScrollByUnit(Action action, int amount) {
  PaintDevice* device = GetVisualDevice();
  if (!device) return false;
  const Rect view = GetOwnVisibleRect(*this);
  const bool is_paged = display_mode_->GetMode().IsPagedMedia() && pages_->Count() > 1;
  const int last_y = std::max(GetDocHeight() - view.height, 0);
  const std::optional<Point> step = GetStep(action, std::clamp(amount, -kMaxAmount, kMaxAmount), view.GetSize());

  Point position = view.Origin();
  // The two ends are not steps, so GetStep gives nothing for them. They change only the vertical
  // position.
  if (action == Action::GoToStart || action == Action::GoToEnd) {
    position.y = action == Action::GoToStart ? 0 : last_y;
  } else if (step && step->x != 0) {
    position.x = std::clamp(view.x + step->x, -GetNegativeOverflow(), std::max(GetDocWidth() - view.width, 0));
  } else if (step) {
    position.y = is_paged ? StepOnPage(*this, action, view, step->y) : std::clamp(view.y + step->y, 0, last_y);
  }
  // A view that is already at its limit reports no move, and a pending scroll is then left alone.
  if (position == view.Origin()) return false;

  ViewScroller& scroller = ScrollerOf(*device);
  scroller.CancelPendingScroll();
  ScrollbarWidget* bar = scroller.GetVerticalScrollbar();
  // Only vertical steps in an unpaged view can glide. Jumps to an end have no step and go at once,
  // as do sideways steps and page turns.
  if (bar && step && step->x == 0 && !is_paged && DisplayPrefs::Get().Boolean(DisplayPref::SmoothScrolling)) {
    bar->SmoothScrollTo(position.y);
  } else {
    scroller.ScrollToChecked(position, {.update = true});
  }
  return true;
}

}  // namespace torvi
