/*
 * Runs the row with the address field and its buttons, and the search row under it. Focus drives
 * it: when either field gains the focus editing begins, and when the focus goes elsewhere in the
 * window editing ends and the typed text is dropped. The flags for loading, security, editing and
 * find mode are turned into visible items in one place, UpdateItems, which has to run after a flag
 * changes. What is entered leaves through Submit, as an address to open or as words to find in the
 * page.
 */
#include "shell/chrome/toolbar.h"

#include <algorithm>

#include "embedding/api/windows.h"
#include "foundation/strings/ascii.h"
#include "platform/controls/notification.h"
#include "platform/windows/theme.h"
#include "platform/windows/window_manager.h"
#include "shell/chrome/address_bar_icon.h"
#include "shell/framework/layout_metrics.h"
#include "shell/main_window/main_window.h"
#include "shell/shell_string_ids.h"

namespace torvi {
namespace {

namespace theme = platform::theme;
using platform::VirtualKey;
using platform::WindowManager;

constexpr uint32_t kTextAddressHint = 0x6C0A0001;
constexpr uint32_t kTextAddressTooLong = 0x6C0A0003;
constexpr int kTooLongShownMs = 4000;

int FieldIconSide() { return theme::Units(16); }

// The text is refused whole, so that what is sent is never a cut version of what was typed.
void ReportAddressTooLong() {
  WindowManager::Get().ShowNotification({.title = GetLocalizedString(kTextAddressHint),
                                         .text = GetLocalizedString(kTextAddressTooLong),
                                         .duration_ms = kTooLongShownMs});
}

}  // namespace

Toolbar::Toolbar(MainWindow& main_window)
    : TableLayout(1),
      main_window_(main_window),
      address_bar_(MakeCell<ChromeBar>(kFillWidth)),
      reload_(address_bar_.AddButton(u"Reload", "Reload", [this] { main_window_.PostCommand(MainCommand::Reload); })),
      stop_(address_bar_.AddButton(u"Stop", "Stop", [this] { main_window_.PostCommand(MainCommand::Stop); })),
      // The field takes its whole cell, as high as the bar.
      field_(address_bar_.MakeCell<AddrInputHost>({CellAlign::Fill, CellAlign::Fill},
                                                  GetLocalizedString(kTextAddressHint))),
      security_(address_bar_.MakeCell<HostedElement>({}, u"SSL", ChromeBar::LoadImages("Security"))),
      go_(address_bar_.AddButton(u"Go to", "Go to", [this] { Submit(); })),
      find_(address_bar_.AddButton(u"Find", "FindInPage", [this] { Submit(); })),
      close_tab_(
          address_bar_.AddButton(u"Close", "Close", [this] { main_window_.PostCommand(MainCommand::CloseTab); })),
      search_bar_(MakeCell<SearchBar>(kFillWidth, [this](WideView query) {
        // Giving the page the focus first ends the editing, so the bar is back in its resting
        // state when the load starts.
        main_window_.FocusPage();
        main_window_.OpenUrl(query);
      })) {
  close_tab_.SetEnabled(false);
  field_.on_change = [this] { OnAddressTyped(); };
  field_.on_return = [this] { Submit(); };
  field_.on_overflow = ReportAddressTooLong;
  field_.on_key = [this](const platform::KeyEvent& event) { return OnAddressKey(event.key); };
  search_bar_.Field().on_key = [this](const platform::KeyEvent& event) { return OnSearchKey(event.key); };
  // Both fields share one handler, so that moving between them counts as one stretch of editing.
  for (AddrInputHost* field : {&field_, &search_bar_.Field()})
    field->on_focus_change = [this, field](bool gained, Window* other) { OnFieldFocusChanged(*field, gained, other); };
  completions_.on_commit = [this](WideString address) { Open(std::move(address)); };
  // The list is a child of the main window, not of this bar, because it reaches down over the
  // page.
  main_window_.AddChild(completions_);
  UpdatePageIcon();
  UpdateItems();
}

// The fields outlive this part of the object, and may yet lose the focus.
Toolbar::~Toolbar() { field_.on_focus_change = search_bar_.Field().on_focus_change = nullptr; }

// The blank page counts as no address, which leaves the field empty. While the user has typed
// something, the new address is only remembered; ResetField shows it later.
void Toolbar::SetAddress(WideView address) {
  if (address == kBlankPageAddress) address = {};
  if (address == address_) return;
  address_ = address;
  UpdatePageIcon();
  if (!typed_) ResetField();
}

void Toolbar::UpdatePageIcon() {
  const int side = FieldIconSide();
  field_.SetLeadingIcon(find_mode_ ? LoadSkinBitmap("Search Field", {side, side}) : LoadAddressIcon(address_, side));
}

void Toolbar::SetLoading(bool loading) {
  if (std::exchange(loading_, loading) != loading) UpdateItems();
}

void Toolbar::ShowSecurityItem(bool shown) {
  if (std::exchange(secure_, shown) != shown) UpdateItems();
}

void Toolbar::SetCloseTabEnabled(bool enabled) { close_tab_.SetEnabled(enabled); }

// Setting the same mode again does nothing, so words being typed are not reset.
void Toolbar::SetFindMode(bool on) {
  if (std::exchange(find_mode_, on) == on) return;
  completions_.Close();
  field_.SetHint(GetLocalizedString(on ? kTextFindInPage : kTextAddressHint));
  UpdatePageIcon();
  ResetField();
  // The focus comes last. ResetField selects the text only in a field that has the focus; gaining
  // it runs ResetField again, now with the selection.
  if (on) FocusAddressField();
}

void Toolbar::FocusAddressField() { field_.SetFocus(); }

// The list starts right under the address row, over the search row, and fills the window to its
// bottom.
void Toolbar::PlaceCompletionList() {
  const int top = Bounds().y + address_bar_.PreferredHeight(Width());
  completions_.SetBounds(Rect::FromEdges(0, top, main_window_.Width(), main_window_.Height()));
}

// Works everything out afresh from the flags, the field's text and the skin's metrics, so it may
// be called at any time and as often as needed.
void Toolbar::UpdateItems() {
  // The skin may have been changed since the items were last shown.
  const LayoutMetrics& metrics = GetLayoutMetrics();
  const Size square{metrics.bar_height, metrics.bar_height};
  for (CaptionedElement* button : {&reload_, &stop_, &go_, &find_, &close_tab_}) button->SetPreferredSize(square);
  security_.SetPreferredSize({metrics.security_item_width, metrics.bar_height});
  address_bar_.SetPreferredSize({0, metrics.bar_height});
  // The surface begins above the text, which starts where the skin says.
  const int centred = std::max(theme::Units(2), (metrics.bar_height - field_.PreferredHeight(0)) / 2);
  field_.SetFrameInset(std::clamp(metrics.address_bar_top_offset - theme::Units(1), 0, centred));
  // The skin's offset is where its own text begins, a body font at the scale the skin is drawn for. A smaller or
  // larger text, on a screen of another class, keeps the middle of that line.
  const int skin_line = platform::UiFont{theme::kBodyFontUnits * std::max(metrics.skin_scale_factor, 1)}.LineHeight();
  // With a skin line of 30 and a body line of 20, the text moves down by 5.
  field_.SetTextTopOffset(metrics.address_bar_top_offset + (skin_line - theme::BodyFont().LineHeight()) / 2);
  reload_.SetVisible(!editing_ && !loading_);
  stop_.SetVisible(!editing_ && loading_);
  // The padlock stays while the address is edited; only find mode takes it away.
  security_.SetVisible(secure_);
  close_tab_.SetVisible(!editing_);
  go_.SetVisible(editing_ && !find_mode_);
  find_.SetVisible(editing_ && find_mode_);
  // An empty text disables both buttons, in step with Submit, which ignores it.
  go_.SetEnabled(!field_.Text().empty());
  find_.SetEnabled(!field_.Text().empty());
  search_bar_.SetVisible(editing_ && !find_mode_);
  // The buttons to the left of the field are hidden during editing, so a gap takes their place.
  address_bar_.SetOuterMargin({.left = editing_ ? theme::Gap() : 0});
}

// Drops what was typed and puts back the last words sought or the page's address, depending on the
// mode. find_mode_ and address_ must therefore be up to date before the call.
void Toolbar::ResetField() {
  typed_ = false;
  field_.SetText(find_mode_ ? find_text_ : address_);
  if (field_.HasFocus()) {
    constexpr WideView kKeptPrefix = u"http://www.";
    const bool keeps_prefix = !find_mode_ && StartsWithIgnoreCase(field_.Text(), kKeptPrefix);
    // The selection starts after the 11 characters of the prefix, so typing replaces the rest of
    // the address and keeps the prefix. Any other text is selected from its start.
    field_.Select(keeps_prefix ? kKeptPrefix.size() : 0, field_.Text().size());
  }
  UpdateItems();
}

void Toolbar::OnFieldFocusChanged(AddrInputHost& field, bool gained, Window* other) {
  if (gained) {
    BeginEditing();
    if (&field != &field_) return field.SelectAll();
    // Text typed before an interruption or a visit to the search field is kept; otherwise the
    // reset selects the address for replacement.
    if (!typed_) ResetField();
    return;
  }
  completions_.Close();
  // After a dialog that has merely interrupted, the typing goes on where it was.
  const bool interrupted = other && !main_window_.Contains(other);
  if (!interrupted && other != &field_ && other != &search_bar_.Field()) EndEditing();
}

bool Toolbar::IsAddressFieldFocused() const { return field_.HasFocus(); }

// Runs at each gain of focus, also when it passes from one field to the other. The idle timer and
// the input panel have their counterparts in EndEditing.
void Toolbar::BeginEditing() {
  editing_ = true;
  UpdateItems();
  main_window_.StopIdleTimer();
  WindowManager::Get().ShowInputPanel();
}

void Toolbar::EndEditing() {
  // The flag is cleared before anything else, so a nested call made by the steps below returns at
  // once, and UpdateItems already shows the resting state.
  if (!std::exchange(editing_, false)) return;
  // Find mode is ended before the reset, which chooses the text by it.
  if (find_mode_) main_window_.SetFindMode(false);
  ResetField();
  WindowManager::Get().HideInputPanel();
  main_window_.ArmAutoFullScreen();
}

void Toolbar::OnAddressTyped() {
  typed_ = true;
  UpdateItems();
  // quiet_erase_ holds for a single change: it is used up here, and the next change asks for
  // completions again.
  if (find_mode_ || std::exchange(quiet_erase_, false)) return;
  PlaceCompletionList();
  completions_.Query(field_.Text());
}

bool Toolbar::OnAddressKey(VirtualKey key) {
  // Someone who has just gone to an address and takes a character off it is correcting it, not searching.
  quiet_erase_ = key == VirtualKey::Backspace && std::exchange(returned_, false);
  // returned_ lasts until the next Backspace uses it up: the first one after Return is quiet, a
  // second one is not. Return itself is not taken here, as the function goes on to return false.
  if (key == VirtualKey::Return) returned_ = true;
  if (key == VirtualKey::Escape) {
    // The first Escape closes an open list, and only the next one leaves the field.
    completions_.IsVisible() ? completions_.Close() : main_window_.FocusPage();
    return true;
  }
  if (key != VirtualKey::Up && key != VirtualKey::Down) return false;
  if (completions_.IsVisible()) {
    // The chosen entry is put into the field, where Return or the button picks it up like typed
    // text.
    field_.SetText(completions_.MoveSelection(key == VirtualKey::Down));
  } else if (key == VirtualKey::Down && search_bar_.IsVisible()) {
    search_bar_.Field().SetFocus();
  }
  return true;
}

// The search row lies between the address field and the page, so Up and Down lead to those two.
// True tells that the key was used.
bool Toolbar::OnSearchKey(VirtualKey key) {
  if (key == VirtualKey::Up) FocusAddressField();
  if (key == VirtualKey::Escape || key == VirtualKey::Down) main_window_.FocusPage();
  return key == VirtualKey::Up || key == VirtualKey::Escape || key == VirtualKey::Down;
}

void Toolbar::Submit() {
  if (field_.Text().empty()) return;
  find_mode_ ? FindInPage() : Open(field_.Text());
}

// The address is taken by value because FocusPage can end the editing, which overwrites the
// field's text before OpenUrl reads it. From the help tab the address opens in a new tab, so the
// help stays.
void Toolbar::Open(WideString address) {
  main_window_.FocusPage();
  using Target = MainWindow::Target;
  main_window_.OpenUrl(address, main_window_.IsHelpTabCurrent() ? Target::NewTab : Target::CurrentTab);
}

// The words are kept for ResetField to offer again. The focus is not moved, so find mode goes on
// and the same search can be repeated.
void Toolbar::FindInPage() {
  find_text_ = field_.Text();
  ZupoWindowSubmitSearch(main_window_.CurrentApiWindow(), find_text_);
}

}  // namespace torvi
