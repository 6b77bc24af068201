#include "shell/dialogs/message_dialogs.h"

#include <algorithm>
#include <array>

#include "platform/windows/theme.h"
#include "platform/windows/window_manager.h"
#include "shell/chrome/chrome_bar.h"
#include "shell/framework/dialog_base.h"
#include "shell/framework/skin_image_set.h"
#include "shell/shell_string_ids.h"

namespace torvi {
namespace {

constexpr uint32_t kTextExitTitle = 0x5B7512DB;
constexpr uint32_t kTextExitQuestion = 0xCAB89C7B;
constexpr uint32_t kTextMinimize = 0x4128B5D9;

constexpr int kCommandMinimize = 1047;

constexpr std::array<std::string_view, 4> kNoticeImages = {"Dialog Warning", "Dialog Error", "Dialog Question",
                                                           "Dialog Info"};

/// A card with a text, an optional icon, and buttons.
class TextCard : public DialogBase {
 public:
  TextCard(WideView title, WideView text, std::string_view icon = {})
      : DialogBase(Style::Card, title.empty() ? GetLocalizedString(kTextProductName) : WideString(title)) {
    Add<platform::Label>(text);
    if (!icon.empty()) SetIcon(LoadSkinBitmap(icon));
  }
  using DialogBase::AddCancelButton;
  using DialogBase::AddOkButton;
};

}  // namespace

// A confirmation and a message have no icon, and their buttons keep a width of their own: a message's OK stands in the
// middle, a confirmation's OK and Cancel are as wide as Cancel, at the two edges.
bool ConfirmDialog::Run(WideView caption, WideView text) {
  TextCard dialog(caption, text);
  dialog.SetButtonRow(platform::Dialog::ButtonRow::AtEdges);
  dialog.AddOkButton();
  dialog.AddCancelButton();
  return dialog.RunModal() == kCommandOk;
}

void MessageDialog::Run(WideView caption, WideView text) {
  TextCard dialog(caption, text);
  dialog.SetButtonRow(platform::Dialog::ButtonRow::AtEdges);
  dialog.AddOkButton();
  dialog.RunModal();
}

void NoticeDialog::Run(WideView title, WideView message, Kind kind) {
  TextCard dialog(title, message, kNoticeImages[static_cast<size_t>(kind)]);
  // The notice's one button has a caption of its own, which the language file does not give.
  dialog.AddButton(kCommandOk, u"Ok");
  dialog.RunModal();
}

namespace {

/// The exit dialog's picture: the skin's image stretched over a square, framed on three sides.
class ExitPicture : public platform::Window {
 public:
  ExitPicture() : image_(LoadSkinBitmap("Exit Dialog")) { SetEnabled(false); }

 protected:
  void OnPaint(const platform::DeviceContext& context) override {
    if (!image_) return;
    const Rect area = ClientRect();
    if (const auto background = ReadSkinColor(u"WMButtonText", u"Background Color")) context.Fill(area, *background);
    const platform::Color ink = ReadSkinColor(u"WMButtonText", u"Foreground Color").value_or(platform::theme::kBorder);
    const int right = area.Right() - 1;
    const int bottom = area.Bottom() - 1;
    context.DrawLines({{0, bottom}, {0, 0}, {right, 0}, {right, bottom}}, 1, ink);
    context.DrawPicture(image_, area);
  }
  bool HitTest(Point) const override { return false; }

 private:
  platform::Picture image_;
};

/// The picture and the bold title side by side at the top, the question under the title, and the three answers
/// across the foot, the last a little wider and ending at the right margin.
class ExitCard : public DialogBase {
 public:
  ExitCard() : DialogBase(Style::Card, GetLocalizedString(kTextExitTitle)) {
    yes_ = &AddButton(kCommandOk, GetLocalizedString(kTextYes));
    no_ = &AddButton(kCommandCancel, GetLocalizedString(kTextNo));
    minimize_ = &AddButton(kCommandMinimize, GetLocalizedString(kTextMinimize));
  }

 protected:
  std::optional<int> PlacedCardHeight(int width) const override {
    const int h = ChromeBar::BarHeight();
    return kTitleTop + 2 * h + question_.PreferredHeight(QuestionWidth(width)) + kMargin +
           platform::theme::ControlHeight() + kFoot;
  }

  void OnSize(const Rect& card) override {
    const int width = card.width;
    const int height = card.height;
    const int h = ChromeBar::BarHeight();
    const auto place = [&card](Window& control, const Rect& at) { control.SetBounds(at.Offset(card.x, card.y)); };
    place(picture_, {kMargin, kMargin, h, h});
    place(title_, {h + 10, kTitleTop, width - h - 15, 2 * h});
    place(question_,
          {h + 10, kTitleTop + 2 * h, QuestionWidth(width), question_.PreferredHeight(QuestionWidth(width))});
    // The three answers are as big as "Yes"; that is as wide as the widest caption wants, short of overlapping.
    const int w = std::min({std::max({yes_->PreferredWidth(), no_->PreferredWidth(), minimize_->PreferredWidth() - 12}),
                            (width - 22) / 3});
    const int b = platform::theme::ControlHeight();
    const int d = (width - 3 * w - 10) / 2 + w - 6;
    const int y = height - b - kFoot;
    place(*yes_, {kMargin, y, w, b});
    place(*no_, {kMargin + d, y, w, b});
    place(*minimize_, {kMargin + 2 * d, y, w + 12, b});
  }

 private:
  static constexpr int kMargin = 5;
  static constexpr int kTitleTop = 5;
  static constexpr int kFoot = 10;

  static int QuestionWidth(int width) { return std::max(width - ChromeBar::BarHeight() - 15, 0); }

  ExitPicture& picture_ = MakeChild<ExitPicture>();
  platform::Label& title_ =
      MakeChild<platform::Label>(GetLocalizedString(kTextExitTitle), platform::Label::Style::Heading);
  platform::Label& question_ = MakeChild<platform::Label>(GetLocalizedString(kTextExitQuestion));
  Window* yes_ = nullptr;
  Window* no_ = nullptr;
  Window* minimize_ = nullptr;
};

}  // namespace

ExitDialog::Answer ExitDialog::Run() {
  ExitCard dialog;
  switch (dialog.RunModal()) {
    case kCommandOk: return Answer::Exit;
    case kCommandMinimize: return Answer::Minimize;
    default: return Answer::Stay;
  }
}

}  // namespace torvi
