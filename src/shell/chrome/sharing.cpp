#include "shell/chrome/sharing.h"

#include <optional>
#include <string>

#include "embedding/api/network.h"
#include "embedding/api/settings.h"
#include "embedding/api/windows.h"
#include "foundation/strings/ascii.h"
#include "platform/files/device.h"
#include "platform/registry/registry.h"
#include "platform/services/programs.h"
#include "shell/dialogs/file_dialogs.h"
#include "shell/dialogs/message_dialogs.h"
#include "shell/files/paths.h"
#include "shell/shell_string_ids.h"

namespace torvi {
namespace {

using Kind = MessageComposer::Kind;
using platform::RegistryHive;
using platform::RegistryKey;

constexpr uint32_t kTextImageNotSent = 0x434B91B8;
constexpr uint32_t kTextMessageNotSent = 0xD0751886;
constexpr uint32_t kTextWallpaperNotSet = 0x6C0A0020;

constexpr std::string_view kWallpaperProgram = "wallpaper.exe";

// The failure boxes read their texts into buffers of these sizes; a longer translation is cut.
constexpr size_t kCaptionBuffer = 24;
constexpr size_t kTextBuffer = 64;

WideString Caption() { return GetLocalizedString(kTextErrorCaption, kCaptionBuffer); }

void ReportFailure(uint32_t text_id) {
  NoticeDialog::Run(Caption(), GetLocalizedString(text_id, kTextBuffer), NoticeDialog::Kind::Error);
}

std::optional<WideView> TelephoneNumberOf(WideView link) {
  constexpr WideView kTel = u"tel:";
  constexpr WideView kWtaiCall = u"wtai://wp/mc;";
  if (StartsWithIgnoreCase(link, kTel)) return link.substr(kTel.size());
  // Whatever follows the length of the make-call prefix is taken as the number, even nothing.
  if (StartsWithIgnoreCase(link, u"wtai:") && link.size() >= kWtaiCall.size()) return link.substr(kWtaiCall.size());
  return std::nullopt;
}

WideString ImageFileName(WideView address) { return SafeFileName(ZupoUrlGetFileName(address), u"image"); }

/// Under a name that is free there; none, and nothing said, when the file cannot be written.
std::optional<WideString> CopyImageTo(WideView folder, WideView address) {
  WideString path = MakeUniqueFileName(CombinePath(folder, ImageFileName(address)));
  return ZupoSaveLinkedImage(path) ? std::optional(std::move(path)) : std::nullopt;
}

bool SetTodayWallpaper(WideView path) {
  const RegistryKey today(RegistryHive::CurrentUser, "Software\\Microsoft\\Today");
  const std::string arguments[] = {platform::ToHostPath(ToUtf8(path))};
  return IsOk(today.Write("Wall", ToUtf8(FileNameOf(path)))) && IsOk(today.Write("UseStartImage", 1u)) &&
         IsOk(platform::LaunchProgram(kWallpaperProgram, arguments));
}

}  // namespace

MessageComposer ComposeForLink(Kind kind, WideView link) {
  const std::optional<WideView> number = kind == Kind::Mail ? std::nullopt : TelephoneNumberOf(link);
  if (number) return {.kind = kind, .to = WideString(*number)};
  return {.kind = kind, .body = WideString(link)};
}

/// The notice speaks of a message: the one that speaks of an image would misname an address that was sent.
void SendLink(Kind kind, WideView link) {
  if (!ComposeForLink(kind, link).Send()) ReportFailure(kTextMessageNotSent);
}

/// Unlike the other failures, this one is told in a plain box, without the error icon.
void SendTextBySms(WideView text) {
  if (!MessageComposer{.kind = Kind::Sms, .body = WideString(text)}.Send())
    MessageDialog::Run(Caption(), GetLocalizedString(kTextMessageNotSent, kTextBuffer));
}

void SendImage(Kind kind, WideView address) {
  const auto path = CopyImageTo(ZupoGetFolderPath(ZupoFolder::Temporary), address);
  if (path && !MessageComposer{.kind = kind, .attachment = *path}.Send()) ReportFailure(kTextImageNotSent);
}

void SaveImage(WideView address) {
  if (const auto path = ChooseSaveFile(ImageFileName(address), "image/")) ZupoSaveLinkedImage(*path);
}

void UseImageAsWallpaper(WideView address) {
  const auto path = CopyImageTo(u"\\Windows", address);
  if (path && !SetTodayWallpaper(*path)) ReportFailure(kTextWallpaperNotSet);
}

bool CanSetWallpaper() {
  return RegistryKey(RegistryHive::LocalMachine, platform::kProgramsKey).ReadString(kWallpaperProgram).has_value();
}

}  // namespace torvi
