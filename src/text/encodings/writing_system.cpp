/*
 * Maps language tags and country codes to writing systems, and links writing systems,
 * autodetection kinds and their setting texts. Both lookups search one table through FindGroup,
 * which is told by a member pointer which column to read. A Chinese language tag takes a second
 * step, where its subtag, read as a script or a country, decides between simplified and
 * traditional.
 */
#include "text/encodings/writing_system.h"

#include "foundation/strings/ascii.h"

namespace torvi {
namespace {

/// The two-letter codes of a writing system, separated by spaces.
struct Group {
  WritingSystem system;
  std::string_view languages;
  std::string_view countries;
};

constexpr Group kGroups[] = {
    {WritingSystem::Cyrillic, "ab az ba be bg cv kk kv ky mk ru sr tg tk tt uk uz", "by kg kz ru tj ua"},
    {WritingSystem::SimplifiedChinese, "", "cn mo sg"},
    {WritingSystem::TraditionalChinese, "", "hk tw"},
    {WritingSystem::Chinese, "zh", ""},
    {WritingSystem::Japanese, "ja", "jp"},
    {WritingSystem::Korean, "ko", "kp kr"},
    {WritingSystem::CentralEuropean, "bs cs hr hu pl ro sk sl", "ba cz hr hu pl ro si sk"},
    {WritingSystem::Turkish, "tr", "tr"},
};

WritingSystem FindGroup(std::string_view Group::*list, std::string_view code) {
  for (const Group& group : kGroups) {
    // Two letters and a space make 3, so "kp kr" is tried at 0 and 3. An empty column is skipped.
    for (size_t at = 0; at < (group.*list).size(); at += 3) {
      // Just the start of `code` is compared, so a whole tag such as "ru-RU" finds "ru".
      if (StartsWithIgnoreCase(code, (group.*list).substr(at, 2))) return group.system;
    }
  }
  return WritingSystem::Other;
}

}  // namespace

WritingSystem WritingSystemForLanguage(std::string_view tag) {
  using enum WritingSystem;
  const WritingSystem system = FindGroup(&Group::languages, tag);
  // The shortest tag with a region, such as "zh-TW", has 5 characters; a shorter one stays plain
  // Chinese.
  if (system != Chinese || tag.size() < 5) return system;

  const std::string_view subtag = tag.substr(3);
  if (StartsWithIgnoreCase(subtag, "hans")) return SimplifiedChinese;
  if (StartsWithIgnoreCase(subtag, "hant")) return TraditionalChinese;
  // "TW" gives TraditionalChinese. "US" gives Other, so "zh-US" stays Chinese.
  const WritingSystem regional = WritingSystemForCountry(subtag);
  return regional == SimplifiedChinese || regional == TraditionalChinese ? regional : Chinese;
}

WritingSystem WritingSystemForCountry(std::string_view code) { return FindGroup(&Group::countries, code); }

AutodetectKind AutodetectKindForGroup(WritingSystem group) {
  switch (group) {
    case WritingSystem::Cyrillic: return AutodetectKind::Cyrillic;
    case WritingSystem::SimplifiedChinese: return AutodetectKind::SimplifiedChinese;
    case WritingSystem::TraditionalChinese: return AutodetectKind::TraditionalChinese;
    case WritingSystem::Chinese: return AutodetectKind::Chinese;
    case WritingSystem::Japanese: return AutodetectKind::Japanese;
    case WritingSystem::Korean: return AutodetectKind::Korean;
    default: return AutodetectKind::None;
  }
}

AutodetectKind AutodetectKindFromSetting(std::string_view setting) {
  using enum AutodetectKind;
  for (const AutodetectKind kind : {Japanese, Chinese, Korean, Cyrillic}) {
    if (StartsWithIgnoreCase(setting, AutodetectSettingText(kind))) return kind;
  }
  // This text also begins the longer ones, so it has to match in full.
  return EqualsIgnoreCase(setting, AutodetectSettingText(Any)) ? Any : None;
}

std::string_view AutodetectSettingText(AutodetectKind kind) {
  // Indexed by the value of AutodetectKind, so both must keep the same order. The three Chinese
  // kinds share a text, which reads back as Chinese.
  static constexpr std::string_view kTexts[] = {
      "",          "AUTODETECT-JP", "AUTODETECT-ZH", "AUTODETECT-ZH", "AUTODETECT-ZH", "AUTODETECT-KO", "AUTODETECT-RU",
      "AUTODETECT"};
  return kTexts[static_cast<size_t>(kind)];
}

}  // namespace torvi
