#include "foundation/services/system_info.h"

#include <algorithm>

#include "foundation/files/folder_manager.h"
#include "foundation/strings/format.h"
#include "foundation/strings/string_utilities.h"
#include "platform/registry/registry.h"
#include "platform/services/programs.h"
#include "platform/services/user_locale.h"

namespace torvi {

using platform::RegistryHive;
using platform::RegistryKey;

NarrowString SystemInfo::GetSystemEncoding() {
  switch (const int code_page = platform::GetUserLocale().code_page) {
    case 932: return "shift_jis";
    case 936: return "gbk";
    case 949: return "euc-kr";
    case 950: return "big5";
    default: return Format("windows-%d", code_page);
  }
}

WideString SystemInfo::GetUserLanguages() {
  const platform::UserLocale locale = platform::GetUserLocale();
  const std::string& language = locale.language;
  const std::string& country = locale.country;
  if (country.empty()) return FromUtf8(language);
  if (language == "nb" || language == "nn") return Format(u"%s_%s,%s,no_%s,no", language, country, language, country);
  if (language == "zh" && (country == "TW" || country == "HK")) return Format(u"zh_%s,zh_TW,zh", country);
  if (language == "zh" && (country == "CN" || country == "SG")) return Format(u"zh_%s,zh_CN,zh", country);
  return Format(u"%s_%s,%s", language, country, language);
}

WideString SystemInfo::GetCountryCode() {
  const platform::UserLocale locale = platform::GetUserLocale();
  if (locale.country.size() == 2) return FromUtf8(locale.country);
  if (locale.language == "ja") return u"jp";
  return locale.language.size() == 2 ? FromUtf8(locale.language) : WideString();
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
