#pragma once

#include <memory>

#include "browsing/tab.h"
#include "browsing/tabs/window_commander.h"
#include "display/views/display_window.h"
#include "embedding/core/zupo_instance.h"
#include "embedding/tabs/browser_input_context.h"
#include "embedding/tabs/tab_listener.h"
#include "foundation/containers/weak.h"

namespace torvi {

/// One tab of the API: the engine's window, its place on a screen, and the listeners that report about it.
class ZupoWindowEntry final : private PlatformView {
 public:
  /// A given commander stays the engine's until AdoptCommander.
  ZupoWindowEntry(ZupoWindow handle, ScreenEntry& screen, WindowCommander* commander);
  ~ZupoWindowEntry() override;
  void AdoptCommander() { owns_commander_ = true; }

  ZupoWindow Handle() const { return handle_; }
  WindowCommander& Commander() const { return commander_; }
  Tab& GetTab() const { return *commander_.GetTab(); }
  PaintDevice& Device() const { return *GetTab().GetVisualDevice(); }
  InputContext& Context() { return input_context_; }
  TabListener& Listener() { return listener_; }
  bool Raise(ZupoEventCode code, ZupoPayload payload = {}) const {
    return RaiseEvent(code, handle_, std::move(payload));
  }

  ScreenEntry& Screen() const { return *screen_; }
  void MoveToScreen(ScreenEntry& screen);
  DisplayWindow& PlatformWindow() { return platform_window_; }
  Rect GetRect() { return platform_window_.View().GetRect(); }
  bool SetRect(const Rect& rect);
  /// Whether it is the topmost visible tab of its screen.
  bool IsShown();

  bool HasView() const { return platform_window_.GetPlatformView() != nullptr; }
  /// False for a tab that is not on the device's screen.
  bool EnsureView();
  /// Lays the page out anew if the view wants another width, as it does when the device has been turned, or, for a
  /// paged document, another height.
  void FollowViewSize();
  /// Takes the view to where a new document stands, unless the document has asked for a place itself.
  void FollowNewDocument();

  ZupoDocumentState GetDocumentState() const;
  ZupoHistoryInfo GetHistoryInfo() const;

  /// Whether the next find goes on from the last match.
  bool find_continues = false;

 private:
  void Attach();
  void Detach();

  bool OfferScroll(Point document_position) override;
  Rect VisibleRect() const override;
  std::optional<Size> LayoutSize() const override;
  std::optional<int> TextColumnWidth() const override;
  void OnDocumentLaidOut() override { FollowNewDocument(); }
  void OnPositionChanged() override;

  const ZupoWindow handle_;
  ScreenEntry* screen_;
  DisplayWindow platform_window_;
  TabListener listener_{*this};
  ZupoBrowserInputContext input_context_{*this};
  WindowCommander& commander_;
  bool owns_commander_;
  Weak<FramesDocument> followed_document_;
};

// The two ways of an operation on a tab. When the tab has gone, the work is not run.

template <class Function>
void PostToWindow(Posted operation, ZupoWindow window, Function work) {
  PostToEngine(operation, [window, work = std::move(work)] {
    if (ZupoWindowEntry* entry = ZupoInstance::Get().Windows().Find(window)) work(*entry);
  });
}

template <class Function, class Result = std::invoke_result_t<Function, ZupoWindowEntry&>>
Result CallWindow(Awaited operation, ZupoWindow window, Function work, Result fallback = {}) {
  const auto find_and_work = [&] {
    ZupoWindowEntry* const entry = ZupoInstance::Get().Windows().Find(window);
    return entry ? work(*entry) : fallback;
  };
  return CallEngine(operation, find_and_work, fallback);
}

}  // namespace torvi
