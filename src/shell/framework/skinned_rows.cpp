/*
 * Works out the look and height of menu, list and tree rows from the skin, the theme and the
 * screen. Each plain colour falls back on its own to a theme colour, while the highlight gradient
 * is taken as a whole or not at all.
 */
#include "shell/framework/skinned_rows.h"

#include <algorithm>
#include <string>

#include "embedding/api/appearance.h"
#include "platform/windows/theme.h"
#include "platform/windows/window_manager.h"
#include "shell/framework/skin_image_set.h"

namespace torvi {
namespace {

namespace theme = platform::theme;
using platform::Color;

Color SkinColor(WideView element, WideView property, Color fallback) {
  return ReadSkinColor(element, property).value_or(fallback);
}

/// The gradient's channels are 16 bits wide; a value that is missing counts as 0.
std::optional<std::array<Color, 3>> ReadGradient() {
  constexpr WideView kElement = u"Highlight Gradient";
  // The top vertex's red decides whether the skin has a gradient; without it the other values are
  // not read.
  if (!ZupoGetSkinColor(kElement, u"Gradient Top Red")) return std::nullopt;
  const auto channel = [&](std::u16string_view vertex, std::u16string_view name) {
    const std::u16string property = u"Gradient " + std::u16string(vertex) + u" " + std::u16string(name);
    // Keeps the high byte: 0x8000 becomes 128 and 0xFFFF becomes 255. The cap comes first, so that
    // a larger value such as 0x12345 gives 255 and does not wrap. A missing alpha becomes 0.
    return static_cast<uint8_t>(std::min<uint32_t>(ZupoGetSkinColor(kElement, property).value_or(0), 0xFFFF) >> 8);
  };
  std::array<Color, 3> colors;
  constexpr std::array<std::u16string_view, 3> kVertices = {u"Top", u"Center", u"Bottom"};
  for (size_t vertex = 0; vertex < kVertices.size(); ++vertex) {
    colors[vertex] = {channel(kVertices[vertex], u"Red"), channel(kVertices[vertex], u"Green"),
                      channel(kVertices[vertex], u"Blue"), channel(kVertices[vertex], u"Alpha")};
  }
  return colors;
}

}  // namespace

int MenuRowHeight(const platform::MenuEntry& entry, bool has_icons) {
  constexpr int kRowsWithIcons = 9;
  constexpr int kRowsWithoutIcons = 11;
  constexpr int kTextPadding = 4;
  const int rows = has_icons ? kRowsWithIcons : kRowsWithoutIcons;
  const int screen_height = platform::WindowManager::Get().ScreenSize().height;
  int height = entry.icon ? entry.icon.GetSize().height : theme::IconSize();
  // Rows shrink when the full number would not fit. On a screen 320 high, 11 rows of 32 need 352,
  // so each gets 320 / 11 = 29; 9 rows need 288 and stay at 32.
  if (screen_height < rows * height) height = screen_height / rows;
  // Applied last, so a readable line of text wins over fitting that many rows on the screen.
  return std::max(height, theme::BodyFont().LineHeight() + kTextPadding);
}

// The form affects just two things: in a list the gradient fills the row, and in a tree the
// selection is bold.
platform::RowSkin ReadRowSkin(RowForm form) {
  return {.text = SkinColor(u"WMText", u"Foreground Color", theme::kText),
          .background = SkinColor(u"WMText", u"Background Color", theme::kSurface),
          .border = SkinColor(u"WMText", u"Border Color", theme::kDivider),
          .selected_text = SkinColor(u"WMText.hover", u"Foreground Color", theme::kText),
          .selected_background = SkinColor(u"WMText.hover", u"Background Color", theme::kSelection),
          .selected_gradient = ReadGradient(),
          .gradient_fills_row = form == RowForm::List,
          .bolds_selection = form == RowForm::Tree};
}

}  // namespace torvi
