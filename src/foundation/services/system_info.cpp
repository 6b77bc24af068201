#include "foundation/services/system_info.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "foundation/files/folder_manager.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/format.h"
#include "foundation/strings/string_utilities.h"
#include "platform/registry/registry.h"
#include "platform/services/programs.h"
#include "platform/services/user_locale.h"

namespace torvi {

using platform::RegistryHive;
using platform::RegistryKey;

namespace {

/// The code pages whose charsets are not named "windows-" and the number.
constexpr std::pair<int, std::string_view> kCodePageCharsets[] = {
    {932, "shift_jis"}, {936, "gbk"}, {949, "euc-kr"}, {950, "big5"}};

}  // namespace

NarrowString SystemInfo::GetSystemEncoding() {
  const int code_page = platform::GetUserLocale().code_page;
  for (const auto& [number, charset] : kCodePageCharsets) {
    if (number == code_page) return NarrowString(charset);
  }
  return Format("windows-%d", code_page);
}

WideString SystemInfo::GetUserLanguages() {
  const platform::UserLocale locale = platform::GetUserLocale();
  const std::string& language = locale.language;
  const std::string& country = locale.country;
  if (country.empty()) return FromUtf8(language);
  if (language == "nb" || language == "nn") return Format(u"%s_%s,%s,no_%s,no", language, country, language, country);
  // A script subtag in place of the country says which written Chinese is meant as well as a country would.
  const auto is_one_of = [&](std::initializer_list<std::string_view> names) {
    return std::ranges::any_of(names, [&](std::string_view name) { return EqualsIgnoreCase(country, name); });
  };
  if (language == "zh" && is_one_of({"TW", "HK", "Hant"})) return Format(u"zh_%s,zh_TW,zh", country);
  if (language == "zh" && is_one_of({"CN", "SG", "Hans"})) return Format(u"zh_%s,zh_CN,zh", country);
  return Format(u"%s_%s,%s", language, country, language);
}

uint16_t SystemInfo::GetUserDefaultUILanguage() { return platform::GetUserDefaultUILanguage(); }

WideString SystemInfo::GetCountryCode() {
  const platform::UserLocale locale = platform::GetUserLocale();
  if (locale.country.size() == 2) return FromUtf8(locale.country);
  // The languages that the user interface is translated to stand in for a country, in the order searched.
  struct LanguageCountry {
    uint16_t ui_language;
    std::u16string_view country;
  };
  constexpr LanguageCountry kLanguageCountries[] = {
      {0x0406, u"da"}, {0x0407, u"de"}, {0x0408, u"el"}, {0x040a, u"es"}, {0x040b, u"fi"}, {0x040c, u"fr"},
      {0x0410, u"it"}, {0x0411, u"jp"}, {0x0413, u"nl"}, {0x0415, u"pl"}, {0x0816, u"pt"}, {0x0404, u"zh"},
      {0x0804, u"zh"}, {0x0412, u"ko"}, {0x0405, u"cs"}, {0x040e, u"hu"}, {0x0418, u"ro"}, {0x041d, u"sv"},
      {0x0409, u"en"}, {0x0809, u"en"}, {0x0419, u"ru"}, {0x0414, u"nb"}, {0x0416, u"pt"}, {0x041f, u"tr"},
      {0x040d, u"he"}, {0x0401, u"ar"}, {0x1401, u"ar"}, {0x3c01, u"ar"}, {0x0c01, u"ar"}, {0x0801, u"ar"},
      {0x2c01, u"ar"}, {0x3401, u"ar"}, {0x3001, u"ar"}, {0x1001, u"ar"}, {0x1801, u"ar"}, {0x2001, u"ar"},
      {0x4001, u"ar"}, {0x2801, u"ar"}, {0x1c01, u"ar"}, {0x3801, u"ar"}, {0x2401, u"ar"}};
  const uint16_t ui_language = GetUserDefaultUILanguage();
  for (const auto& [language, country] : kLanguageCountries) {
    if (language == ui_language) return WideString(country);
  }
  return {};
}

WideString SystemInfo::GetProxyExceptions() {
  const RegistryKey settings(RegistryHive::CurrentUser,
                             "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");
  WideString hosts = FromUtf8(settings.ReadString("ProxyOverride").value_or(""));
  std::ranges::replace(hosts, ';', ',');
  return hosts;
}

WideString SystemInfo::GetPluginPath() { return ResolvePath(u"plugins\\", Folder::Resources); }

WideString SystemInfo::GetFileTypeName(WideView file_name) {
  const auto extension = UniFileExtension(file_name);
  if (!extension) return {};
  const auto file_class = RegistryKey(RegistryHive::ClassesRoot, '.' + ToUtf8(*extension)).ReadString("");
  return file_class ? FromUtf8(RegistryKey(RegistryHive::ClassesRoot, *file_class).ReadString("").value_or(""))
                    : WideString();
}

Status SystemInfo::ExecuteApplication(WideView program, WideView parameter) {
  const std::string path = ToUtf8(program);
  const std::string argument = ToUtf8(parameter);
  const Status status = platform::LaunchProgram(path, {&argument, argument.empty() ? 0u : 1u});
  return status == STATUS_NOT_FOUND ? platform::OpenDocument(path) : status;
}

}  // namespace torvi
