/*
 * Builds the menus for tap and hold, one for a page and one for an item of a list. For a page,
 * PageMenu picks the entries from the request and the state of the tab, and each entry carries out
 * its own action. For a list item, the edit, delete and open entries only record a choice, which
 * is returned to the caller once the menu has closed. Both rely on Track running the chosen action
 * before it returns, because the actions refer to objects that live no longer than the call.
 */
#include "shell/chrome/context_menu.h"

#include "embedding/api/screens.h"
#include "embedding/api/views.h"
#include "embedding/api/windows.h"
#include "platform/registry/registry.h"
#include "platform/windows/window_manager.h"
#include "shell/chrome/action_menu.h"
#include "shell/chrome/sharing.h"
#include "shell/main_window/main_window.h"
#include "shell/page/page_view.h"
#include "shell/shell_string_ids.h"

namespace torvi {
namespace {

using Kind = MessageComposer::Kind;
using platform::WindowManager;

constexpr uint32_t kTextOpenInNewTab = 0xB4FF5AA1;
constexpr uint32_t kTextEditBookmark = 0x6656919A;
constexpr uint32_t kTextDeleteBookmark = 0xFBFA4867;
constexpr uint32_t kTextEditFolder = 0xBBEBEB0C;
constexpr uint32_t kTextDeleteFolder = 0x4B960CA2;
constexpr uint32_t kTextSaveImage = 0x24280138;
constexpr uint32_t kTextImageByMms = 0xFE073491;
constexpr uint32_t kTextImageByMail = 0x9C1595EC;
constexpr uint32_t kTextLinkByMms = 0x9F91EAAA;
constexpr uint32_t kTextLinkBySms = 0x9F920430;
constexpr uint32_t kTextLinkByMail = 0xCB263645;
constexpr uint32_t kTextCopyLink = 0x96528939;
constexpr uint32_t kTextCopyText = 0xC0D66C5B;
constexpr uint32_t kTextTextBySms = 0x57B4182F;
constexpr uint32_t kTextBookmarkPage = 0xD507DAE4;
constexpr uint32_t kTextLandscape = 0x44576EEF;
constexpr uint32_t kTextPortrait = 0xB844C42D;
constexpr uint32_t kTextZoomIn = 0x59CBDC42;
constexpr uint32_t kTextZoomOut = 0x93477F43;
constexpr uint32_t kTextSavePage = 0x0E74AC6F;
constexpr uint32_t kTextPenSelects = 0x7E96E9FA;
constexpr uint32_t kTextPenScrolls = 0x51742878;
constexpr uint32_t kTextFillLogin = 0xF8E1E212;

// Zoom In is offered below this and left out from it on: at 499 percent it can appear, at 500 it
// cannot.
constexpr int kMaxZoomPercent = 500;

// The registry value hides the entry, so the test is turned round: a missing value or 0 allows it,
// and any other number forbids it.
bool IsOrientationUiAllowed() {
  const platform::RegistryKey rotation(platform::RegistryHive::LocalMachine, "\\System\\GDI\\Rotation");
  return rotation.ReadDword("HideOrientationUI").value_or(0) == 0;
}

// The actions keep `link` as the view that was passed in, so the text behind it has to last until
// the menu is done.
void AddSendLink(ActionMenu& menu, WideView link) {
  menu.Add(kTextLinkByMms, [link] { SendLink(Kind::Mms, link); });
  menu.Add(kTextLinkBySms, [link] { SendLink(Kind::Sms, link); });
  menu.Add(kTextLinkByMail, [link] { SendLink(Kind::Mail, link); });
}

/// The entries for one request from a page. Their actions hold the tab by its window, as it may close meanwhile.
class PageMenu {
 public:
  PageMenu(const ZupoContextMenu& request, const TabRecord& tab) : request_(request), window_(tab.GetWindow()) {
    // The order of the tests matters. A field comes first, so that fields on the settings page or
    // a blank page still get their editing entries, while the rest of the settings page gets none.
    if (request.is_edit_field) {
      AddFieldEntries();
    } else if (tab.GetKind() == TabKind::Settings) {
      return;
    } else if (tab.IsBlank()) {
      AddBlankPageEntries();
    } else if (!request.link.empty() || !request.image.empty() || request.has_selection) {
      AddElementEntries();
    } else {
      AddPageEntries(tab);
    }
  }

  void Track(Point at) const { menu_.Track(Rect::At(at, {})); }

 private:
  // A window without history information counts as having nowhere to go back to.
  bool CanGoBack() const { return ZupoWindowGetHistoryInfo(window_).value_or(ZupoHistoryInfo{}).before > 0; }

  void AddFieldEntries() {
    if (request_.has_text) menu_.Add(kTextSelectAll, [] { ZupoEditFieldCommand(ZupoEditCommand::SelectAll); });
    // A selection in a password field is never offered for copying, though Select All and Paste
    // remain.
    if (request_.has_selection && !request_.is_password)
      menu_.Add(kTextCopy, [] { ZupoEditFieldCommand(ZupoEditCommand::Copy); });
    if (!WindowManager::Get().ClipboardText().empty())
      menu_.Add(kTextPaste, [] { ZupoEditFieldCommand(ZupoEditCommand::Paste); });
  }

  void AddBlankPageEntries() {
    // Without a page to go back to, a blank page gets no entries at all, not even the orientation.
    if (!CanGoBack()) return;
    menu_.Add(kTextBack, MainCommand::Back);
    AddOrientation();
  }

  // An image first, then a selection, then a link: the first that the press found decides, and a link's address is
  // offered for copying only beside its picture or on its own.
  void AddElementEntries() {
    const bool has_link = !request_.link.empty();
    if (!request_.image.empty()) {
      if (has_link) AddOpenInNewTab();
      // While the image is still pending, the menu ends here, with Open in New Tab if there is a
      // link and nothing otherwise.
      if (ZupoWindowHighlightImagePending(window_)) return;
      AddImageEntries();
      if (has_link) AddLinkEntries();
      return;
    }
    if (request_.has_selection) {
      if (has_link) {
        AddOpenInNewTab();
        AddSendLink(menu_, request_.link);
      }
      return AddSelectionEntries();
    }
    AddOpenInNewTab();
    AddLinkEntries();
  }

  void AddOpenInNewTab() {
    menu_.Add(kTextOpenInNewTab, [this] { main_window_.OpenUrl(request_.link, MainWindow::Target::NewTab); });
  }

  void AddLinkEntries() {
    AddSendLink(menu_, request_.link);
    menu_.Add(kTextCopyLink, [] { ZupoCopyLinkUrl(); });
  }

  void AddImageEntries() {
    menu_.Add(kTextSaveImage, [this] { SaveImage(request_.image); });
    menu_.Add(kTextImageByMms, [this] { SendImage(Kind::Mms, request_.image); });
    menu_.Add(kTextImageByMail, [this] { SendImage(Kind::Mail, request_.image); });
  }

  void AddSelectionEntries() {
    menu_.Add(kTextCopyText, [this] { ZupoWindowCopySelection(window_); });
    // The selected text is fetched when the entry is chosen, not when the menu is built.
    menu_.Add(kTextTextBySms, [this] { SendTextBySms(ZupoWindowGetSelectedText(window_)); });
    menu_.Add(kTextSelectAll, [this] { ZupoWindowSelectAll(window_); });
  }

  void AddPageEntries(const TabRecord& tab) {
    // One test serves both Bookmark and Save, so the two appear or vanish together: never for a
    // `torvi:` address, a special tab or a load that failed.
    const bool can_be_kept = !tab.GetAddress().starts_with(u"torvi:") && !tab.IsSpecial() &&
                             tab.GetLoadState() != TabRecord::LoadState::Failed;
    if (CanGoBack()) menu_.Add(kTextBack, MainCommand::Back);
    tab.IsLoading() ? menu_.Add(kTextStop, MainCommand::Stop) : menu_.Add(kTextReload, MainCommand::Reload);
    if (can_be_kept) menu_.Add(kTextBookmarkPage, MainCommand::BookmarkPage);
    AddOrientation();
    if (!tab.HasOwnZoom() && !tab.IsSpecial()) AddZoom();
    if (can_be_kept) menu_.Add(kTextSavePage, MainCommand::SavePage);
    // The entry names the mode to change to: while the pen selects, it offers scrolling, and
    // choosing it passes false. The mode is read once, so that the text and the action agree.
    const bool selects = page_view_.PenSelectsText();
    menu_.Add(selects ? kTextPenScrolls : kTextPenSelects, [this, selects] { page_view_.SetPenSelectsText(!selects); });
    if (!tab.IsSpecial()) menu_.Add(kTextFindInPage, [this] { main_window_.SetFindMode(true); });
    if (tab.HasStoredLogin()) menu_.Add(kTextFillLogin, MainCommand::FillLogin);
  }

  void AddOrientation() {
    if (!IsOrientationUiAllowed()) return;
    // As with the pen, the text names the other state: a rotated screen is offered Portrait, and
    // choosing it passes false to SetRotation.
    const bool rotated = WindowManager::Get().IsRotated();
    menu_.Add(rotated ? kTextPortrait : kTextLandscape, [this, rotated] { main_window_.SetRotation(!rotated); });
  }

  void AddZoom() {
    // The engine's answer and the shell's own limit must both allow zooming in; zooming out
    // depends on the engine alone.
    const ZupoZoomAbility can_zoom = ZupoViewCanZoom(window_);
    if (can_zoom.in && ZupoViewGetZoomPercent(window_) < kMaxZoomPercent)
      menu_.Add(kTextZoomIn, [this] { page_view_.ZoomIn(); });
    if (can_zoom.out) menu_.Add(kTextZoomOut, [this] { page_view_.ZoomOut(); });
  }

  // Held by reference, as are the link and image addresses that the actions read from it, so the
  // request must outlive the menu.
  const ZupoContextMenu& request_;
  const ZupoWindow window_;
  MainWindow& main_window_ = MainWindow::Get();
  // Initialised from `main_window_`, which therefore has to be declared before it. These members
  // are ready before the constructor's body runs, which already adds entries to `menu_`.
  PageView& page_view_ = main_window_.GetPageView();
  ActionMenu menu_;
};

/// A request that the engine had queued must not open a second menu over the first.
bool IsMenuOpen() {
  const platform::TopLevelWindow* active = WindowManager::Get().ActiveWindow();
  return active && active->GetKind() == platform::TopLevelWindow::Kind::Menu;
}

}  // namespace

void ContextMenu::ShowForPage(const ZupoContextMenu& request, Point screen_point) {
  // A request that arrives while a menu is open is dropped, not kept for later.
  if (!IsMenuOpen()) PageMenu(request, MainWindow::Get().CurrentTab()).Track(screen_point);
}

std::optional<ContextMenu::ItemCommand> ContextMenu::ShowForListItem(ZupoHotlist list, WideView address,
                                                                     Point screen_point) {
  // Stays empty when nothing is chosen, and also when a link is sent, as that entry does its work
  // itself.
  std::optional<ItemCommand> chosen;
  ActionMenu menu;
  const auto offer = [&](uint32_t text_id, ItemCommand command) {
    // `command` is copied because it is a parameter of `offer` and is gone when the menu runs;
    // `chosen` is referred to because it must receive the result.
    menu.Add(text_id, [&chosen, command] { chosen = command; });
  };
  // An empty address decides before the list does, so a folder gets the same two entries in either
  // list.
  if (address.empty()) {
    offer(kTextEditFolder, ItemCommand::Edit);
    offer(kTextDeleteFolder, ItemCommand::Delete);
  } else {
    const bool is_bookmark = list == ZupoHotlist::Bookmarks;
    offer(kTextOpenInNewTab, ItemCommand::OpenInNewTab);
    offer(is_bookmark ? kTextEditBookmark : kTextEditItem, ItemCommand::Edit);
    offer(is_bookmark ? kTextDeleteBookmark : kTextDeleteItem, ItemCommand::Delete);
    if (is_bookmark) AddSendLink(menu, address);
  }
  menu.Track(Rect::At(screen_point, {}));
  return chosen;
}

}  // namespace torvi
