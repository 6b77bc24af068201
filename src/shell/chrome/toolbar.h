#pragma once

#include "foundation/strings/wide_string.h"
#include "shell/chrome/address_input_host.h"
#include "shell/chrome/chrome_bar.h"
#include "shell/chrome/completion_dropdown.h"
#include "shell/chrome/search_bar.h"

namespace torvi {

class MainWindow;

/// The bar over the page, with the address field and, while that has the focus, the search bar. The main window gives
/// it the height that it prefers.
class Toolbar : public TableLayout {
 public:
  explicit Toolbar(MainWindow& main_window);
  ~Toolbar() override;

  /// That of the current tab. What the user is typing is left alone.
  void SetAddress(WideView address);
  /// The icon file of that address has been written.
  void UpdatePageIcon();
  /// Stop in place of Reload.
  void SetLoading(bool loading);
  void ShowSecurityItem(bool shown);
  void SetCloseTabEnabled(bool enabled);
  /// Entering gives the field the focus.
  void SetFindMode(bool on);
  void FocusAddressField();
  /// Whether the user is at work in one of its fields.
  bool IsEditing() const { return editing_; }
  bool IsAddressFieldFocused() const;
  /// To be called whenever the main window has been laid out.
  void PlaceCompletionList();

 private:
  void UpdateItems();
  /// Puts the address, or what was last looked for, into the field.
  void ResetField();
  void OnFieldFocusChanged(AddrInputHost& field, bool gained, Window* other);
  void BeginEditing();
  void EndEditing();
  void OnAddressTyped();
  bool OnAddressKey(platform::VirtualKey key);
  bool OnSearchKey(platform::VirtualKey key);
  void Submit();
  void Open(WideString address);
  void FindInPage();

  MainWindow& main_window_;
  ChromeBar& address_bar_;
  CaptionedElement& reload_;
  CaptionedElement& stop_;
  AddrInputHost& field_;
  HostedElement& security_;
  CaptionedElement& go_;
  CaptionedElement& find_;
  CaptionedElement& close_tab_;
  SearchBar& search_bar_;
  CompletionDropdown completions_;

  WideString address_;
  WideString find_text_;
  bool loading_ = false;
  bool secure_ = false;
  bool find_mode_ = false;
  bool editing_ = false;
  bool typed_ = false;
  /// Enter was pressed in the address field, and no Backspace since.
  bool returned_ = false;
  /// The key being handled is the first Backspace after Enter, whose edit brings up no list.
  bool quiet_erase_ = false;
};

}  // namespace torvi
