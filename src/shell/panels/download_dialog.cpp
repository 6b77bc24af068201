/*
 * Shows the name, server, type and size of a download and turns the user's answer into a Choice
 * with a target path. Run builds the dialog, OnCommand fills choice_ before the dialog closes, and
 * Run then checks that the dialog's result and choice_ agree. Whatever is not a completed Open or
 * Save stops the source window and unloads the address. Open picks a path in the download folder
 * without asking, whereas Save lets the user pick one.
 */
#include "shell/panels/download_dialog.h"

#include <algorithm>

#include "embedding/api/network.h"
#include "embedding/api/settings.h"
#include "embedding/api/windows.h"
#include "platform/controls/label.h"
#include "platform/files/device.h"
#include "platform/files/file_system.h"
#include "shell/dialogs/file_dialogs.h"
#include "shell/files/paths.h"
#include "shell/framework/format_string.h"
#include "shell/framework/skin_image_set.h"
#include "shell/shell_string_ids.h"

namespace torvi {
namespace {

constexpr uint32_t kTextDownloadServer = 0xEEB65AAF;
constexpr uint32_t kTextQuestion = 0xEB948A17;
constexpr uint32_t kTextType = 0x8F967032;
constexpr uint32_t kTextSize = 0x8F95A10B;
constexpr uint32_t kTextOpen = 0xFFC20191;

constexpr WideView kFallbackName = u"download";

struct TypeIcon {
  std::string_view prefix;
  std::string_view image;
};

// The first entry must match whole, the others only begin the type.
constexpr std::string_view kArchiveType = "application/zip";
// No prefix here begins another, so the order of the entries has no effect.
constexpr TypeIcon kTypeIcons[] = {
    {"text/", "Filetype Document"},
    {"image/", "Filetype Image"},
    {"audio/", "Filetype Sound"},
    {"video/", "Filetype Video"},
};

}  // namespace

// For example image/png gives Filetype Image, while application/pdf or an empty type falls through
// to Filetype File. The views point at string literals and stay valid.
std::string_view DownloadDialog::TypeIconName(std::string_view content_type) {
  if (content_type == kArchiveType) return "Filetype Archive";
  const auto found =
      std::ranges::find_if(kTypeIcons, [&](const TypeIcon& icon) { return content_type.starts_with(icon.prefix); });
  return found != std::end(kTypeIcons) ? found->image : "Filetype File";
}

WideString DownloadDialog::DownloadPath(WideView suggested_name) {
  WideString folder = ZupoGetStringSetting(ZupoStringSetting::DownloadDirectory);
  // Without a folder in the settings the standard downloads folder is used.
  if (folder.empty()) folder = ZupoGetFolderPath(ZupoFolder::Downloads);
  // Made before a name is looked for in it. A failure is not reported here, and the path is
  // returned all the same.
  IgnoreStatus(platform::MakeHostFolders(platform::ToHostPath(ToUtf8(folder))));
  return MakeUniqueFileName(CombinePath(folder, SafeFileName(suggested_name, kFallbackName)));
}

// Both tests are needed. If the file chooser is cancelled after Save, the result is 3 but choice_
// still holds Cancel, 2, so they differ; a plain Cancel gives 2 on both sides and is caught by the
// second test.
DownloadDialog::Choice DownloadDialog::Run(const ZupoDownloadRequest& request, ZupoWindow source) {
  DownloadDialog dialog(request);
  // Only Open and Save accept: the action key, or a dialog that could not be shown, must not fetch anything.
  if (dialog.RunModal() != static_cast<int>(dialog.choice_.command) || dialog.choice_.command == Command::Cancel) {
    ZupoWindowStop(source);
    ZupoUrlUnload(request.address);
    return {};
  }
  return dialog.choice_;
}

// Keeps a reference to the request, which must outlive the dialog; Run ensures that, as the dialog
// is local to it.
DownloadDialog::DownloadDialog(const ZupoDownloadRequest& request)
    : DialogBase(Style::Card, u"Download file"), request_(request) {
  auto& name =
      Add<platform::Label>(SafeFileName(request.suggested_name, kFallbackName), platform::Label::Style::Heading);
  // The skin's image names end in a state, so image/png becomes Filetype Image Enable.
  name.SetIcon(LoadSkinBitmap(std::string(TypeIconName(request.content_type)) + " Enable"));
  name.SetMaxLines(1);
  // Each on one line: an address too long for it is cut short with an ellipsis.
  const auto add_line = [this](uint32_t label, WideView text) {
    AddField<platform::Label>(GetLocalizedString(label), text).SetMaxLines(1);
  };
  add_line(kTextDownloadServer, request.address);
  add_line(kTextType, FromUtf8(request.content_type));
  add_line(kTextSize, FormatByteCount(request.size));
  Add<platform::Label>(GetLocalizedString(kTextQuestion));
  // The buttons use the values of Command as their ids, which lets OnCommand cast an id straight
  // back.
  AddButton(static_cast<int>(Command::Open), GetLocalizedString(kTextOpen), platform::Button::Style::Primary);
  AddButton(static_cast<int>(Command::Save), GetLocalizedString(kTextSave));
  AddButton(static_cast<int>(Command::Cancel), GetLocalizedString(kTextCancelButton));
}

bool DownloadDialog::OnCommand(int command) {
  switch (static_cast<Command>(command)) {
    case Command::Open: choice_ = {Command::Open, DownloadPath(request_.suggested_name)}; return true;
    case Command::Save:
      // Hides the card while the file chooser is up. If no file is chosen, choice_ keeps its
      // default of Cancel.
      SetVisible(false);
      if (auto path = ChooseSaveFile(SafeFileName(request_.suggested_name, kFallbackName), request_.content_type))
        choice_ = {Command::Save, std::move(*path)};
      return true;
    // Ids that are not in Command, such as that of the action key, end here and count as Cancel.
    default: choice_ = {}; return true;
  }
}

}  // namespace torvi
