// Which layout mode a document is shown in, with what rules, zoom and images.

#include "browsing/documents/display_mode_settings.h"

#include <algorithm>
#include <array>

#include "browsing/frames/frame_element.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "display/paint_device.h"
#include "document/document_profile.h"
#include "document/html_element.h"
#include "foundation/arithmetic.h"
#include "layout/layout_workplace.h"
#include "prefs/collections/display_prefs.h"

namespace torvi {
namespace {

constexpr int kTextColumnPercent = 95;
constexpr int kMinimumTextColumn = 80;

/// The view widths up to which each of the four modes applies.
using ModeLimits = std::array<int, kRenderingModeCount>;

ModeLimits ReadModeLimits(WideView host) {
  ModeLimits limits;
  for (int i = 0; i < kRenderingModeCount; ++i)
    limits[i] = DisplayPrefs::Get().Rendering(i, RenderingSetting::Mcs, host);
  return limits;
}

LayoutMode ModeForWidth(int width, const ModeLimits& limits) {
  const auto limit = std::ranges::find_if(limits, [width](int each) { return width < each; });
  return limit == limits.end() ? LayoutMode::Normal : static_cast<LayoutMode>(limit - limits.begin() + 1);
}

int BandPercent(int width, int mode_index, const ModeLimits& limits) {
  const int low = mode_index > 0 ? limits[mode_index - 1] : 0;
  const int high = std::max(limits[mode_index], low);
  return MultiplyDivide(SaturatingSubtract(std::clamp(width, low, high), low), 100, SaturatingSubtract(high, low));
}

std::optional<MediaType> MediumOfSetting(int mrm) {
  switch (static_cast<MediumSetting>(mrm)) {
    case MediumSetting::Unset: return std::nullopt;
    case MediumSetting::Handheld: return MediaType::Handheld;
    case MediumSetting::Projection: return MediaType::Projection;
    default: return MediaType::Screen;
  }
}

}  // namespace

void DisplayModeSettings::CheckLayoutMode(ModeCheck check) {
  const Tab& window = *document_.GetTab();
  const PaintDevice* window_device = window.GetVisualDevice();
  const int width = window_device ? MultiplyDivide(window_device->GetGeometry().GetViewWidth(), 100, zoom_percent_)
                                  : document_.GetViewWidth();
  if (std::exchange(last_layout_width_, width) == width && check != ModeCheck::Always) return;

  const LayoutMode old_mode = mode_.layout;
  const IframePolicy old_iframe_policy = GetIframePolicy();
  const int old_band = mode_.band_percent;
  const ModeLimits limits = ReadModeLimits(document_.GetHostName());
  mode_.automatic = window.IsAutomaticLayoutMode();
  mode_.layout = !document_.IsTopDocument() ? document_.GetFrameElement()->GetLayoutMode()
                 : mode_.automatic          ? ModeForWidth(width, limits)
                                            : window.GetOwnLayoutMode();
  ReadModeSettings();

  const int flexible_fonts = GetRenderingSetting(RenderingSetting::Fxf);
  if (mode_.layout != LayoutMode::Normal && (flexible_fonts == 1 || flexible_fonts == 2)) {
    mode_.band_percent = BandPercent(width, mode_.Index(), limits);
  }

  if (document_.GetFrameTree().IsFrameset()) {
    for (FramesDocument* frame : document_.GetFrameTree().GetDocuments())
      frame->GetDisplayMode().CheckLayoutMode(ModeCheck::Always);
  } else if (HtmlElement* root = document_.GetDocRoot(); root && root->element_box()) {
    if (GetIframePolicy() != old_iframe_policy) document_.ApplyIframePolicy();
    if (mode_.layout != old_mode) {
      document_.GetLayoutWorkplace()->HandleLayoutModeChange();
    } else if (mode_.band_percent != old_band) {
      root->MarkPropsDirty(&document_);
    }
  }
}

int DisplayModeSettings::GetRenderingSetting(RenderingSetting setting) const {
  return DisplayPrefs::Get().Rendering(mode_.Index(), setting, document_.GetHostName());
}

void DisplayModeSettings::ReadModeSettings() {
  mode_.preferred_medium.reset();
  if (mode_.layout != LayoutMode::Normal) {
    mode_.preferred_medium = MediumOfSetting(GetRenderingSetting(RenderingSetting::Mrm));
    // A page with style for the small screen is trusted to fit by itself, unless "msh" says never to.
    const bool trusted = GetRenderingSetting(RenderingSetting::Msh) != 2;
    if (trusted && mode_.preferred_medium && document_.GetLogicalDocument() &&
        document_.GetProfile()->style_flags().Has(*mode_.preferred_medium)) {
      mode_.layout = LayoutMode::Normal;
    }
  }
  const bool normal = mode_.layout == LayoutMode::Normal;
  const bool minimum_width = !normal && GetRenderingSetting(RenderingSetting::Map) == 2;
  mode_.narrow_page_rule = minimum_width ? NarrowPageRule::MinimumWidth : NarrowPageRule::Scale;
  const bool punctuation = !normal && GetRenderingSetting(RenderingSetting::Awb) == 1;
  mode_.word_break_rule = punctuation ? WordBreakRule::Punctuation : WordBreakRule::Spaces;
  const FramePolicy policy =
      normal ? FramePolicy::Normal : static_cast<FramePolicy>(GetRenderingSetting(RenderingSetting::Mfp));
  if (std::exchange(mode_.frame_policy, policy) != policy) document_.GetFramesetLayout().ApplyFramePolicy();
}

bool DisplayModeSettings::CheckAlternateMedium() {
  const bool has_medium = mode_.preferred_medium && document_.GetProfile()->style_flags().Has(*mode_.preferred_medium);
  return std::exchange(mode_.alternate_medium_active, has_medium) != has_medium;
}

IframePolicy DisplayModeSettings::GetIframePolicy() const {
  if (mode_.layout == LayoutMode::Normal) return IframePolicy::Always;
  return static_cast<IframePolicy>(GetRenderingSetting(RenderingSetting::Rfu));
}

int DisplayModeSettings::GetTextColumnWidth() const {
  const Tab& window = *document_.GetTab();
  if (!window.LimitsParagraphWidth() || mode_.automatic || window.GetOwnLayoutMode() != LayoutMode::Normal) {
    return -1;
  }
  const FramesDocument* top = &document_;
  while (top->GetParentDocument()) top = top->GetParentDocument();
  const LayoutWorkplace* workplace = top->GetLayoutWorkplace();
  if (workplace && (workplace->viewport().width != 0 || workplace->IsHandheldDocument())) return -1;
  return window.GetPlatformTextColumnWidth().value_or(
      std::max(MultiplyDivide(top->GetViewWidth(), kTextColumnPercent, 100), kMinimumTextColumn));
}

void DisplayModeSettings::ReadImageMode() {
  const ImageMode window_mode = document_.GetTab()->GetImageMode();
  image_mode_ = document_.IsImageDocument() ? std::max(window_mode, ImageMode::Cached) : window_mode;
}

bool DisplayModeSettings::ReadPluginsSetting(WideView host) {
  const bool enabled = DisplayPrefs::Get().Boolean(DisplayPref::Plugins, host);
  return std::exchange(plugins_enabled_, enabled).value_or(enabled) != enabled;
}

bool DisplayModeSettings::SetZoomPercent(int percent) { return std::exchange(zoom_percent_, percent) != percent; }

}  // namespace torvi
