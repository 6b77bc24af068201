#include "embedding/tabs/window_entry.h"

#include <utility>

#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "browsing/tabs/window_commander_manager.h"
#include "display/paint_device.h"
#include "display/paint_device/viewport_styles.h"
#include "embedding/api/windows.h"
#include "embedding/screens/screen_entry.h"
#include "embedding/screens/screen_record.h"
#include "foundation/services/screen_info.h"
#include "layout/layout_workplace.h"
#include "prefs/collections/display_prefs.h"

namespace torvi {
namespace {

/// Carries a view's wishes to its tab from either thread.
class TabViewEngine final : public ViewEngine {
 public:
  explicit TabViewEngine(ZupoWindow window) : window_(window) {}

  void ScrollTo(Point position) override { ZupoWindowScrollToDirect(window_, position); }
  void SetScale(int percent) override { ZupoWindowSetScale(window_, percent); }
  void NotifyGesture(bool running) override {
    PostToWindow(Posted::WindowNotifyGesture, window_,
                 [running](ZupoWindowEntry& entry) { entry.PlatformWindow().NotifyAdaptiveZoom(running); });
  }

 private:
  const ZupoWindow window_;
};

}  // namespace

ZupoWindowEntry::ZupoWindowEntry(ZupoWindow handle, ScreenEntry& screen, WindowCommander* commander)
    : handle_(handle),
      screen_(&screen),
      platform_window_(DisplayWindowType::Child, screen.Display()),
      commander_(commander ? *commander : WindowCommanderManager::Get().CreateWindowCommander()),
      owns_commander_(!commander) {
  if (const Status status = TrapFrame::Run([this] { Attach(); }); IsError(status)) {
    Detach();
    RaiseError(status);
  }
}

ZupoWindowEntry::~ZupoWindowEntry() { Detach(); }

void ZupoWindowEntry::Attach() {
  platform_window_.SetSize(screen_->Pixels().size);
  platform_window_.SetPointerShapeCallback([this](CursorShape shape, DisplayScreen*) {
    RaiseEvent(ZUPO_EVENT_CURSOR_CHANGED, {}, ZupoCursor{static_cast<int>(shape), screen_->Handle()});
  });
  RaiseIfError(commander_.OnUiWindowCreated(platform_window_));
  commander_.SetScale(DisplayPrefs::Get().Integer(DisplayPref::Scale));
  if (!EnsureView()) ScreenInfo::Get().SetScreen(screen_->Pixels().size, ScreenInfo::Get().GetBitsPerPixel());
  commander_.SetLoadingListener(&listener_);
  commander_.SetWindowListener(&listener_);
  commander_.SetScriptObjectListener(&listener_);
  commander_.SetWebUiListener(&listener_);
  commander_.SetInputModeListener(&listener_);
  commander_.SetCertificateListener(&WindowCommanderManager::Get().GetCertificateListener());
  Device().GetViews().GetInputContext().SetParentInputContext(&input_context_);
  if (owns_commander_) commander_.FocusView();
}

void ZupoWindowEntry::Detach() {
  // While the tab goes its documents still move the focus and ask where the view stands; the entry has no tab to
  // answer with by then.
  platform_window_.SetPlatformView(nullptr);
  if (commander_.GetTab()) commander_.OnUiWindowDestroyed();
  if (owns_commander_) WindowCommanderManager::Get().ReleaseWindowCommander(&commander_);
  ZupoScreenRecord::Locked()->views.Take(handle_);
}

void ZupoWindowEntry::MoveToScreen(ScreenEntry& screen) {
  platform_window_.MoveToScreen(screen.Display());
  screen_ = &screen;
}

bool ZupoWindowEntry::SetRect(const Rect& rect) {
  if (rect.IsEmpty()) return false;
  platform_window_.SetMaximumSize(rect.GetSize());
  platform_window_.SetPosition(rect.Origin());
  platform_window_.SetSize(rect.GetSize());
  WithView(handle_, [&](ZupoPlatformView& view) { view.SetWindowRect(rect); });
  return true;
}

bool ZupoWindowEntry::IsShown() {
  if (!platform_window_.View().IsShown()) return false;
  const auto& windows = ZupoInstance::Get().Windows();
  for (const DisplayView* above = platform_window_.View().Next(); above; above = above->Next()) {
    const auto is_that_tab = [above](ZupoWindowEntry& entry) { return &entry.platform_window_.View() == above; };
    if (above->IsVisible() && windows.FindIf(is_that_tab)) return false;
  }
  return true;
}

bool ZupoWindowEntry::EnsureView() {
  if (HasView()) return true;
  {
    const ZupoScreenRecord::Locked record;
    if (record->screen != screen_->Handle()) return false;
    auto view = std::make_unique<ZupoPlatformView>(record->metrics, std::make_unique<TabViewEngine>(handle_));
    record->views.Add(handle_, std::move(view)).SetWindowRect(GetRect());
  }
  platform_window_.SetPlatformView(this);
  // The user interface draws its own scroll bars, and zooming must not change the layout.
  commander_.SetShowScrollbars(false, ViewReformat::Later);
  commander_.SetScreenScaleLayout(true);
  FollowViewSize();
  return true;
}

bool ZupoWindowEntry::OfferScroll(Point document_position) {
  followed_document_ = GetTab().GetCurrentDocument();
  const Size size = Device().GetScroller().GetDocumentSize();
  WithView(handle_, [&](ZupoPlatformView& view) { view.FollowDocument(document_position, size); });
  return true;
}

void ZupoWindowEntry::FollowNewDocument() {
  if (HasView() && followed_document_ != GetTab().GetCurrentDocument())
    OfferScroll(Device().GetScroller().GetScrollPosition());
}

Rect ZupoWindowEntry::VisibleRect() const {
  // The view knows only where the engine stood at the last paint. At rest it shows the engine's pixels one to one,
  // as many as the screen has, which its own zoom, finer than the engine's percent, would make a few less.
  const auto [shown, pixels] = WithView(
      handle_, [](ZupoPlatformView& view) { return std::pair(view.GetViewRect(), view.GetBufferRect().GetSize()); });
  const Rect scaled = Device().ScaleRectToScreen(shown).Offset(-Device().GetScroller().GetScreenScrollPosition());
  return pixels.IsEmpty() ? scaled : Rect::At(scaled.Origin(), pixels);
}

std::optional<Size> ZupoWindowEntry::LayoutSize() const {
  // A single column, and a page that asks to be as wide as the device, are laid out anew at each zoom, so that their
  // lines never run off the side of the screen nor leave a part of it empty.
  const FramesDocument* const document = GetTab().GetCurrentDocument();
  const LayoutWorkplace* const workplace = document ? document->GetLayoutWorkplace() : nullptr;
  const bool one_column = GetTab().GetOwnLayoutMode() == LayoutMode::SingleColumn ||
                          (workplace && workplace->FollowsDeviceWidth() &&
                           document->GetDisplayMode().GetMode().layout == LayoutMode::Normal);
  const Size size = WithView(handle_, [one_column](ZupoPlatformView& view) {
    return one_column ? view.GetColumnLayoutSize() : view.GetLayoutSize();
  });
  return size.IsEmpty() ? std::nullopt : std::optional(size);
}

std::optional<int> ZupoWindowEntry::TextColumnWidth() const {
  const int width = WithView(handle_, [](ZupoPlatformView& view) { return view.GetMaxZoomWidth(); });
  return width > 0 ? std::optional(width) : std::nullopt;
}

void ZupoWindowEntry::FollowViewSize() {
  const std::optional<Size> size = LayoutSize();
  if (!size) return;
  DeviceGeometry& geometry = Device().GetGeometry();
  // A paged document is cut into pages as high as the view, and a frameset's frames divide its height, so these follow
  // the view's height as well, as when the bars make way for the page; other documents are laid out anew only for
  // another width.
  const FramesDocument* document = GetTab().GetCurrentDocument();
  const bool paged = document && document->GetDisplayMode().GetMode().IsPagedMedia();
  const bool frameset = document && document->GetFrameTree().IsFrameset();
  const bool height_changed = (paged || frameset) && size->height != geometry.GetRenderingViewportHeight();
  if (size->width == geometry.GetRenderingViewportWidth() && !height_changed) {
    // Zoomed, or with the bars gone, the screen shows another part of the page, which fixed boxes keep to.
    const LayoutWorkplace* const workplace = document ? document->GetLayoutWorkplace() : nullptr;
    if (workplace && workplace->AreFixedBoxesOutOfPlace())
      GetTab().GetCurrentDocument()->GetReflowRequests().PostReflowMessage();
    return;
  }
  // The reader stays on the page that the view was showing.
  if (paged) Device().GetScroller().RememberTopLine();
  geometry.UpdateRenderingViewport();
  geometry.SetCurrentDocumentViewSize(/*reflow=*/true);
}

void ZupoWindowEntry::OnPositionChanged() {
  WithView(handle_, [](ZupoPlatformView& view) { view.ClearEngineDriven(); });
}

ZupoDocumentState ZupoWindowEntry::GetDocumentState() const {
  const uint32_t moves = WithView(handle_, [](const ZupoPlatformView& view) { return view.GetEngineMoves(); });
  return {Device().GetScroller().GetScrollPosition(), GetTab().GetScale(),
          Device().GetScroller().GetDocumentSize(),   moves,
          Device().GetViews().MustRepaintToScroll(),  IsPlainFrameset(Device().GetRendering())};
}

ZupoHistoryInfo ZupoWindowEntry::GetHistoryInfo() const {
  Tab& window = GetTab();
  window.SyncHistoryRange();
  const int current = window.GetCurrentHistoryNumber();
  return {std::max(current - window.GetFirstHistoryNumber(), 0), std::max(window.GetLastHistoryNumber() - current, 0)};
}

}  // namespace torvi
