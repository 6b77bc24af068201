/*
 * Gathers preferences, document traits and view measurements into one StyleSettings value, which
 * StyleResolver keeps and compares with the next reading to see whether styles may change. Most
 * preferences are read for the document's host, so two sites can get different settings. The media
 * environment and the narrow-screen values are read by helpers and depend on the document's
 * rendering.
 */
#include "style/cascade/style_settings.h"

#include <algorithm>

#include "document/document_profile.h"
#include "document/document_rendering.h"
#include "document/document_tab.h"
#include "document/document_view.h"
#include "document/layout_mode.h"
#include "document/tree_layout.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/collections/font_color_prefs.h"
#include "style/document_style_sheets.h"

namespace torvi {
namespace {

NarrowScreenSettings ReadNarrowScreenSettings(const DocumentMode& mode, WideView host) {
  using enum RenderingSetting;
  const auto read = [&](RenderingSetting setting) {
    return DisplayPrefs::Get().Rendering(mode.Index(), setting, host);
  };
  using FontSizing = NarrowScreenSettings::FontSizing;
  // The stored number is capped at `Page` before the cast, so a larger one counts as `Page`. The
  // single column follows from the layout mode, not from a preference.
  return {.single_column = IsSmallScreenMode(mode.layout),
          .float_images = read(Ifl) != 0,
          .font_sizing = static_cast<FontSizing>(std::min(read(Fxf), static_cast<int>(FontSizing::Page))),
          .font_sizes = {read(Fsm), read(Fme), read(Fla), read(Fxl), read(Fxx)},
          .band_percent = mode.band_percent};
}

}  // namespace

// Without a rendering there is nothing to measure, and the default environment stands.
MediaEnvironment MediaEnvironment::Of(const DocumentProfile& profile) {
  const DocumentRendering* document = profile.rendering();
  if (!document) return {};
  const DocumentView& view = document->GetView();
  const TreeLayout* layout = profile.GetTreeLayout();
  // A tree layout's media width takes precedence over the view's width, but the height still comes
  // from the view.
  const int width = layout ? layout->GetMediaWidth() : view.GetViewWidth();
  const Size screen = view.GetTab()->QueryScreenSize();
  return {document->GetDisplayMode().GetMode().GetMediaType(), width, view.GetViewHeight(), screen.width,
          screen.height};
}

StyleSettings StyleSettings::Of(const DocumentProfile& profile) {
  const WideView host = profile.GetUrl().UniHostName();
  const DisplayPrefs& display = DisplayPrefs::Get();
  // Any view mode other than Author reads the User set of the display mode preferences.
  const DisplayMode mode = profile.view_mode() == DocumentViewMode::Author ? DisplayMode::Author : DisplayMode::User;
  const auto is_on = [&](DisplayModeSetting setting) {
    return display.Boolean(DisplayModePrefIndex(mode, setting), host);
  };
  // The host is copied, so the settings don't depend on the profile's URL staying as it is. XML
  // never gets quirks, and it counts as unstyled only if it isn't WML and the document has no
  // sheets, enabled or not. The user's fonts and colors win: with both font settings on,
  // `author_fonts_and_colors` is false.
  StyleSettings settings{
      .host = WideString(host),
      .media = MediaEnvironment::Of(profile),
      .quirks = profile.IsQuirksMode() && !profile.IsXml(),
      .wml = profile.IsWml(),
      .unstyled_xml = profile.IsXml() && !profile.IsWml() && DocumentStyleSheets::Of(profile).sheets().empty(),
      .author_sheets = profile.WantsAuthorStyle(),
      .style_attributes = is_on(DisplayModeSetting::AuthorCss),
      .author_fonts_and_colors =
          is_on(DisplayModeSetting::AuthorFontAndColors) && !is_on(DisplayModeSetting::UserFontAndColors),
      .user_sheets = is_on(DisplayModeSetting::UserCss),
      .user_link_settings = is_on(DisplayModeSetting::UserLinkSettings),
      .font = FontColorPrefs::Get().GetFont(FontPref::Normal, host),
      .text_color = CssColor::FromRgb(FontColorPrefs::Get().GetColor(ColorPref::Normal, host)),
      .minimum_font_size = display.Integer(DisplayPref::MinimumFontSize, host),
      .maximum_font_size = display.Integer(DisplayPref::MaximumFontSize, host)};
  if (const DocumentRendering* document = profile.rendering()) {
    // In the normal layout `narrow` keeps its defaults, and StyleResolver::Enter passes
    // declarations on without adapting them.
    settings.layout_mode = document->GetDisplayMode().GetMode().layout;
    if (settings.layout_mode != LayoutMode::Normal)
      settings.narrow = ReadNarrowScreenSettings(document->GetDisplayMode().GetMode(), host);
  }
  return settings;
}

}  // namespace torvi
