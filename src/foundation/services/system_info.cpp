/*
 * Answers questions about the device from the locale that the platform reports, from the registry,
 * and from tables here that turn language numbers into text. `GetUserLanguages` and
 * `GetCountryCode` both prefer what the locale says and fall back on the number of the user
 * interface language, each through its own table. The proxy functions share one registry key of
 * the current user, while `GetFileTypeName` follows a chain of two keys. No result is kept between
 * calls, so the functions can be called in any order. A registry value that is missing comes back
 * as empty or off, not as an error.
 */
#include "foundation/services/system_info.h"

#include <algorithm>
#include <iterator>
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

/// The language and country of each language the device numbers, by number, for a host that names no language.
struct NumberedLanguage {
  uint16_t id;
  std::string_view language;
  // Mostly a region, but a script for the two numbers that stand for a way of writing Chinese:
  // "Hans" for 0x0004 and "Hant" for 0x7c04. `GetUserLanguages` accepts both kinds.
  std::string_view country;
};
// Rows must stay in ascending order of `id`, because the lookup below is a binary search. A row
// out of place could make itself or its neighbours impossible to find.
constexpr NumberedLanguage kNumberedLanguages[] = {
    {0x0004, "zh", "Hans"}, {0x0401, "ar", "SA"},  {0x0402, "bg", "BG"},  {0x0403, "ca", "ES"},  {0x0404, "zh", "TW"},
    {0x0405, "cs", "CZ"},   {0x0406, "da", "DK"},  {0x0407, "de", "DE"},  {0x0408, "el", "GR"},  {0x0409, "en", "US"},
    {0x040a, "es", "ES"},   {0x040b, "fi", "FI"},  {0x040c, "fr", "FR"},  {0x040d, "he", "IL"},  {0x040e, "hu", "HU"},
    {0x040f, "is", "IS"},   {0x0410, "it", "IT"},  {0x0411, "ja", "JP"},  {0x0412, "ko", "KR"},  {0x0413, "nl", "NL"},
    {0x0414, "nb", "NO"},   {0x0415, "pl", "PL"},  {0x0416, "pt", "BR"},  {0x0417, "rm", "CH"},  {0x0418, "ro", "RO"},
    {0x0419, "ru", "RU"},   {0x041a, "hr", "HR"},  {0x041b, "sk", "SK"},  {0x041c, "sq", "AL"},  {0x041d, "sv", "SE"},
    {0x041e, "th", "TH"},   {0x041f, "tr", "TR"},  {0x0420, "ur", "PK"},  {0x0421, "id", "ID"},  {0x0422, "uk", "UA"},
    {0x0423, "be", "BY"},   {0x0424, "sl", "SI"},  {0x0425, "et", "EE"},  {0x0426, "lv", "LV"},  {0x0427, "lt", "LT"},
    {0x0428, "tg", "TJ"},   {0x0429, "fa", "IR"},  {0x042a, "vi", "VN"},  {0x042b, "hy", "AM"},  {0x042c, "az", "AZ"},
    {0x042d, "eu", "ES"},   {0x042e, "wen", "DE"}, {0x042f, "mk", "MK"},  {0x0432, "tn", "ZA"},  {0x0434, "xh", "ZA"},
    {0x0435, "zu", "ZA"},   {0x0436, "af", "ZA"},  {0x0437, "ka", "GE"},  {0x0438, "fo", "FO"},  {0x0439, "hi", "IN"},
    {0x043a, "mt", "MT"},   {0x043b, "se", "NO"},  {0x043e, "ms", "MY"},  {0x043f, "kk", "KZ"},  {0x0440, "ky", "KG"},
    {0x0441, "sw", "KE"},   {0x0442, "tk", "TM"},  {0x0443, "uz", "UZ"},  {0x0444, "tt", "RU"},  {0x0445, "bn", "IN"},
    {0x0446, "pa", "IN"},   {0x0447, "gu", "IN"},  {0x0448, "or", "IN"},  {0x0449, "ta", "IN"},  {0x044a, "te", "IN"},
    {0x044b, "kn", "IN"},   {0x044c, "ml", "IN"},  {0x044d, "as", "IN"},  {0x044e, "mr", "IN"},  {0x044f, "sa", "IN"},
    {0x0450, "mn", "MN"},   {0x0451, "bo", "CN"},  {0x0452, "cy", "GB"},  {0x0453, "kh", "KH"},  {0x0454, "lo", "LA"},
    {0x0456, "gl", "ES"},   {0x0457, "kok", "IN"}, {0x045a, "syr", "SY"}, {0x045b, "si", "LK"},  {0x045d, "iu", "CA"},
    {0x045e, "am", "ET"},   {0x0461, "ne", "NP"},  {0x0462, "fy", "NL"},  {0x0463, "ps", "AF"},  {0x0464, "fil", "PH"},
    {0x0465, "dv", "MV"},   {0x0468, "ha", "NG"},  {0x046a, "yo", "NG"},  {0x046b, "quz", "BO"}, {0x046c, "ns", "ZA"},
    {0x046d, "ba", "RU"},   {0x046e, "lb", "LU"},  {0x046f, "kl", "GL"},  {0x0478, "ii", "CN"},  {0x047a, "arn", "CL"},
    {0x047c, "moh", "CA"},  {0x047e, "br", "FR"},  {0x0480, "ug", "CN"},  {0x0481, "mi", "NZ"},  {0x0482, "oc", "FR"},
    {0x0484, "gsw", "FR"},  {0x0485, "sah", "RU"}, {0x0486, "qut", "GT"}, {0x0487, "rw", "RW"},  {0x0488, "wo", "SN"},
    {0x048c, "gbz", "AF"},  {0x0801, "ar", "IQ"},  {0x0804, "zh", "CN"},  {0x0807, "de", "CH"},  {0x0809, "en", "GB"},
    {0x080a, "es", "MX"},   {0x080c, "fr", "BE"},  {0x0810, "it", "CH"},  {0x0813, "nl", "BE"},  {0x0814, "nn", "NO"},
    {0x0816, "pt", "PT"},   {0x081a, "sr", "CS"},  {0x081d, "sv", "FI"},  {0x0820, "tr", "IN"},  {0x082c, "az", "AZ"},
    {0x082e, "dsb", "DE"},  {0x083b, "se", "SE"},  {0x083c, "ga", "IE"},  {0x083e, "ms", "BN"},  {0x0843, "uz", "UZ"},
    {0x0850, "mn", "CN"},   {0x0851, "bo", "BT"},  {0x085d, "iu", "CA"},  {0x085f, "tmz", "DZ"}, {0x086b, "quz", "EC"},
    {0x0c01, "ar", "EG"},   {0x0c04, "zh", "HK"},  {0x0c07, "de", "AT"},  {0x0c09, "en", "AU"},  {0x0c0a, "es", "ES"},
    {0x0c0c, "fr", "CA"},   {0x0c1a, "sr", "CS"},  {0x0c3b, "se", "FI"},  {0x0c6b, "quz", "PE"}, {0x1001, "ar", "LY"},
    {0x1004, "zh", "SG"},   {0x1007, "de", "LU"},  {0x1009, "en", "CA"},  {0x100a, "es", "GT"},  {0x100c, "fr", "CH"},
    {0x101a, "hr", "BA"},   {0x103b, "smj", "NO"}, {0x1401, "ar", "DZ"},  {0x1404, "zh", "MO"},  {0x1407, "de", "LI"},
    {0x1409, "en", "NZ"},   {0x140a, "es", "CR"},  {0x140c, "fr", "LU"},  {0x141a, "bs", "BA"},  {0x143b, "smj", "SE"},
    {0x1801, "ar", "MA"},   {0x1809, "en", "IE"},  {0x180a, "es", "PA"},  {0x180c, "fr", "MC"},  {0x181a, "sr", "BA"},
    {0x183b, "sma", "NO"},  {0x1c01, "ar", "TN"},  {0x1c09, "en", "ZA"},  {0x1c0a, "es", "DO"},  {0x1c1a, "sr", "BA"},
    {0x1c3b, "sma", "SE"},  {0x2001, "ar", "OM"},  {0x2009, "en", "JM"},  {0x200a, "es", "VE"},  {0x201a, "bs", "BA"},
    {0x203b, "sms", "FI"},  {0x2401, "ar", "YE"},  {0x2409, "en", "US"},  {0x240a, "es", "CO"},  {0x243b, "smn", "FI"},
    {0x2801, "ar", "SY"},   {0x2809, "en", "BZ"},  {0x280a, "es", "PE"},  {0x2c01, "ar", "JO"},  {0x2c09, "en", "TT"},
    {0x2c0a, "es", "AR"},   {0x3001, "ar", "LB"},  {0x3009, "en", "ZW"},  {0x300a, "es", "EC"},  {0x3401, "ar", "KW"},
    {0x3409, "en", "PH"},   {0x340a, "es", "CL"},  {0x3801, "ar", "AE"},  {0x380a, "es", "UY"},  {0x3c01, "ar", "BH"},
    {0x3c0a, "es", "PY"},   {0x4001, "ar", "QA"},  {0x4009, "en", "IN"},  {0x400a, "es", "BO"},  {0x4409, "en", "MY"},
    {0x440a, "es", "SV"},   {0x4809, "en", "SG"},  {0x480a, "es", "HN"},  {0x4c0a, "es", "NI"},  {0x500a, "es", "PR"},
    {0x540a, "es", "US"},   {0x7c04, "zh", "Hant"}};

/// The language and country of the user's locale; where the host names no language, those of the language that the
/// device takes for the user's, and "en" alone when it numbers none.
std::pair<std::string, std::string> UserLanguageAndCountry() {
  platform::UserLocale locale = platform::GetUserLocale();
  // A language that the host names is taken even when its country is empty; the caller copes with
  // that.
  if (locale.language_named) return {std::move(locale.language), std::move(locale.country)};
  const uint16_t id = platform::GetUserDefaultUILanguage();
  // The search gives the first row whose id is not below the one wanted, which need not be a
  // match. For 0x0430 it stops at 0x0432, so the ids are compared before the row is used, and the
  // result is "en" without a country. An id above 0x7c04 gives the end of the table, which must be
  // ruled out before `known` is read.
  const auto* known = std::ranges::lower_bound(kNumberedLanguages, id, {}, &NumberedLanguage::id);
  if (known == std::end(kNumberedLanguages) || known->id != id) return {"en", ""};
  return {std::string(known->language), std::string(known->country)};
}

}  // namespace

NarrowString SystemInfo::GetSystemEncoding() {
  const int code_page = platform::GetUserLocale().code_page;
  // The exceptions are tried first, so 932 gives "shift_jis", while 1252 is not among them and
  // gets the general form "windows-1252".
  for (const auto& [number, charset] : kCodePageCharsets) {
    if (number == code_page) return NarrowString(charset);
  }
  return Format("windows-%d", code_page);
}

WideString SystemInfo::GetUserLanguages() {
  // The pair is held in a local because `language` and `country` below are references into it.
  const std::pair<std::string, std::string> user = UserLanguageAndCountry();
  const std::string& language = user.first;
  const std::string& country = user.second;
  // Without a country there is no longer form to list, so the language stands alone, as in "en".
  if (country.empty()) return FromUtf8(language);
  // Both written forms of Norwegian also offer the general "no", after the more exact names. "nn"
  // with "NO" gives "nn_NO,nn,no_NO,no". This has to come before the last line, which would leave
  // out the "no" entries.
  if (language == "nb" || language == "nn") return Format(u"%s_%s,%s,no_%s,no", language, country, language, country);
  // A script subtag in place of the country says which written Chinese is meant as well as a country would.
  const auto is_one_of = [&](std::initializer_list<std::string_view> names) {
    // Case is ignored only in the comparison. The text returned keeps the country as the locale
    // spelled it.
    return std::ranges::any_of(names, [&](std::string_view name) { return EqualsIgnoreCase(country, name); });
  };
  // Traditional Chinese falls back on Taiwan before plain "zh", so "HK" gives "zh_HK,zh_TW,zh" and
  // "Hant" gives "zh_Hant,zh_TW,zh". The next line does the same for simplified Chinese with
  // "zh_CN".
  if (language == "zh" && is_one_of({"TW", "HK", "Hant"})) return Format(u"zh_%s,zh_TW,zh", country);
  if (language == "zh" && is_one_of({"CN", "SG", "Hans"})) return Format(u"zh_%s,zh_CN,zh", country);
  // The general case runs from the exact name to the bare language: "de" with "CH" gives
  // "de_CH,de".
  return Format(u"%s_%s,%s", language, country, language);
}

uint16_t SystemInfo::GetUserDefaultUILanguage() { return platform::GetUserDefaultUILanguage(); }

WideString SystemInfo::GetCountryCode() {
  const platform::UserLocale locale = platform::GetUserLocale();
  // Only a code of two letters counts as a country. An empty one, or a script such as "Hans", goes
  // on to the table, and a code that passes is returned in the case the locale gave it.
  if (locale.country.size() == 2) return FromUtf8(locale.country);
  // The languages that the user interface is translated to stand in for a country, in the order searched.
  struct LanguageCountry {
    uint16_t ui_language;
    std::u16string_view country;
  };
  // This table is not sorted by number, so it is searched from the front and must not be given to
  // a binary search. Numbers have to match in full: 0x0407 gives "de", but 0x0c07, another German,
  // has no row and gives an empty result. The values are in lower case.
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

namespace {

// Opens the key anew for each caller, so a change in the settings is seen at the next call.
RegistryKey InternetSettings() {
  return RegistryKey(RegistryHive::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");
}

}  // namespace

WideString SystemInfo::GetProxyExceptions() {
  WideString hosts = FromUtf8(InternetSettings().ReadString("ProxyOverride").value_or(""));
  // The registry separates the hosts with semicolons and callers expect commas, so
  // "intranet;*.local" becomes "intranet,*.local". Characters are swapped one for one; blanks and
  // empty entries stay.
  std::ranges::replace(hosts, ';', ',');
  return hosts;
}

SystemInfo::ConnectionProxy SystemInfo::GetConnectionProxy() {
  const RegistryKey settings = InternetSettings();
  // A missing "ProxyEnable" counts as off. The server is filled in whether or not the proxy is on,
  // so callers must look at `enabled` before they use it.
  return {.enabled = settings.ReadDword("ProxyEnable").value_or(0) != 0,
          .server = FromUtf8(settings.ReadString("ProxyServer").value_or(""))};
}

WideString SystemInfo::GetPluginPath() { return ResolvePath(u"plugins\\", Folder::Resources); }

WideString SystemInfo::GetFileTypeName(WideView file_name) {
  const auto extension = UniFileExtension(file_name);
  // A name without an extension has no type to look up.
  if (!extension) return {};
  // The lookup takes two steps: the key of the extension, such as ".txt", names a file class, and
  // the key of that class holds the description. If either value is missing, the result is empty.
  const auto file_class = RegistryKey(RegistryHive::ClassesRoot, '.' + ToUtf8(*extension)).ReadString("");
  return file_class ? FromUtf8(RegistryKey(RegistryHive::ClassesRoot, *file_class).ReadString("").value_or(""))
                    : WideString();
}

Status SystemInfo::ExecuteApplication(WideView program, WideView parameter) {
  const std::string path = ToUtf8(program);
  const std::string argument = ToUtf8(parameter);
  // An empty parameter is passed as no arguments at all, not as one empty argument. Any other is
  // passed as a single argument, even with spaces in it. The view points into `argument`, which
  // therefore has to be a local that outlives the call.
  const Status status = platform::LaunchProgram(path, {&argument, argument.empty() ? 0u : 1u});
  // Only a program that was not found is tried as a document, and then `parameter` is not used.
  // Any other failure goes back to the caller unchanged.
  return status == STATUS_NOT_FOUND ? platform::OpenDocument(path) : status;
}

}  // namespace torvi
