// The file dialogs: one walks the device's folders for a file to send, the other makes the path to save to from a
// location, a folder of it and a plain name.
#include "shell/dialogs/file_dialogs.h"

#include <algorithm>
#include <array>
#include <utility>

#include "foundation/strings/ascii.h"
#include "foundation/strings/string_utilities.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit.h"
#include "platform/controls/list_view.h"
#include "platform/files/device.h"
#include "platform/files/file_system.h"
#include "platform/windows/window_manager.h"
#include "shell/dialogs/message_dialogs.h"
#include "shell/framework/dialog_base.h"
#include "shell/framework/format_string.h"
#include "shell/framework/skin_image_set.h"
#include "shell/shell_string_ids.h"

namespace torvi {
namespace {

constexpr uint32_t kTextOpenFile = 0xBAA11D7E;
constexpr uint32_t kTextSaveHeading = 0xC234BF2B;
constexpr uint32_t kTextFileName = 0xFC4153B8;
constexpr uint32_t kTextEmptyFolder = 0xC0624A7D;
constexpr uint32_t kTextReplaceCaption = 0x4D59C9F7;
constexpr uint32_t kTextReplaceQuestion = 0x5BFC71DC;
constexpr uint32_t kTextBadNameCaption = 0xAF3BAB7E;
constexpr uint32_t kTextBadName = 0x7F1A45A3;
constexpr uint32_t kTextFileType = 0xC4417CF9;
constexpr uint32_t kTextAnyFile = 0x4E2A91C3;
constexpr uint32_t kTextFolder = 0xE5C59274;
constexpr uint32_t kTextLocation = 0xF63BCFE4;
constexpr uint32_t kTextDeviceLocation = 0x17E400D7;
constexpr uint32_t kTextNoFolder = 0x5E8BF5AB;

constexpr WideView kStartFolder = u"\\My Documents\\";
/// The top of the device, which lists its own folders.
constexpr WideView kTop = u"\\";
constexpr std::array<WideView, 5> kDeviceFolders = {u"My Documents", u"Application Data", u"Program Files", u"Temp",
                                                    u"Windows"};

constexpr size_t kMaxNameLength = 255;
/// Of the folders offered for saving, "None" first.
constexpr size_t kMaxFolders = 100;

enum class Row : intptr_t { Up, Folder, File };
/// The row that leads back to the folder above.
constexpr WideView kUpRowText = u"..";
constexpr std::string_view kFileIcon = "Doc Status Finished Enable";
constexpr std::string_view kFolderIcon = "FolderSub Enable";

/// Characters that no file name of the device may hold.
constexpr WideView kForbiddenCharacters = u"\\/:*?\"<>|+=";

/// The folder of My Documents that a kind of content is saved to first, if the device has it.
struct MediaFolder {
  std::string_view type_prefix;
  WideView folder;
};
constexpr MediaFolder kMediaFolders[] = {{"video/", u"My Video"}, {"image/", u"My Pictures"}, {"audio/", u"My Music"}};
constexpr WideView kMusicFolder = u"My Music";

/// A name that stays in its folder: no separators, no "." or "..", nothing the host cannot store.
bool IsPlainFileName(WideView name) {
  if (name.empty() || name.size() > kMaxNameLength || name == u"." || name == u"..") return false;
  return std::ranges::none_of(name,
                              [](char16_t c) { return c < 0x20 || kForbiddenCharacters.find(c) != WideView::npos; });
}

/// The last component of a suggested name, or nothing when that is not plain.
WideString SafeSuggestion(WideView suggested) {
  const size_t separator = suggested.find_last_of(u"\\/");
  WideView name = separator == WideView::npos ? suggested : suggested.substr(separator + 1);
  while (!name.empty() && (name.front() == u' ' || name.front() == u'.')) name.remove_prefix(1);
  return IsPlainFileName(name) ? WideString(name) : WideString();
}

/// Whether a name matches one of the patterns of a filter, such as "*.gif;*.jpg"; "*" takes any name.
bool MatchesFilter(WideView name, const ZupoFileFilter& filter) {
  return std::ranges::any_of(UniStrTok(filter.patterns, u";"), [name](WideView pattern) {
    return pattern == u"*" || UniStrWildcardMatch(name, StripSpace(pattern), true);
  });
}

std::optional<platform::PlatformStat> StatDevicePath(WideView path) {
  const std::string host = platform::ToHostPath(ToUtf8(path));
  return host.empty() ? std::nullopt : platform::StatHostPath(host);
}

/// The folder that a kind of content is saved to first; empty when none is.
WideView MediaFolderFor(std::string_view content_type, WideView name) {
  for (const MediaFolder& each : kMediaFolders) {
    if (content_type.starts_with(each.type_prefix)) return each.folder;
  }
  return name.ends_with(u".amr") || name.ends_with(u".awb") ? kMusicFolder : WideView();
}

/// With its dot; empty when the name has none.
WideView ExtensionOf(WideView name) {
  const size_t dot = name.rfind(u'.');
  return dot == WideView::npos ? WideView() : name.substr(dot);
}

/// Saving: the path is the location, a folder of it if one is chosen, and the name typed.
class SaveFileDialog : public DialogBase {
 public:
  SaveFileDialog(WideView suggested_name, std::string_view content_type)
      : DialogBase(Style::Card, kTextSaveHeading),
        content_type_(content_type),
        name_(AddField<platform::Edit>(GetLocalizedString(kTextFileName), SafeSuggestion(suggested_name))),
        folder_(AddField<platform::ComboBox>(GetLocalizedString(kTextFolder))),
        type_(AddField<platform::ComboBox>(GetLocalizedString(kTextFileType))),
        location_(AddField<platform::ComboBox>(GetLocalizedString(kTextLocation))) {
    name_.SetMaxLength(kMaxNameLength);
    name_.on_return = [this] { SendCommand(kCommandOk); };
    type_.SetItems({WideString(ExtensionOf(name_.Text()))});
    type_.SetEnabled(false);
    // The device has no storage cards, so its documents are the only place offered.
    location_.SetItems({GetLocalizedString(kTextDeviceLocation)});
    location_.on_select = [this](size_t) { FillFolders(); };
    FillFolders();
    AddButton(kCommandOk, GetLocalizedString(kTextSave));
    AddButton(kCommandCancel, GetLocalizedString(kTextCancelButton));
  }

  const WideString& ChosenPath() const { return chosen_; }

 protected:
  bool OnCommand(int command) override {
    if (command != kCommandOk) return true;
    const WideView name = name_.Text();
    if (!IsPlainFileName(name)) {
      MessageDialog::Run(GetLocalizedString(kTextBadNameCaption), GetLocalizedString(kTextBadName));
      name_.SetFocus();
      return false;
    }
    const WideString path = Concat(kStartFolder, FolderPart(), name);
    if (const auto existing = StatDevicePath(path)) {
      // A folder of that name cannot be replaced by the file.
      if (existing->is_folder) return false;
      if (!ConfirmDialog::Run(GetLocalizedString(kTextReplaceCaption),
                              FormatLocalizedString(kTextReplaceQuestion, {name})))
        return false;
    }
    chosen_ = path;
    return true;
  }

 private:
  /// The location's folders, with the one for the kind of content chosen; without a kind, none is.
  void FillFolders() {
    std::vector<std::u16string> names = {GetLocalizedString(kTextNoFolder)};
    for (const platform::FolderItem& entry : platform::ListHostFolder(platform::ToHostPath(ToUtf8(kStartFolder)))) {
      if (names.size() == kMaxFolders) break;
      if (entry.info.is_folder && !entry.name.starts_with('.')) names.push_back(FromUtf8(entry.name));
    }
    folder_.SetItems(names);
    if (content_type_.empty()) return folder_.Select(std::nullopt);
    const WideView media = MediaFolderFor(content_type_, name_.Text());
    const auto found = std::ranges::find_if(
        names, [&](const std::u16string& folder) { return !media.empty() && EqualsIgnoreCase(folder, media); });
    folder_.Select(found == names.end() ? 0 : found - names.begin());
  }

  /// With its separator; empty for "None".
  WideString FolderPart() const {
    const std::optional<size_t> chosen = folder_.Selection();
    return chosen && *chosen > 0 ? Concat(folder_.Items()[*chosen], u"\\") : WideString();
  }

  std::string content_type_;
  platform::Edit& name_;
  platform::ComboBox& folder_;
  platform::ComboBox& type_;
  platform::ComboBox& location_;
  WideString chosen_;
};

/// Choosing a file to send: folders are entered and left, and a file is taken up and then chosen.
class OpenFileDialog : public DialogBase {
 public:
  explicit OpenFileDialog(std::span<const ZupoFileFilter> filters)
      : DialogBase(Style::Page, kTextOpenFile),
        filters_(filters.begin(), filters.end()),
        location_label_(MakeChild<platform::Label>(GetLocalizedString(kTextLocation))),
        type_label_(MakeChild<platform::Label>(GetLocalizedString(kTextFileType))),
        location_(MakeChild<platform::ComboBox>()),
        type_(MakeChild<platform::ComboBox>()),
        list_(MakeChild<platform::ListView>()) {
    // The device has no storage cards: its documents are the one place to go to at once.
    location_.SetItems({GetLocalizedString(kTextDeviceLocation)});
    location_.on_select = [this](size_t) { ShowFolder(kStartFolder); };
    if (filters_.empty()) {
      type_.SetItems({u"*.*"});
      type_.SetEnabled(false);
    } else {
      std::vector<std::u16string> descriptions;
      for (const ZupoFileFilter& filter : filters_)
        descriptions.emplace_back(filter.patterns == u"*" ? GetLocalizedString(kTextAnyFile) : filter.description);
      type_.SetItems(std::move(descriptions));
      type_.on_select = [this](size_t) { ShowFolder(WideString(folder_)); };
    }
    list_.SetActivatesOnTap(true);
    list_.SetEmptyText(GetLocalizedString(kTextEmptyFolder));
    list_.on_select = [this](size_t row) { OnRowSelected(row); };
    list_.on_activate = [this](size_t row) { OnRowActivated(row); };
    AddSoftKeys({kCommandOk, kCommandCancel});
    // A file to send may lie anywhere on the device, so choosing one starts at its top.
    ShowFolder(kTop);
  }

  const WideString& ChosenPath() const { return chosen_; }

 protected:
  /// A page, which takes the whole room.
  std::optional<int> PlacedHeight(int /*width*/) const override { return 0; }

  // The two labels one above the other at the left, each box beside its label, and the list under them to the foot.
  void OnSize(const Rect& client) override {
    const auto place = [&client](Window& control, const Rect& at) { control.SetBounds(at.Offset(client.x, client.y)); };
    const int width = client.width;
    // The labels' size in the template: as wide as the wider caption, and as high as the boxes beside them want.
    const int w = std::min(std::max(location_label_.PreferredWidth(), type_label_.PreferredWidth()), width / 2);
    const int h = location_.PreferredHeight(width);
    place(location_label_, {5, 5, w, h});
    place(type_label_, {5, h + 10, w, h});
    place(location_, {w + 10, 5, width - w - 15, h});
    place(type_, {w + 10, h + 10, width - w - 15, h});
    place(list_, {5, 2 * h + 15, width - 10, std::max(client.height - 2 * h - 20, 0)});
  }

  bool OnCommand(int command) override {
    if (command != kCommandOk) return true;
    if (!selected_file_) return false;
    chosen_ = Concat(folder_, list_.Items()[*selected_file_].text);
    return true;
  }

 private:
  void ShowFolder(WideView folder) {
    folder_ = folder;
    std::vector<platform::ListItem> items;
    if (folder_ == kTop) {
      // The top of the device holds its own folders alone, listed as the device finds them.
      for (const platform::FolderItem& entry : platform::ListHostFolder(platform::DeviceRoot())) {
        const WideString name = FromUtf8(entry.name);
        const bool is_device_folder =
            std::ranges::any_of(kDeviceFolders, [&](WideView folder) { return EqualsIgnoreCase(name, folder); });
        if (entry.info.is_folder && is_device_folder) items.push_back(FolderRow(name));
      }
    } else {
      items.push_back({.text = WideString(kUpRowText),
                       .icon = LoadSkinBitmap(kFolderIcon),
                       .data = static_cast<intptr_t>(Row::Up)});
      const std::vector<platform::FolderItem> entries = platform::ListHostFolder(platform::ToHostPath(ToUtf8(folder_)));
      for (const platform::FolderItem& entry : entries) {
        const WideString name = FromUtf8(entry.name);
        if (name.starts_with(u'.') || (!entry.info.is_folder && !IsOffered(name))) continue;
        items.push_back(entry.info.is_folder ? FolderRow(name)
                                             : platform::ListItem{.text = name,
                                                                  .icon = LoadSkinBitmap(kFileIcon),
                                                                  .data = static_cast<intptr_t>(Row::File)});
      }
    }
    list_.SetItems(std::move(items));
    list_.ScrollTo(0);
    selected_file_.reset();
    activated_file_.reset();
    EnableCommand(kCommandOk, false);
  }

  /// Whether a file is of the kind of file chosen in the type box, when there is one.
  bool IsOffered(WideView name) const {
    const std::optional<size_t> chosen = filters_.empty() ? std::nullopt : type_.Selection();
    return !chosen || MatchesFilter(name, filters_[*chosen]);
  }

  static platform::ListItem FolderRow(WideView name) {
    return {.text = WideString(name),
            .icon = LoadSkinBitmap(kFolderIcon),
            .data = static_cast<intptr_t>(Row::Folder),
            .mark = platform::ListItem::Mark::Collapsed};
  }

  void OnRowSelected(size_t row) {
    if (static_cast<Row>(list_.Items()[row].data) != Row::File) return;
    selected_file_ = row;
    EnableCommand(kCommandOk, true);
  }

  void OnRowActivated(size_t row) {
    const platform::ListItem& item = list_.Items()[row];
    switch (static_cast<Row>(item.data)) {
      case Row::Up: return ShowFolder(Parent());
      case Row::Folder: return ShowFolder(Concat(folder_, item.text, u"\\"));
      case Row::File:
        // The first tap takes the file up; a second one chooses it.
        if (std::exchange(activated_file_, row) == row) SendCommand(kCommandOk);
        return;
    }
  }

  WideString Parent() const {
    const WideView inside = WideView(folder_).substr(0, folder_.size() - 1);
    return WideString(inside.substr(0, inside.rfind(u'\\') + 1));
  }

  std::vector<ZupoFileFilter> filters_;
  platform::Label& location_label_;
  platform::Label& type_label_;
  platform::ComboBox& location_;
  platform::ComboBox& type_;
  platform::ListView& list_;
  WideString folder_;
  WideString chosen_;
  std::optional<size_t> selected_file_;
  std::optional<size_t> activated_file_;
};

/// The chosen path, or none.
template <class Chooser>
std::optional<WideString> RunChooser(Chooser& dialog) {
  if (dialog.RunModal() != kCommandOk || dialog.ChosenPath().empty()) return std::nullopt;
  return dialog.ChosenPath();
}

}  // namespace

std::optional<WideString> ChooseUploadFile(std::span<const ZupoFileFilter> filters) {
  OpenFileDialog dialog(filters);
  return RunChooser(dialog);
}

std::optional<WideString> ChooseSaveFile(WideView suggested_name, std::string_view content_type) {
  SaveFileDialog dialog(suggested_name, content_type);
  return RunChooser(dialog);
}

}  // namespace torvi
