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
};

/// A card with a text and buttons that it places itself, under the caption.
class PlacedTextCard : public DialogBase {
 public:
  PlacedTextCard(WideView caption, WideView text)
      : DialogBase(Style::Card, caption.empty() ? GetLocalizedString(kTextProductName) : WideString(caption)),
        message_(MakeChild<platform::Label>(text)) {}

 protected:
  platform::Label& message_;
};

/// A question under its caption, with OK at the left and Cancel at the right of the foot, both as wide as Cancel.
class ConfirmCard : public PlacedTextCard {
 public:
  ConfirmCard(WideView caption, WideView text) : PlacedTextCard(caption, text) {
    AddOkButton();
    AddCancelButton();
  }

 protected:
  std::optional<int> PlacedHeight(int width) const override {
    return 5 + message_.PreferredHeight(width - 10) + 5 + platform::theme::ControlHeight() + 6;
  }
  void OnSize(const Rect& client) override {
    Window& ok = *FindCommand(kCommandOk);
    Window& cancel = *FindCommand(kCommandCancel);
    const int width = cancel.PreferredWidth();
    const int h = platform::theme::ControlHeight();
    const int y = client.height - h - 6;
    ok.SetBounds(Rect{10, y, width, h}.Offset(client.x, client.y));
    cancel.SetBounds(Rect{client.width - width - 10, y, width, h}.Offset(client.x, client.y));
    message_.SetBounds(Rect{5, 5, client.width - 10, client.height - h - 11}.Offset(client.x, client.y));
  }
};

/// A message in the upper half under its caption, with OK at its own width in the middle of the lower third.
class MessageCard : public PlacedTextCard {
 public:
  MessageCard(WideView caption, WideView text) : PlacedTextCard(caption, text) { AddOkButton(); }

 protected:
  std::optional<int> PlacedHeight(int width) const override {
    // The text fills no more than the upper half, and OK stays clear of the foot.
    return std::max(2 * (message_.PreferredHeight(width - 10) + 5), 3 * (platform::theme::ControlHeight() + 6));
  }
  void OnSize(const Rect& client) override {
    Window& ok = *FindCommand(kCommandOk);
    const int width = std::min(ok.PreferredWidth(), client.width);
    message_.SetBounds(Rect{5, 5, client.width - 10, client.height / 2}.Offset(client.x, client.y));
    ok.SetBounds(
        Rect{(client.width - width) / 2, 2 * client.height / 3, width, platform::theme::ControlHeight()}.Offset(
            client.x, client.y));
  }
};

}  // namespace

bool ConfirmDialog::Run(WideView caption, WideView text) { return ConfirmCard(caption, text).RunModal() == kCommandOk; }

void MessageDialog::Run(WideView caption, WideView text) { MessageCard(caption, text).RunModal(); }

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
  // Its title is a label of its own, so the card has no heading.
  ExitCard() : DialogBase(Style::Card, u"") {
    yes_ = &AddButton(kCommandOk, GetLocalizedString(kTextYes));
    no_ = &AddButton(kCommandCancel, GetLocalizedString(kTextNo));
    minimize_ = &AddButton(kCommandMinimize, GetLocalizedString(kTextMinimize));
  }

 protected:
  std::optional<int> PlacedHeight(int width) const override {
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
