#include "shell/device/device_settings.h"

#include "embedding/api/settings.h"
#include "platform/files/device.h"
#include "platform/files/file_system.h"
#include "platform/registry/registry.h"
#include "shell/files/paths.h"
#include "shell/framework/localized_string.h"
#include "shell/shell_string_ids.h"

namespace torvi {
namespace {

constexpr std::string_view kDefaultsKey = "\\Software\\Torvi\\Defaults";
constexpr std::string_view kInfoKey = "\\Software\\Torvi\\Info";
constexpr size_t kMaxTitleLength = 31;
constexpr size_t kMaxProductNameLength = 32;
constexpr size_t kMaxHelpLanguageBytes = 19;

platform::RegistryKey MachineKey(std::string_view path) { return {platform::RegistryHive::LocalMachine, path}; }

WideString HelpPath(WideView language) {
  return CombinePath(kProgramDataFolder, Concat(u"help\\", language, u"\\index.html"));
}

/// The longest start of `text` whose UTF-8 form fits in `bytes`; a character that would be cut is left out whole.
WideString CutToUtf8Bytes(WideView text, size_t bytes) {
  NarrowString utf8 = ToUtf8(text);
  if (utf8.size() <= bytes) return WideString(text);
  size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
  utf8.resize(end);
  return FromUtf8(utf8);
}

}  // namespace

WideString HelpLanguageOf(WideView language_file) {
  size_t separator = language_file.rfind(u'\\');
  if (separator == WideView::npos) separator = language_file.rfind(u'/');
  if (separator == WideView::npos) return WideString(u"en");
  const WideView name = language_file.substr(separator + 1);
  return CutToUtf8Bytes(name.substr(0, name.find(u'.')), kMaxHelpLanguageBytes);
}

WideString ReadHomePageFromRegistry() {
  return FromUtf8(MachineKey(kDefaultsKey).ReadString("HomePageURI").value_or(""));
}

void WriteHomePageToRegistry(WideView address, bool use_given) {
  const platform::RegistryKey key = MachineKey(kDefaultsKey);
  const std::string given = ToUtf8(address);
  IgnoreStatus(key.Write("HomePageURI", use_given ? given : key.ReadString("DefaultURI").value_or(given)));
}

WideString DefaultWindowTitle() {
  const auto title = MachineKey(kInfoKey).ReadString("MainWindowTitle");
  if (title) return FromUtf8(*title).substr(0, kMaxTitleLength);
  return WideString(WideView(GetLocalizedString(kTextProductName)).substr(0, kMaxProductNameLength));
}

WideString GetHelpAddress() {
  const WideString path = HelpPath(HelpLanguageOf(ZupoGetStringSetting(ZupoStringSetting::LanguageFile)));
  return FileAddress(platform::StatHostPath(platform::ToHostPath(ToUtf8(path))) ? path : HelpPath(u"en"));
}

void ReadUserAgentParts() {
  const auto hand_over = [](ZupoUserAgentPart part, const std::optional<std::string>& value) {
    if (value) ZupoSetUserAgentPart(part, FromUtf8(*value));
  };
  const std::string internet = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
  hand_over(ZupoUserAgentPart::ProfileUrl, MachineKey(internet).ReadString("UAProf"));
  if (const auto names = MachineKey(internet + "\\5.0\\User Agent\\Post Platform").ValueNames(); !names.empty())
    hand_over(ZupoUserAgentPart::PostPlatform, names.front());
  hand_over(ZupoUserAgentPart::PhoneSoftware, MachineKey("\\Software\\Torvi\\UA\\PHONE_SW").ReadString(""));
  hand_over(ZupoUserAgentPart::MidpProfile, MachineKey("\\Software\\Torvi\\UA\\MIDP").ReadString(""));
}

bool OemKeyboardSlidOut() { return MachineKey("\\Software\\OEM\\Keyboard").ReadDword("SlidingOut").value_or(0) != 0; }

void WriteInstalledInfo() {
  constexpr std::pair<std::string_view, uint32_t> kValues[] = {{"Ver", 9}, {"Bld", 1000}, {"Prj", 1053}, {"ROM", 1}};
  for (const auto& [name, value] : kValues) IgnoreStatus(MachineKey(kInfoKey).Write(name, value));
}

}  // namespace torvi
