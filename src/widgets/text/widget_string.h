#pragma once

#include <optional>

#include "widgets/text/text_run_list.h"

namespace torvi {

class Widget;

/// A text as it is drawn on one line; its length stays.
WideString TextForDisplay(WideView text, WidgetTextTransform transform);

/// One line of text in the font of whichever widget shows it. It is measured when needed.
class WidgetString {
 public:
  WidgetString() = default;
  explicit WidgetString(WideView text) : text_(text) {}
  /// In `font_percent` of the size of the widget's font.
  WidgetString(WideView text, int font_percent) : text_(text), font_percent_(font_percent) {}

  void Set(WideView text);
  /// Each "&" marks the character after it, as in a caption with a keyboard shortcut, and is not shown.
  void SetMnemonic(bool mnemonic);
  const WideString& GetText() const { return text_; }
  Size GetSize(const Widget& widget) const;
  const TextRunList& GetRuns(const Widget& widget) const;
  /// Where the text starts in `rect`. One that is too wide is not aligned.
  int GetTextStart(const Widget& widget, const Rect& rect, WidgetAlignment alignment) const;
  /// Centred vertically, and not clipped.
  void Draw(const Widget& widget, const Rect& rect, const TextPaint& paint,
            WidgetAlignment alignment = WidgetAlignment::Left) const;

 private:
  WideString text_;
  int font_percent_ = 100;
  bool mnemonic_ = false;
  mutable TextRunList runs_;
  mutable std::optional<WidgetTextStyle> measured_for_;
  mutable int height_ = 0;
};

}  // namespace torvi
