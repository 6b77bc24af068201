// A tab's display settings, and the interaction that spans its documents.
#include <algorithm>
#include <optional>
#include <utility>

#include "browsing/browsing_messages.h"
#include "browsing/document_manager.h"
#include "browsing/frames_document.h"
#include "browsing/navigation/document_tree_iterator.h"
#include "browsing/tab.h"
#include "browsing/tabs/spatial_navigation_handler.h"
#include "browsing/tabs/tab_manager.h"
#include "display/paint_device.h"
#include "display/views/content_view.h"
#include "display/views/display_window.h"
#include "document/document_profile.h"
#include "document/document_selection.h"
#include "layout/interaction/html_document.h"
#include "prefs/input/input_manager.h"

namespace torvi {
namespace {

constexpr int kMinimumScale = 20;
constexpr int kMaximumScale = 1000;
constexpr int kAutoScrollMargin = 5;
constexpr uint32_t kAutoScrollIntervalMs = 75;

/// Scrolls one step towards every edge of `area` that the pointer is at or beyond, through `context`'s actions; true
/// when one of them scrolled.
bool ScrollTowardsPointer(InputContext& context, const Rect& area, Point pointer) {
  const Rect calm = area.Inset(kAutoScrollMargin);
  const auto scroll = [&context](Action action) {
    return InputManager::Get().InvokeAction(InputAction(action), {.target = &context, .stop_at = &context});
  };
  bool moved = false;
  if (pointer.x < calm.x)
    moved |= scroll(Action::ScrollLeft);
  else if (pointer.x > calm.Right())
    moved |= scroll(Action::ScrollRight);
  if (pointer.y < calm.y)
    moved |= scroll(Action::ScrollUp);
  else if (pointer.y > calm.Bottom())
    moved |= scroll(Action::ScrollDown);
  return moved;
}

/// Another context that holds the keyboard focus inside the view, such as a scrolled box, scrolls before the view
/// when it reports where it is.
std::optional<std::pair<InputContext*, Rect>> GetFocusedArea(PaintDevice& device) {
  InputContext* focused = InputManager::Get().GetKeyboardInputContext();
  InputContext& own = device.GetViews().GetInputContext();
  if (!focused || !own.IsParentOf(focused)) return std::nullopt;
  const std::optional<Rect> rect = focused->GetBoundingRect();
  if (!rect) return std::nullopt;
  return std::pair(focused, device.ScaleRectToScreen(*rect));
}

}  // namespace

void Tab::PostZoomStep(int step) { PostDelayedMessage(GetMessageHandler(), MSG_ZOOM_STEP, 0, step); }
void Tab::PostHistoryBack() { PostDelayedMessage(GetMessageHandler(), MSG_HISTORY_BACK); }

void Tab::SetScale(int percent) {
  percent = std::clamp(percent, kMinimumScale, kMaximumScale);
  const bool changed = std::exchange(scale_, percent) != percent;
  doc_manager_->SetScale(percent);
  if (changed) GetListener().OnScaleChanged(commander_, percent);
}

void Tab::SetTextScale(int percent) {
  text_scale_ = std::clamp(percent, kMinimumScale, kMaximumScale);
  paint_device_->SetTextScale(text_scale_);
  if (FramesDocument* document = GetCurrentDocument()) document->SetTextScale(text_scale_);
}

void Tab::SetScreenScaleLayout(bool on) {
  screen_scale_layout_ = on;
  if (scale_ != 100) SetScale(scale_);
}

void Tab::SetShowImages(ImageMode mode) {
  image_mode_ = mode == ImageMode::None || mode == ImageMode::Cached ? mode : ImageMode::All;
  doc_manager_->SetDisplaySettings();
  GetListener().OnImageModeChanged(commander_, image_mode_);
}

void Tab::SetDocumentMode(DocumentViewMode mode, bool reformat) {
  document_mode_ = mode;
  GetListener().OnUserModeChanged(commander_, mode != DocumentViewMode::Author);
  if (reformat) ReformatCurrentDocument();
}

void Tab::SetForcedEncoding(std::string_view name, bool keep_document) {
  forced_encoding_ = name;
  if (keep_document || !GetCurrentDocument()) return;
  doc_manager_->StopLoading();
  if (!GetCurrentUrl().PrepareForViewing()) return Reload({.conditional = true});
  doc_manager_->SetLoadingUrl(GetCurrentUrl());
  OnLoadingStarted({.reset_progress = true});
  doc_manager_->ReshowDocument(GetCurrentDocument()->IsPluginWrapper());
}

LayoutMode Tab::GetLayoutMode() const {
  return automatic_layout_mode_ && GetCurrentDocument() ? GetCurrentDocument()->GetDisplayMode().GetMode().layout
                                                        : layout_mode_;
}

void Tab::SetLayoutMode(LayoutMode mode) {
  if (std::exchange(layout_mode_, mode) != mode) ReformatCurrentDocument();
}

void Tab::SetAutomaticLayoutMode(bool on) {
  if (std::exchange(automatic_layout_mode_, on) != on) ReformatCurrentDocument();
}

void Tab::SetShowScrollbars(bool show, bool reformat) {
  show_scrollbars_ = show;
  paint_device_->GetScroller().SetScrollingMode(show ? ScrollingMode::Automatic : ScrollingMode::Never);
  paint_device_->GetScroller().UpdateScrollbars();
  if (reformat) doc_manager_->UpdateViewSize();
}

void Tab::SetLimitParagraphWidth(bool limit) {
  if (std::exchange(limit_paragraph_width_, limit) != limit) ReformatCurrentDocument();
}

std::optional<int> Tab::GetPlatformTextColumnWidth() const {
  const PlatformView* view = platform_view_.GetPlatformView();
  return view ? view->TextColumnWidth() : std::nullopt;
}

void Tab::ReformatCurrentDocument() {
  doc_manager_->SetDisplaySettings();
  for (DocumentTreeIterator each = DocumentTreeIterator(*this).IncludeStart(); each.Next();) {
    each.GetDocument()->GetDisplayMode().CheckLayoutMode(ModeCheck::Always);
    each.GetDocument()->GetReflowRequests().PostReflowMessage({.immediate = true, .check_mode = true});
  }
  doc_manager_->ReflowCurrentDocument();
}

// Interaction.

SpatialNavigationHandler* Tab::GetSpatialNavigationHandler() {
  if (!spatial_navigation_) spatial_navigation_ = std::make_unique<SpatialNavigationHandler>(*this);
  return spatial_navigation_.get();
}

void Tab::CycleLinks(bool forward) { Cycle(FocusCycle::Links, forward); }
void Tab::CycleHeadings(bool forward) { Cycle(FocusCycle::Headings, forward); }
void Tab::CycleElements(bool forward) { Cycle(FocusCycle::Elements, forward); }

void Tab::Cycle(FocusCycle cycle, bool forward) {
  FramesDocument* document = GetActiveFrameDocument();
  HtmlDocument* page = document ? document->GetHtmlDocument() : nullptr;
  if (!page || !page->NextFocusableElement(cycle, forward) || cycle != FocusCycle::Links) return;
  TabManager::Get().SetStatusAddress(page->GetCurrentLink().url.UniNameWithRelative(NameForm::Display));
}

bool Tab::FindText(WideView text, const TextSearchOptions& options, bool advance) {
  FramesDocument* document = GetActiveFrameDocument();
  HtmlDocument* page = document ? document->GetHtmlDocument() : nullptr;
  return page && page->FindText(text, options, advance);
}

bool Tab::SearchText(WideView text, const TextSearchOptions& options) {
  FramesDocument* document = GetCurrentDocument();
  if (!document) return false;
  text_search_.Set(text, options);
  const bool from_start = text_search_.NeedsRestart();
  document->GetSelection().FindNextMatch(text_search_);
  if (!text_search_.GetDocument() && options.wrap && !from_start) document->GetSelection().FindNextMatch(text_search_);
  text_search_.ClearRestart();
  return text_search_.GetDocument() != nullptr;
}

/// While a drag goes on, the innermost view that the pointer is at the edge of scrolls, starting at the active frame:
/// a view that cannot scroll ends the walk, and one that could not scroll further passes it to the view around it.
void Tab::AutoScroll() {
  const Document* dragged = Document::GetDragDocument();
  if (!dragged || dragged->GetTab() != this) return;
  bool scrolled = false;
  bool met_scrollable_view = false;
  bool first = true;
  for (FramesDocument* document = GetActiveFrameDocument(); document && !scrolled;
       document = document->GetParentDocument()) {
    PaintDevice* device = document->GetVisualDevice();
    ContentView* view = device ? device->GetViews().GetView() : nullptr;
    if (!view) continue;
    const std::optional<std::pair<InputContext*, Rect>> focused =
        std::exchange(first, false) ? GetFocusedArea(*device) : std::nullopt;
    if (!device->GetScroller().CanScroll()) break;
    met_scrollable_view = true;
    const Point pointer = view->GetPointerPosition();
    if (focused) scrolled = ScrollTowardsPointer(*focused->first, focused->second, pointer);
    if (!scrolled)
      scrolled = ScrollTowardsPointer(device->GetViews().GetInputContext(), device->GetGeometry().GetPlatformViewRect(),
                                      pointer);
  }
  if (scrolled || met_scrollable_view)
    PostDelayedMessage(message_handler_.get(), MSG_AUTO_SCROLL, 0, 0, kAutoScrollIntervalMs);
}

}  // namespace torvi
