#include "shell/chrome/address_input_host.h"

#include <utility>

#include "platform/windows/theme.h"

namespace torvi {
namespace {

namespace theme = platform::theme;

constexpr size_t kMaxLength = 3000;
/// The grey of the hint over an empty field.
constexpr platform::Color kHintColor = platform::Color::Rgb(0x505050);

}  // namespace

AddrInputHost::AddrInputHost(std::u16string_view hint) {
  SetHint(hint);
  // The hint goes with the pen that comes to write, and comes back once the field is left empty.
  SetHintLeavesOnPress(kHintColor);
  SetMaxLength(kMaxLength);
  // Holding the pen asks for the field's menu, which then opens though it may offer nothing.
  SetHoldAlwaysOpensMenu(true);
}

void AddrInputHost::SetTextTopOffset(int top) {
  if (std::exchange(text_top_, top) != top) RequestLayout();
}

void AddrInputHost::OnLayout() {
  // The left leaves 32 pixels for the page's icon and 2 beside it.
  constexpr int kLeftWithIcon = 34;
  constexpr int kLeft = 2;
  constexpr int kRight = 5;
  if (text_top_)
    SetFormattingRect(
        Rect::FromEdges(HasLeadingIcon() ? kLeftWithIcon : kLeft, *text_top_, Width() - kRight, Height()));
  Edit::OnLayout();
}

int AddrInputHost::PreferredHeight(int) const { return theme::Units(25); }

void AddrInputHost::PaintFrame(const platform::DeviceContext& context) {
  const Rect client = ClientRect();
  const Rect surface =
      Rect::FromEdges(client.x, client.y + frame_inset_, client.Right(), client.Bottom() - frame_inset_);
  context.FillRounded(surface, theme::Units(6), theme::kSurface);
  if (HasFocus()) context.FrameRounded(surface, theme::Units(6), theme::Units(1.4f), theme::kAccent);
}

}  // namespace torvi
