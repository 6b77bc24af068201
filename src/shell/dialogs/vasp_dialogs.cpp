#include "shell/dialogs/vasp_dialogs.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "embedding/api/settings.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/list_view.h"
#include "platform/controls/tree_view.h"
#include "platform/windows/theme.h"
#include "platform/windows/window_manager.h"
#include "shell/dialogs/message_dialogs.h"
#include "shell/files/page_icons.h"
#include "shell/framework/dialog_base.h"
#include "shell/framework/skin_image_set.h"
#include "shell/framework/skinned_rows.h"
#include "shell/shell_string_ids.h"

namespace torvi {
namespace {

constexpr uint32_t kTextPrefillFormFields = 0x5C7B80A2;
constexpr uint32_t kTextNoPasswords = 0x10293E1D;
constexpr uint32_t kTextDeleteAllQuestion = 0xBDB13EA3;
constexpr uint32_t kTextSaveQuestion = 0x464BCD1A;
constexpr std::array<uint32_t, 4> kTextSaveChoices = {0x3602A8AB, 0x753B57F4, 0x1BAAB0F1, 0x46F6AA03};
constexpr std::array<ZupoVaspChoice, 4> kSaveChoices = {ZupoVaspChoice::Store, ZupoVaspChoice::StoreForServer,
                                                        ZupoVaspChoice::NeverForPage, ZupoVaspChoice::NeverForServer};
/// The user-name choice asks in these words in every language.
constexpr WideView kChooseUserNameQuestion = u"Select the username you want to use.";

constexpr std::string_view kSiteImage = "Doc Status Finished Enable";

/// The part of an address that names its site: what follows "://" (or the start, when it has none) up to the next
/// "/".
WideView SiteOf(WideView address) {
  const size_t scheme = address.find(u"://");
  const WideView rest = scheme == WideView::npos ? address : address.substr(scheme + 3);
  return rest.substr(0, rest.find(u'/'));
}

/// The icon that the site showed when it was visited, else the one of any page.
platform::Picture SiteIcon(WideView address) {
  platform::Picture standard = LoadSkinBitmap(kSiteImage);
  platform::Picture own = LoadPageIcon(address, standard.GetSize());
  return own ? std::move(own) : std::move(standard);
}

/// The first `keep` characters and an ellipsis.
WideString Cut(WideView text, int keep) {
  return Concat(text.substr(0, static_cast<size_t>(std::max(keep, 0))), u"...");
}

/// How many characters of the list's font a row holds beside the screen's soft-key bars.
int LineCapacity() {
  constexpr int kDefaultCharacterWidth = 7;
  constexpr int kRowMargin = 9;
  const int character = platform::theme::BodyFont().Width(u"x");
  const int width =
      platform::WindowManager::Get().ScreenSize().width - 2 * platform::theme::SoftKeyBarHeight() - kRowMargin;
  return width / (character > 0 ? character : kDefaultCharacterWidth);
}

/// Groups the logins by site. An address without "://" is a site of its own even when another has the same text.
std::vector<platform::TreeNode> SiteNodes(const std::vector<ZupoLogin>& logins) {
  const int capacity = LineCapacity();
  std::vector<platform::TreeNode> sites;
  std::vector<WideString> hosts;
  for (const ZupoLogin& login : logins) {
    const bool groups = login.address.find(u"://") != WideString::npos;
    const WideView host = SiteOf(login.address);
    auto site = groups ? std::ranges::find(hosts, host) : hosts.end();
    if (site == hosts.end()) {
      hosts.emplace_back(groups ? WideString(host) : WideString());
      sites.push_back({.item = {.text = WideString(host), .icon = SiteIcon(login.address)}, .is_group = true});
      site = hosts.end() - 1;
    }
    // A login's row shows its site's picture too.
    platform::TreeNode& group = sites[static_cast<size_t>(site - hosts.begin())];
    group.children.push_back({.item = {.text = VaspLoginLine(login.address, login.user_name, host.size(), capacity),
                                       .icon = group.item.icon}});
  }
  // Sites, and the logins of each, are listed in the order of their texts, whichever case their letters are in.
  const auto by_text = [](const platform::TreeNode& a, const platform::TreeNode& b) {
    const auto lower = [](char16_t c) { return c < 0x80 ? static_cast<char16_t>(std::tolower(c)) : c; };
    return std::ranges::lexicographical_compare(a.item.text, b.item.text, {}, lower, lower);
  };
  for (platform::TreeNode& site : sites) std::ranges::stable_sort(site.children, by_text);
  std::ranges::stable_sort(sites, by_text);
  return sites;
}

class VaspListWindow : public DialogBase {
 public:
  VaspListWindow()
      : DialogBase(Style::Page, kTextPasswords),
        prefill_(MakeChild<platform::CheckBox>(u"", ZupoGetSetting(ZupoSetting::PrefillFormFields) != 0)),
        prefill_label_(MakeChild<platform::Label>(GetLocalizedString(kTextPrefillFormFields))),
        empty_(MakeChild<platform::Label>(GetLocalizedString(kTextNoPasswords))),
        tree_(MakeChild<platform::TreeView>()) {
    AddSoftKeys({kCommandOk, kCommandDelete});
    // The chosen row is bold, in the skin's colours for a row under the pen; the others are plain.
    SkinRows(tree_.List(), RowForm::Tree);
    ShowLogins();
  }

 protected:
  /// A page, which takes the whole room.
  std::optional<int> PlacedHeight(int /*width*/) const override { return 0; }

  // The switch at the top left at its own size with its label beside it; the sites, or the word that there are none,
  // under them.
  void OnSize(const Rect& client) override {
    const auto place = [&client](Window& control, const Rect& at) { control.SetBounds(at.Offset(client.x, client.y)); };
    const int box_width = prefill_.PreferredWidth();
    const int box_height = prefill_.PreferredHeight(box_width);
    const int label_width = std::max(client.width - box_width - 15, 0);
    const int row_height = std::max(prefill_label_.PreferredHeight(label_width), box_height);
    place(prefill_, {5, 5, box_width, box_height});
    place(prefill_label_, {box_width + 10, 5, label_width, row_height});
    const int top = 5 + row_height + 5;
    place(empty_, {5, top, client.width - 10, empty_.PreferredHeight(client.width - 10)});
    place(tree_, {0, top, client.width, std::max(client.height - top, 0)});
  }

  bool OnCommand(int command) override {
    if (command == kCommandDelete) {
      DeleteAll();
      return false;
    }
    // However it closes, the switch keeps what the user made of it.
    ZupoSetSetting(ZupoSetting::PrefillFormFields, prefill_.IsChecked() ? 1 : 0);
    ZupoCommitSettings();
    return true;
  }

 private:
  void ShowLogins() {
    logins_ = ZupoVaspGetLogins();
    tree_.SetNodes(SiteNodes(logins_));
    tree_.SetVisible(!logins_.empty());
    empty_.SetVisible(logins_.empty());
    EnableCommand(kCommandDelete, !logins_.empty());
  }

  void DeleteAll() {
    if (logins_.empty()) return;
    if (!ConfirmDialog::Run(GetLocalizedString(kTextProductName),
                            Concat(GetLocalizedString(kTextDeleteAllQuestion), u"?")))
      return;
    for (const ZupoLogin& login : logins_) ZupoVaspRemoveLogin(login);
    ShowLogins();
  }

  platform::CheckBox& prefill_;
  platform::Label& prefill_label_;
  platform::Label& empty_;
  platform::TreeView& tree_;
  std::vector<ZupoLogin> logins_;
};

class VaspSavePromptWindow : public DialogBase {
 public:
  VaspSavePromptWindow() : DialogBase(Style::Card, kTextPasswords) {
    SetIcon(LoadSkinBitmap("Dialog Password"));
    Add<platform::Label>(GetLocalizedString(kTextSaveQuestion));
    choice_ = &Add<platform::ComboBox>();
    std::vector<WideString> choices;
    for (const uint32_t text : kTextSaveChoices) choices.push_back(GetLocalizedString(text));
    choice_->SetItems(std::move(choices));
    AddOkButton();
    AddCancelButton();
  }

  ZupoVaspChoice Choice(int command) const {
    const auto index = choice_->Selection();
    if (command != kCommandOk || !index || *index >= kSaveChoices.size()) return ZupoVaspChoice::Discard;
    return kSaveChoices[*index];
  }

 private:
  platform::ComboBox* choice_;
};

/// The deleted entry is gone from the engine's list too, so the positions of the list stay those of the engine. The
/// dialog keeps the position last chosen: OK answers it and Delete acts on it, after a deletion on the name that moved
/// up into it.
class VaspUserChoiceWindow : public DialogBase {
 public:
  explicit VaspUserChoiceWindow(const std::vector<WideString>& user_names)
      : DialogBase(Style::Card, kTextPasswords), list_(AddListUnder(kChooseUserNameQuestion)) {
    std::vector<platform::ListItem> items;
    // A login without a user name has a row of its own, with no text.
    for (const WideString& name : user_names) items.push_back({.text = name});
    list_.SetItems(std::move(items));
    list_.SetFramed(true);
    list_.on_select = [this](size_t index) {
      chosen_ = index;
      EnableChoice(true);
    };
    list_.on_activate = [this](size_t) { SendCommand(kCommandOk); };
    AddOkButton();
    AddButton(kCommandDelete, GetLocalizedString(kTextDeleteItem), platform::Button::Style::Critical);
    AddCancelButton();
    // The first name is chosen to begin with.
    if (!user_names.empty()) {
      chosen_ = 0;
      list_.Select(0);
    }
    EnableChoice(chosen_.has_value());
  }

  std::optional<int> Chosen(int command) const {
    if (command != kCommandOk || !chosen_) return std::nullopt;
    return static_cast<int>(*chosen_);
  }

 protected:
  bool OnCommand(int command) override {
    if (command != kCommandDelete) return true;
    if (!chosen_) return false;
    // Past the end of the list the engine finds no entry either, and the list stays as it is.
    ZupoVaspDeleteListEntry(static_cast<int>(*chosen_));
    if (*chosen_ < list_.Items().size()) list_.RemoveItem(*chosen_);
    if (list_.Items().empty()) {
      EnableChoice(false);
    } else if (*chosen_ < list_.Items().size()) {
      // The name that moved up into the chosen place is the one that OK and Delete now act on.
      list_.Select(*chosen_);
    }
    return false;
  }

 private:
  platform::ListView& AddListUnder(WideView question) {
    Add<platform::Label>(question);
    return Add<platform::ListView>();
  }
  void EnableChoice(bool enabled) {
    EnableCommand(kCommandOk, enabled);
    EnableCommand(kCommandDelete, enabled);
  }

  platform::ListView& list_;
  std::optional<size_t> chosen_;
};

}  // namespace

WideString VaspLoginLine(WideView address, WideView user_name, size_t host_length, int capacity) {
  constexpr size_t kSchemeLength = 7;  // "http://"
  const int third = capacity / 3;
  const int address_length = static_cast<int>(address.size());
  const int user_length = static_cast<int>(user_name.size());
  WideString line;
  if (address_length + user_length + 1 <= capacity) {
    line = WideString(address);
  } else if (address.find(u"https://") != WideView::npos) {
    line = address_length >= third - 1 ? Cut(address, third - 4) : WideString(address);
  } else {
    const size_t start = std::min(host_length + kSchemeLength, address.size());
    const WideView path = address.substr(start);
    line = Concat(u"..", static_cast<int>(path.size()) < third - 3 ? WideString(path) : Cut(path, third - 6));
  }
  line += u' ';
  line += user_length < third - 1 ? WideString(user_name) : Cut(user_name, third - 4);
  return line;
}

void VaspListDialog::Run() {
  VaspListWindow dialog;
  dialog.RunModal();
}

ZupoVaspChoice VaspSavePromptDialog::Run() {
  VaspSavePromptWindow dialog;
  return dialog.Choice(dialog.RunModal());
}

std::optional<int> VaspUserChoiceDialog::Run(const std::vector<WideString>& user_names) {
  VaspUserChoiceWindow dialog(user_names);
  return dialog.Chosen(dialog.RunModal());
}

}  // namespace torvi
