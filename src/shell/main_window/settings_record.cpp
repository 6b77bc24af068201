/*
 * Keeps the shell's own copies of a few settings and brings the registry's home page and the
 * ordinary tabs in line when the settings change. Refresh compares a copy with the live setting
 * and updates it, so Apply touches the tabs only for what differs. ChooseRenderingMode writes the
 * preference and leaves a flag that the next Apply consumes. Both Commit and Apply settle the font
 * size before ZupoCommitSettings, so that the neutral size is not what gets stored.
 */
#include "shell/main_window/settings_record.h"

#include <utility>

#include "embedding/api/settings.h"
#include "shell/device/device_settings.h"

namespace torvi {
namespace {

/// The values of the rendering mode setting, as the preferences file keeps them.
enum class RenderingMode { Automatic = -1, Desktop = 0, SmallScreen = 1, SingleColumn = 2 };

// The inverse of RenderingModeOf; a number outside the enumeration, such as 7, falls to Desktop.
ZupoLayoutMode LayoutModeFor(int rendering_mode) {
  switch (static_cast<RenderingMode>(rendering_mode)) {
    case RenderingMode::SmallScreen: return ZupoLayoutMode::SmallScreen;
    case RenderingMode::SingleColumn: return ZupoLayoutMode::SingleColumn;
    case RenderingMode::Automatic: return ZupoLayoutMode::Automatic;
    default: return ZupoLayoutMode::Desktop;
  }
}

void SynchronizeHomePage(bool commit) {
  const WideString preferred = ZupoGetStringSetting(ZupoStringSetting::HomeUrl);
  if (commit) return WriteHomePageToRegistry(preferred, ZupoGetSetting(ZupoSetting::UrlType) != 0);
  // Without commit the registry wins, unless it is empty: then the preference fills it.
  const WideString registered = ReadHomePageFromRegistry();
  if (registered.empty())
    WriteHomePageToRegistry(preferred, /*use_given=*/true);
  else if (registered != preferred)
    ZupoSetStringSetting(ZupoStringSetting::HomeUrl, registered);
}

/// True when the value is another than `remembered`, which takes it.
template <class Value>
bool Refresh(Value& remembered, ZupoSetting setting) {
  // For a bool copy every nonzero value becomes true, so a setting that goes from 1 to 2 counts as
  // unchanged.
  const auto value = static_cast<Value>(ZupoGetSetting(setting));
  return std::exchange(remembered, value) != value;
}

}  // namespace

int SettingsRecord::RenderingModeOf(ZupoLayoutMode mode) {
  switch (mode) {
    case ZupoLayoutMode::SmallScreen: return static_cast<int>(RenderingMode::SmallScreen);
    case ZupoLayoutMode::SingleColumn: return static_cast<int>(RenderingMode::SingleColumn);
    case ZupoLayoutMode::Automatic: return static_cast<int>(RenderingMode::Automatic);
    default: return static_cast<int>(RenderingMode::Desktop);
  }
}

bool SettingsRecord::ChooseRenderingMode(int rendering_mode) {
  if (rendering_mode < static_cast<int>(RenderingMode::Automatic) ||
      rendering_mode > static_cast<int>(RenderingMode::SingleColumn))
    return false;
  // The setting's API code only reads it.
  ZupoSetPreferenceByName("User Prefs", "Rendering mode", ToWideString(rendering_mode));
  rendering_mode_chosen_ = true;
  return true;
}

// The results are dropped on purpose: the calls only set the baseline that a later Apply compares
// with.
void SettingsRecord::TakeSnapshot() {
  Refresh(scripting_, ZupoSetting::Scripting);
  Refresh(limit_paragraph_width_, ZupoSetting::LimitParagraphWidth);
  Refresh(rendering_mode_, ZupoSetting::RenderingMode);
  Refresh(minimum_font_size_, ZupoSetting::MinimumFontSize);
}

bool SettingsRecord::SettleFontSize(bool commit) {
  if (ZupoGetSetting(ZupoSetting::MinimumFontSize) != kNeutralFontSize)
    return commit && Refresh(minimum_font_size_, ZupoSetting::MinimumFontSize);
  // The setting still holds the neutral 9, so the user chose nothing: a remembered 12 is put back
  // and no change is reported.
  ZupoSetSetting(ZupoSetting::MinimumFontSize, minimum_font_size_ | kZupoWithoutReformat);
  return false;
}

void SettingsRecord::Commit() {
  SettleFontSize(/*commit=*/true);
  ZupoCommitSettings();
}

void SettingsRecord::Apply(bool commit, std::span<const std::unique_ptr<TabRecord>> tabs) {
  const bool font_size_changed = SettleFontSize(commit);
  if (commit) ZupoCommitSettings();
  SynchronizeHomePage(commit);
  const bool scripting_changed = Refresh(scripting_, ZupoSetting::Scripting);
  // Refresh stands before the commit test so that the copy follows the setting even when the tabs
  // are left alone.
  const bool limit_changed = Refresh(limit_paragraph_width_, ZupoSetting::LimitParagraphWidth) && commit;
  const bool mode_setting_changed = Refresh(rendering_mode_, ZupoSetting::RenderingMode);
  // The setting was refreshed in its own statement because || would skip that call when the flag
  // is set, and the loop would then use a stale rendering_mode_.
  const bool mode_changed = std::exchange(rendering_mode_chosen_, false) || mode_setting_changed;
  Refresh(auto_fullscreen_, ZupoSetting::AutoFullscreen);
  for (const std::unique_ptr<TabRecord>& tab : tabs) {
    if (tab->IsSpecial()) continue;
    if (scripting_changed) ZupoWindowSetScriptingDisabled(tab->GetWindow(), !scripting_);
    if (limit_changed) ZupoWindowSetLimitParagraphWidth(tab->GetWindow(), limit_paragraph_width_);
    if (mode_changed) tab->SetLayoutMode(LayoutModeFor(rendering_mode_));
    // One reformat serves both changes, and comes after the new layout mode is set.
    if (mode_changed || font_size_changed) ZupoWindowReformat(tab->GetWindow(), /*reflow_only=*/true);
  }
}

}  // namespace torvi
