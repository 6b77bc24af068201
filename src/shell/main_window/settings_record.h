#pragma once

#include <memory>
#include <span>

#include "shell/main_window/tab_record.h"

namespace torvi {

/// The few settings that need work in the shell or in every tab, as they stood when that work was last done.
class SettingsRecord {
 public:
  /// The settings page is drawn with this minimum font size, which therefore never counts as the user's choice.
  static constexpr int kNeutralFontSize = 9;

  void TakeSnapshot();
  /// Writes the preferences to their file.
  void Commit();
  /// Brings the home page and the ordinary tabs in line with the settings. Without `commit` the registry's home page
  /// holds over that of the preferences.
  void Apply(bool commit, std::span<const std::unique_ptr<TabRecord>> tabs);

  /// The value of the rendering mode setting that stands for a tab's display mode.
  static int RenderingModeOf(ZupoLayoutMode mode);
  /// Keeps the rendering mode that the user chose on the settings page, which the next `Apply` gives to every tab,
  /// also where the setting held it already. False for a value that is no rendering mode.
  bool ChooseRenderingMode(int rendering_mode);

  int MinimumFontSize() const { return minimum_font_size_; }
  bool AutoFullscreen() const { return auto_fullscreen_; }

 private:
  /// True when the user has chosen another.
  bool SettleFontSize(bool commit);

  int minimum_font_size_ = kNeutralFontSize;
  int rendering_mode_ = 0;
  bool rendering_mode_chosen_ = false;
  bool auto_fullscreen_ = false;
  bool scripting_ = true;
  bool limit_paragraph_width_ = true;
};

}  // namespace torvi
