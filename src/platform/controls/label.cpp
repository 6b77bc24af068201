#include "platform/controls/label.h"

#include <algorithm>

#include "platform/windows/theme.h"

namespace torvi::platform {

Label::Label(std::u16string_view text, Style style) : style_(style) { Window::SetText(text); }

void Label::SetIcon(Picture icon) {
  icon_ = std::move(icon);
  RequestLayout();
  Invalidate();
}

void Label::SetMaxLines(int lines) {
  max_lines_ = lines;
  RequestLayout();
}

void Label::SetColor(std::optional<Color> color) {
  color_ = color;
  Invalidate();
}

UiFont Label::Font() const {
  return style_ == Style::Heading   ? theme::HeadingFont()
         : style_ == Style::Caption ? UiFont{theme::Units(11)}
                                    : theme::BodyFont();
}

int Label::IconSide() const { return icon_ ? std::min(icon_.GetSize().height, theme::Units(24)) : 0; }

int Label::TextLeft() const { return icon_ ? IconSide() + theme::Gap() : 0; }

int Label::TextHeight(int width) const {
  if (Text().empty()) return 0;
  return std::min(static_cast<int>(Font().Wrap(Text(), width - TextLeft()).size()), max_lines_) * Font().LineHeight();
}

int Label::PreferredWidth() const { return TextLeft() + Font().Width(Text()); }

int Label::PreferredHeight(int width) const { return std::max(TextHeight(width), IconSide()); }

void Label::OnPaint(const DeviceContext& context) {
  context.DrawIcon(icon_, {0, 0, IconSide(), Height()});
  const int height = std::min(TextHeight(Width()), Height());
  context.DrawText(
      Text(), {TextLeft(), (Height() - height) / 2, Width() - TextLeft(), height},
      {Font(), style_ == Style::Caption ? theme::kMutedText : color_.value_or(theme::kText), TextAlign::Left, true});
}

}  // namespace torvi::platform
