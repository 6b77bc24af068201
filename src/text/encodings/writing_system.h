#pragma once

#include <string_view>

namespace torvi {

enum class WritingSystem {
  Cyrillic,
  SimplifiedChinese,
  TraditionalChinese,
  Chinese,
  Japanese,
  Korean,
  CentralEuropean,
  Turkish,
  Other,
};

/// The writing system whose statistics a CharsetDetector gathers.
enum class AutodetectKind { None, Japanese, Chinese, SimplifiedChinese, TraditionalChinese, Korean, Cyrillic, Any };

WritingSystem WritingSystemForLanguage(std::string_view tag);
WritingSystem WritingSystemForCountry(std::string_view code);

AutodetectKind AutodetectKindForGroup(WritingSystem group);
/// Reads a setting such as "AUTODETECT-JP"; None for anything else, such as a charset name.
AutodetectKind AutodetectKindFromSetting(std::string_view setting);
std::string_view AutodetectSettingText(AutodetectKind kind);

}  // namespace torvi
