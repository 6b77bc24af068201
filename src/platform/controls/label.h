#pragma once

#include <optional>
#include <string_view>

#include "platform/windows/window.h"

namespace torvi::platform {

/// Static text, which wraps, with an icon at its left if it is given one.
class Label : public Window {
 public:
  enum class Style { Body, Heading, Caption };

  explicit Label(std::u16string_view text = {}, Style style = Style::Body);

  void SetIcon(Picture icon);
  bool HasIcon() const { return static_cast<bool>(icon_); }
  /// Longer text ends in an ellipsis.
  void SetMaxLines(int lines);
  /// In place of the device's text colour. A caption keeps its muted colour, so that it still reads as the name of the
  /// field beside it.
  void SetColor(std::optional<Color> color);

  /// Of one line of its text.
  int LineHeight() const { return Font().LineHeight(); }
  int PreferredWidth() const override;
  int PreferredHeight(int width) const override;

 protected:
  void OnPaint(const DeviceContext& context) override;
  bool HitTest(Point) const override { return false; }

 private:
  UiFont Font() const;
  int IconSide() const;
  int TextLeft() const;
  int TextHeight(int width) const;

  Style style_;
  Picture icon_;
  int max_lines_ = 1000;
  std::optional<Color> color_;
};

}  // namespace torvi::platform
