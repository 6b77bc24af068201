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
  // Only the languages that the user interface is translated to stand in for a country.
  constexpr std::pair<std::string_view, std::u16string_view> kLanguageCountries[] = {
      {"da", u"da"}, {"de", u"de"}, {"el", u"el"}, {"es", u"es"}, {"fi", u"fi"}, {"fr", u"fr"},
      {"it", u"it"}, {"ja", u"jp"}, {"nl", u"nl"}, {"pl", u"pl"}, {"pt", u"pt"}, {"zh", u"zh"},
      {"ko", u"ko"}, {"cs", u"cs"}, {"hu", u"hu"}, {"ro", u"ro"}, {"sv", u"sv"}, {"en", u"en"},
      {"ru", u"ru"}, {"nb", u"nb"}, {"tr", u"tr"}, {"he", u"he"}, {"ar", u"ar"}};
  for (const auto& [language, country] : kLanguageCountries) {
    if (locale.language == language) return WideString(country);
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
