#include "platform/controls/combo_box.h"

#include <algorithm>

#include "platform/controls/edit.h"
#include "platform/controls/menu.h"
#include "platform/controls/symbols.h"
#include "platform/windows/theme.h"

namespace torvi::platform {
namespace {

int ArrowWidth() { return theme::Units(24); }

}  // namespace

ComboBox::ComboBox(Style style) : Pressable(ActivationKeys::SpaceOnly) {
  if (style != Style::Editable) return;
  SetFocusable(false);
  field_ = &MakeChild<Edit>();
  field_->on_change = [this] { selection_.reset(); };
}

void ComboBox::SetItems(std::vector<std::u16string> items) {
  items_ = std::move(items);
  Select(0);
  RequestLayout();
}

void ComboBox::Select(std::optional<size_t> index) {
  selection_ = index < items_.size() ? index : std::nullopt;
  (field_ ? *field_ : static_cast<Window&>(*this)).SetText(selection_ ? items_[*selection_] : u"");
}

const std::u16string& ComboBox::Value() const { return field_ ? field_->Text() : Text(); }

int ComboBox::PreferredWidth() const {
  int widest = 0;
  for (const std::u16string& item : items_) widest = std::max(widest, theme::BodyFont().Width(item));
  return theme::Gap() + widest + ArrowWidth();
}

int ComboBox::PreferredHeight(int) const { return theme::ControlHeight(); }

void ComboBox::OnLayout() {
  if (field_) field_->SetBounds({0, 0, Width() - (items_.empty() ? 0 : ArrowWidth()), Height()});
}

void ComboBox::OnClick() {
  Menu menu;
  for (size_t i = 0; i < items_.size(); ++i)
    menu.Add({.command = static_cast<int>(i), .text = items_[i], .checked = i == selection_});
  const WindowRef alive(this);
  const std::optional<int> choice = menu.Track(ScreenRect());
  if (!alive || !choice) return;
  Select(*choice);
  if (selection_ && on_select) on_select(*selection_);
}

void ComboBox::OnPaint(const DeviceContext& context) {
  const Color ink = IsEnabled() ? theme::kText : theme::kDisabledText;
  context.FillRounded(ClientRect(), theme::CornerRadius(), IsPressed() ? theme::kPressed : theme::kSubtleSurface);
  context.FrameRounded(ClientRect(), theme::CornerRadius(), theme::Units(ShowsFocus() ? 1.4f : 0.7f),
                       ShowsFocus() ? theme::kAccent : theme::kBorder);
  context.DrawText(Text(), Rect::FromEdges(theme::Gap(), 0, Width() - ArrowWidth(), Height()),
                   {theme::BodyFont(), ink});
  DrawSymbol(context, Symbol::ChevronDown, {Width() - ArrowWidth() / 2, Height() / 2}, ink);
}

}  // namespace torvi::platform
