#pragma once

#include <optional>

#include "browsing/tabs/window_listeners.h"
#include "document/document_display_mode.h"

namespace torvi {

class FramesDocument;

/// Settles how one document is shown: its layout mode, from the window and the width of its view, that mode's rules
/// from the site's preferences, its zoom and its image mode.
class DisplayModeSettings final : public DocumentDisplayMode {
 public:
  DisplayModeSettings(FramesDocument& document, int zoom_percent) : document_(document), zoom_percent_(zoom_percent) {}
  DisplayModeSettings(const DisplayModeSettings&) = delete;
  DisplayModeSettings& operator=(const DisplayModeSettings&) = delete;

  int GetRenderingSetting(RenderingSetting setting) const override;
  int GetTextColumnWidth() const override;
  void CheckLayoutMode(ModeCheck check) override;
  /// The inline-frame policy of the mode ("rfu"); normal layout shows every inline frame.
  IframePolicy GetIframePolicy() const;
  /// Whether the document's style for the mode's preferred medium came or went since the last reflow asked.
  bool CheckAlternateMedium();

  /// The window's image mode; an image document always shows its image.
  ImageMode GetImageMode() const { return image_mode_; }
  bool LoadsImages() const override { return image_mode_ == ImageMode::All; }
  bool ShowsImages() const override { return image_mode_ != ImageMode::None; }
  /// Takes the image mode of the document's window.
  void ReadImageMode();
  /// Takes the host's plug-in preference; true when it changed since the last time, not on the first.
  bool ReadPluginsSetting(WideView host);
  /// True when the zoom changed.
  bool SetZoomPercent(int percent);

 private:
  /// Reads the settings of the mode just chosen, which may fall back to normal layout for a page that fits.
  void ReadModeSettings();

  FramesDocument& document_;
  int zoom_percent_;
  std::optional<int> last_layout_width_;
  ImageMode image_mode_ = ImageMode::None;
  std::optional<bool> plugins_enabled_;
};

}  // namespace torvi
