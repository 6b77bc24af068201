/*
 * Keeps one line of text with its measured runs and remeasures them only when the text, the
 * mnemonic mode or the widget's text style has changed. GetSize, GetTextStart and Draw all reach
 * GetRuns, which fills the shared mutable cache of runs and height. The setters only drop the
 * cache, so no widget is needed until the text is measured.
 */
#include "widgets/text/widget_string.h"

#include <algorithm>
#include <utility>

#include "foundation/strings/string_utilities.h"
#include "widgets/text/scoped_widget_font.h"
#include "widgets/widget.h"

namespace torvi {

WideString TextForDisplay(WideView text, WidgetTextTransform transform) {
  WideString shown = transform == WidgetTextTransform::Uppercase   ? UniStrUpper(text)
                     : transform == WidgetTextTransform::Lowercase ? UniStrLower(text)
                                                                   : WideString(text);
  // One character replaces one character, so offsets into the shown text match the source text;
  // tabs stay.
  std::ranges::replace_if(
      shown, [](char16_t c) { return c >= u'\n' && c <= u'\r'; }, u' ');
  return shown;
}

void WidgetString::Set(WideView text) {
  if (text == text_) return;
  text_ = text;
  measured_for_.reset();
}

void WidgetString::SetMnemonic(bool mnemonic) {
  if (std::exchange(mnemonic_, mnemonic) != mnemonic) measured_for_.reset();
}

const TextRunList& WidgetString::GetRuns(const Widget& widget) const {
  const WidgetTextStyle style = widget.GetTextStyle();
  if (measured_for_ == style) return runs_;
  measured_for_.reset();
  const ScopedWidgetFont device(widget, font_percent_);
  runs_.Build(TextForDisplay(text_, style.transform), style.right_to_left, *device, mnemonic_);
  height_ = device->GetFonts().GetFontHeight();
  measured_for_ = style;
  return runs_;
}

Size WidgetString::GetSize(const Widget& widget) const {
  // GetRuns must run before height_ is read, as it may remeasure.
  const int width = GetRuns(widget).Lines().front().width;
  return {width, height_};
}

int WidgetString::GetTextStart(const Widget& widget, const Rect& rect, WidgetAlignment alignment) const {
  const int width = GetSize(widget).width + widget.GetTextIndent();
  int shift = 0;
  // Each half is rounded on its own, as the text's middle lies on the rectangle's.
  if (width < rect.width && alignment == WidgetAlignment::Center) shift = rect.width / 2 - width / 2;
  if (width < rect.width && alignment == WidgetAlignment::Right) shift = rect.width - width;
  // Right-to-left text has its indent on the right, where the width already counts it, so only
  // left-to-right text moves.
  return rect.x + shift + (widget.IsRightToLeft() ? 0 : widget.GetTextIndent());
}

void WidgetString::Draw(const Widget& widget, const Rect& rect, const TextPaint& paint,
                        WidgetAlignment alignment) const {
  // This call also brings runs_ and height_ up to date for the lines below.
  const int x = GetTextStart(widget, rect, alignment);
  const ScopedWidgetFont device(widget, font_percent_);
  runs_.Draw(runs_.Lines().front(), {x, rect.y + (rect.height - height_) / 2}, height_, paint, *device);
}

}  // namespace torvi
