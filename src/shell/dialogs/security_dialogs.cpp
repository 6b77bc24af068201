#include "shell/dialogs/security_dialogs.h"

#include <algorithm>
#include <cstdint>

#include "embedding/api/settings.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit.h"
#include "platform/controls/list_view.h"
#include "platform/windows/theme.h"
#include "platform/windows/window_manager.h"
#include "shell/dialogs/message_dialogs.h"
#include "shell/framework/dialog_base.h"
#include "shell/framework/skin_image_set.h"
#include "shell/shell_string_ids.h"

namespace torvi {
namespace {

constexpr uint32_t kTextLogIn = 0x9E0CCFBC;
constexpr uint32_t kTextMessage = 0xF582C3C4;
constexpr uint32_t kTextUserName = 0xF32ABF3B;
constexpr uint32_t kTextPassword = 0xA823BF2D;
constexpr uint32_t kTextRememberPassword = 0x38CA07EC;
constexpr uint32_t kTextNotStored = 0x172B945C;
constexpr uint32_t kTextSecurityWarning = 0xA5FEB170;
constexpr uint32_t kTextAccept = 0x7D3114B5;
constexpr uint32_t kTextAlwaysAccept = 0x802B598E;
constexpr uint32_t kTextAlwaysAcceptCaption = 0x5C95D893;
constexpr uint32_t kTextAlwaysAcceptQuestion = 0x058DF757;
constexpr uint32_t kTextNeverAccept = 0xF149F542;
constexpr uint32_t kTextNeverAcceptQuestion = 0xF073EED1;
constexpr uint32_t kTextInstall = 0xABEB9592;
constexpr uint32_t kTextInstallQuestion = 0xB16E2D5C;
constexpr uint32_t kTextView = 0xA8995FFA;
constexpr uint32_t kTextCertificate = 0x7B989C84;
constexpr uint32_t kTextIssuedTo = 0x32604E37;
constexpr uint32_t kTextIssuer = 0x2D524D31;
constexpr uint32_t kTextComments = 0x79CB339F;
constexpr uint32_t kTextAllowConnections = 0xE2D20759;
constexpr uint32_t kTextWarnBeforeUse = 0x9A08DAD5;
constexpr uint32_t kTextMasterPassword = 0xE8306464;

// Accepting has a command of its own, so that Return never accepts a certificate that is in doubt.
constexpr int kCommandAccept = 1029;
constexpr int kCommandAlwaysAccept = 1030;
constexpr int kCommandNeverAccept = 1031;
constexpr int kCommandInstall = 1033;
constexpr int kCommandView = 1032;

/// The longest user name and password that the dialog takes.
constexpr size_t kMaxLoginLength = 99;
/// Stored logins offered for one server at most.
constexpr int kMaxOfferedLogins = 50;

/// How the password manager knows the server, so that its logins stay apart from those of other ports and of proxies.
WideString LoginKeyOf(const ZupoAuthentication& request) {
  WideString key = request.for_proxy ? WideString(u"proxy:") : WideString();
  key += request.server;
  if (request.port != 0) key += Concat(u":", ToWideString(request.port));
  return key;
}

/// What the engine says, and the server's name for the protected area, which tells the user which login it wants.
WideString MessageOf(const ZupoAuthentication& request) {
  if (request.message.empty() || request.realm.empty())
    return request.message.empty() ? request.realm : request.message;
  return Concat(request.message, u"\n\u201C", request.realm, u"\u201D");
}

class AuthenticationWindow : public DialogBase {
 public:
  explicit AuthenticationWindow(const ZupoAuthentication& request)
      : DialogBase(Style::Card, kTextLogIn), key_(LoginKeyOf(request)) {
    SetIcon(LoadSkinBitmap("Dialog Password"));
    AddField<platform::Label>(GetLocalizedString(kTextServerField), request.server);
    if (const WideString message = MessageOf(request); !message.empty())
      AddField<platform::Label>(GetLocalizedString(kTextMessage), message);
    user_ = &AddField<platform::ComboBox>(GetLocalizedString(kTextUserName), platform::ComboBox::Style::Editable);
    password_ = &AddField<platform::Edit>(GetLocalizedString(kTextPassword));
    remember_ = &Add<platform::CheckBox>(GetLocalizedString(kTextRememberPassword));
    AddOkButton();
    AddCancelButton();

    user_->Field()->SetMaxLength(kMaxLoginLength);
    password_->SetPassword(true);
    password_->SetMaxLength(kMaxLoginLength);
    password_->on_return = [this] { SendCommand(kCommandOk); };
    user_->on_select = [this](size_t index) { FillPasswordOf(user_->Items()[index]); };
    OfferUserNames(request.user_name);
  }

  /// The request's own user name comes in without the field's limit, so both texts are cut here as well.
  ZupoCredentials Credentials() const {
    return {WideString(WideView(user_->Value()).substr(0, kMaxLoginLength)),
            WideString(WideView(password_->Text()).substr(0, kMaxLoginLength))};
  }

 protected:
  bool OnCommand(int command) override {
    if (command == kCommandOk) Remember();
    return true;
  }
  void OnActivate(bool active) override {
    DialogBase::OnActivate(active);
    if (active && (user_->Field()->HasFocus() || password_->HasFocus()))
      platform::WindowManager::Get().ShowInputPanel();
  }

 private:
  void OfferUserNames(WideView proposed) {
    std::vector<WideString> names;
    if (!proposed.empty()) names.emplace_back(proposed);
    if (ZupoGetSetting(ZupoSetting::PrefillFormFields) != 0) {
      for (int i = 0; i < kMaxOfferedLogins; ++i) {
        const auto login = ZupoVaspFindLogin(key_, i);
        if (!login) break;
        if (std::ranges::find(names, login->user_name) == names.end()) names.push_back(login->user_name);
      }
    }
    if (names.empty()) return;
    // A user name to begin with means a login worth keeping: the box starts ticked, and unticking it forgets one.
    user_->SetItems(names);
    FillPasswordOf(names.front());
    remember_->SetChecked(true);
    (proposed.empty() ? static_cast<platform::Window*>(user_->Field()) : password_)->SetFocus();
  }

  /// The password that is stored for this user name, looked up by the name and never by a position in the list.
  bool FillPasswordOf(WideView user_name) {
    for (int i = 0; i < kMaxOfferedLogins; ++i) {
      const auto login = ZupoVaspFindLogin(key_, i);
      if (!login) break;
      if (login->user_name != user_name) continue;
      password_->SetText(login->password);
      return true;
    }
    return false;
  }

  void Remember() {
    const ZupoCredentials login = Credentials();
    if (!remember_->IsChecked()) return ZupoVaspForgetLogin(key_, login.user_name);
    if (!ZupoVaspAddLogin(key_, login.user_name, login.password))
      MessageDialog::Run(GetLocalizedString(kTextProductName), GetLocalizedString(kTextNotStored));
  }

  WideString key_;
  platform::ComboBox* user_;
  platform::Edit* password_;
  platform::CheckBox* remember_;
};

/// The lines of a certificate text: broken at each line end, without empty lines.
void AddLinesOf(WideView text, std::vector<platform::ListItem>& items) {
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find_first_of(u"\r\n", start), text.size());
    if (end > start) items.push_back({.text = WideString(text.substr(start, end - start)), .indent = 1});
    start = end + 1;
  }
}

/// What the engine knows of one certificate: its subject, its issuer and the engine's comments on it (the page, the
/// connection's protection, what is wrong and the certificate's details), each under a heading in one list; the two
/// choices the certificate manager makes for it; and OK and Cancel centred under them.
class CertificateDetailsWindow : public DialogBase {
 public:
  explicit CertificateDetailsWindow(const ZupoCertificateTexts& certificate)
      : DialogBase(Style::Page,
                   certificate.short_name.empty() ? GetLocalizedString(kTextCertificate) : certificate.short_name) {
    std::vector<platform::ListItem> items;
    const auto add = [&items](uint32_t heading, WideView text) {
      items.push_back({.text = GetLocalizedString(heading, 50), .bold = true});
      AddLinesOf(text, items);
    };
    add(kTextIssuedTo, certificate.full_name);
    add(kTextIssuer, certificate.issuer);
    add(kTextComments, certificate.details);
    lines_ = std::move(items);
    list_.SetFramed(true);
    AddOkButton();
    AddCancelButton();
  }

 protected:
  /// A page, which takes the whole room.
  std::optional<int> PlacedHeight(int /*width*/) const override { return 0; }

  void OnSize(const Rect& client) override {
    const auto place = [&client](Window& control, const Rect& at) { control.SetBounds(at.Offset(client.x, client.y)); };
    constexpr int kTop = 10;
    Window& ok = *FindCommand(kCommandOk);
    Window& cancel = *FindCommand(kCommandCancel);
    const int box_width = allow_.PreferredWidth();
    const int box_height = allow_.PreferredHeight(box_width);
    const int button_height = platform::theme::ControlHeight();
    // The list gives up room for the boxes and the buttons; where a box is taller than the gaps below the list
    // leave for it, the list is shortened further so that the buttons stay 5 pixels clear of the foot.
    const int label_width = std::max(client.width - box_width - 25, 0);
    int boxes_height = 0;
    for (const platform::Label* label : {&allow_label_, &warn_label_})
      boxes_height += std::max(label->PreferredHeight(label_width) - 1, box_height);
    const int below = 10 + boxes_height + 5 + 10 + button_height + 5;
    const int list_height =
        std::max(std::min(client.height - box_height - button_height - kTop - 40, client.height - kTop - below), 0);
    place(list_, {10, kTop, std::max(client.width - 20, 0), list_height});
    FillList();
    int y = kTop + list_height + 10;
    // A label is as high as its box and one more; one that needs more lines to be read whole takes them, and
    // pushes what follows down.
    for (auto [box, label] : {std::pair{&allow_, &allow_label_}, std::pair{&warn_, &warn_label_}}) {
      const int label_height = label->PreferredHeight(label_width);
      const bool wraps = label_height > box_height + 1;
      place(*box, {10, y, box_width, box_height});
      place(*label, {10 + box_width + 5, y, label_width, wraps ? label_height : box_height + 1});
      y += (wraps ? label_height : box_height) + 5;
    }
    y += 5;
    const int ok_width = ok.PreferredWidth();
    const int cancel_width = cancel.PreferredWidth();
    const int x = 10 + (client.width - ok_width - cancel_width - 40) / 2;
    place(ok, {x, y, ok_width, button_height});
    place(cancel, {x + ok_width + 20, y, cancel_width, button_height});
  }

 private:
  /// A line longer than the list is wide goes on in the rows under it, so that none is cut off.
  void FillList() {
    namespace theme = platform::theme;
    // The room a row's text has: inside the margins at both ends and the frame, and clear of the scroll bar.
    const int room = list_.Width() - 3 * theme::Margin();
    if (room == filled_width_) return;
    filled_width_ = room;
    std::vector<platform::ListItem> rows;
    for (const platform::ListItem& line : lines_) {
      const int indent = line.indent * (theme::IconSize() + 3);
      const platform::UiFont font = line.bold ? theme::BoldFont() : theme::BodyFont();
      const std::vector<std::u16string_view> pieces = font.Wrap(line.text, std::max(room - indent, 1));
      if (pieces.size() <= 1) {
        rows.push_back(line);
        continue;
      }
      for (const std::u16string_view piece : pieces) {
        platform::ListItem row = line;
        row.text = WideString(piece);
        rows.push_back(std::move(row));
      }
    }
    list_.SetItems(std::move(rows));
  }

  std::vector<platform::ListItem> lines_;
  int filled_width_ = -1;
  platform::ListView& list_ = MakeChild<platform::ListView>();
  // What may be done with the certificate is shown here; the certificate manager is where it is changed.
  platform::CheckBox& allow_ = MakeChild<platform::CheckBox>(u"");
  platform::Label& allow_label_ = MakeChild<platform::Label>(GetLocalizedString(kTextAllowConnections, 128));
  platform::CheckBox& warn_ = MakeChild<platform::CheckBox>(u"");
  platform::Label& warn_label_ = MakeChild<platform::Label>(GetLocalizedString(kTextWarnBeforeUse, 128));
};

/// The engine's message across the top, the certificate's name in a list beside VIEW under it, and the answers spread
/// across the room below the list.
class CertificateWarningWindow : public DialogBase {
 public:
  explicit CertificateWarningWindow(const ZupoDialog& request)
      : DialogBase(Style::Page, request.title.empty() ? GetLocalizedString(kTextSecurityWarning) : request.title),
        request_(request),
        message_(MakeChild<platform::Label>(request.message)) {
    // The question is about the server's own certificate, which the list names; the rest of the chain is in its
    // details.
    if (!request.certificates.empty()) {
      auto& list = MakeChild<platform::ListView>();
      if (const WideString& name = request.certificates.front().short_name; !name.empty())
        list.SetItems({{.text = name}});
      list.SetFramed(true);
      list.SetActivatesOnTap(true);
      list.on_activate = [this](size_t) { ShowDetails(); };
      list_ = &list;
      view_ = &AddButton(kCommandView, GetLocalizedString(kTextView, 32));
    }
    if (request.has_ok)
      ok_ = &AddButton(kCommandAccept, GetLocalizedString(kTextAccept, 32), platform::Button::Style::Critical);
    if (request.has_ok && request.may_remember)
      always_ = &AddButton(kCommandAlwaysAccept, GetLocalizedString(kTextAlwaysAccept));
    // Hidden where it is not offered, it still keeps its place in the row.
    install_ = &AddButton(kCommandInstall, GetLocalizedString(kTextInstall));
    install_->SetVisible(request.may_install);
    if (request.may_remember) never_ = &AddButton(kCommandNeverAccept, GetLocalizedString(kTextNeverAccept));
    AddCancelButton();
  }

 protected:
  /// A page, which takes the whole room.
  std::optional<int> PlacedHeight(int /*width*/) const override { return 0; }

  void OnSize(const Rect& client) override {
    const auto place = [&client](Window& control, const Rect& at) { control.SetBounds(at.Offset(client.x, client.y)); };
    const int width = client.width;
    const int height = client.height;
    const int button_height = platform::theme::ControlHeight();
    constexpr int kTop = 8;
    const int message_width = std::max(width - 16, 1);
    if (message_.Width() == 0) {
      // First placed as it is made for this screen: as high as its text.
      place(message_, {8, kTop, message_width, message_.PreferredHeight(message_width)});
    } else if (width != message_.Width() + 16) {
      // At another width the label keeps the area of its text, though never less than its text needs there: lines
      // break only between words, so the area alone would cut off the last line.
      const int64_t area = int64_t{message_.Width()} * message_.Height();
      const int kept = static_cast<int>(std::min<int64_t>(area / message_width + 1, INT32_MAX));
      place(message_, {8, message_.Bounds().y - client.y, message_width,
                       std::max(kept, message_.PreferredHeight(message_width))});
    }
    int below = message_.Bounds().Bottom() - client.y;
    if (list_) {
      const int view_width = view_->PreferredWidth();
      const int list_width = width - view_width - 30;
      if (list_width > 0) {
        // The list never moves up, and keeps the height that it was first given.
        const bool placed = list_->Height() > 0;
        const int y = std::max(below + 15, placed ? list_->Bounds().y - client.y : 0);
        const int list_height = placed ? list_->Height() : std::max(list_->PreferredHeight(list_width), button_height);
        place(*list_, {10, y, list_width, list_height});
        place(*view_, {10 + list_width + 10, y, view_width, button_height});
        below = y + list_height;
      }
    }
    // Remembering either answer is a row of its own, spread like the one under it.
    if (always_ || never_) {
      below += 10;
      Spread({always_, never_}, below, client);
      below += button_height;
    }
    Spread({ok_, install_, FindCommand(kCommandCancel)}, below + (height - button_height - below - 8) / 2, client);
  }

  bool OnCommand(int command) override {
    switch (command) {
      case kCommandView: ShowDetails(); return false;
      case kCommandAlwaysAccept:
        return ConfirmDialog::Run(GetLocalizedString(kTextAlwaysAcceptCaption),
                                  GetLocalizedString(kTextAlwaysAcceptQuestion));
      case kCommandInstall:
        return ConfirmDialog::Run(GetLocalizedString(kTextInstall), GetLocalizedString(kTextInstallQuestion));
      case kCommandNeverAccept:
        return ConfirmDialog::Run(GetLocalizedString(kTextNeverAccept), GetLocalizedString(kTextNeverAcceptQuestion));
      default: return true;
    }
  }

 private:
  void ShowDetails() {
    if (request_.certificates.empty()) return;
    CertificateDetailsWindow details(request_.certificates.front());
    details.RunModal();
    FindCommand(kCommandCancel)->SetFocus();
  }

  /// Keeps the buttons' sizes and spaces them with equal gaps from the left edge to the right one.
  void Spread(std::initializer_list<Window*> buttons, int y, const Rect& client) {
    int total = 0;
    for (const Window* button : buttons) total += button ? button->PreferredWidth() : 0;
    const int gap = (client.width - total) / static_cast<int>(buttons.size() + 1);
    int x = gap;
    for (Window* button : buttons) {
      if (!button) continue;
      const int button_width = button->PreferredWidth();
      button->SetBounds(Rect{x, y, button_width, platform::theme::ControlHeight()}.Offset(client.x, client.y));
      x += button_width + gap;
    }
  }

  const ZupoDialog& request_;
  platform::Label& message_;
  platform::ListView* list_ = nullptr;
  Window* view_ = nullptr;
  Window* ok_ = nullptr;
  Window* always_ = nullptr;
  Window* install_ = nullptr;
  Window* never_ = nullptr;
};

/// The personal certificates that a server takes, to choose one from.
class ClientCertificateWindow : public DialogBase {
 public:
  explicit ClientCertificateWindow(const ZupoDialog& request)
      : DialogBase(Style::Page, request.title.empty() ? GetLocalizedString(kTextCertificate) : request.title),
        request_(request) {
    if (!request.message.empty()) Add<platform::Label>(request.message);
    if (!request.origin.empty()) Add<platform::Label>(request.origin, platform::Label::Style::Caption);
    list_ = &Add<platform::ListView>();
    std::vector<platform::ListItem> items;
    for (const ZupoCertificateTexts& certificate : request.certificates)
      items.push_back({.text = certificate.short_name.empty() ? certificate.full_name : certificate.short_name,
                       .detail = certificate.issuer});
    list_->SetItems(std::move(items));
    list_->SetFramed(true);
    if (!request.certificates.empty()) list_->Select(0);
    list_->on_activate = [this](size_t) { SendCommand(kCommandOk); };
    AddButton(kCommandView, GetLocalizedString(kTextView));
    AddOkButton();
    AddCancelButton();
  }

  std::optional<size_t> Chosen() const { return list_->Selection(); }

 protected:
  bool OnCommand(int command) override {
    if (command != kCommandView) return true;
    const size_t index = Chosen().value_or(0);
    if (index < request_.certificates.size()) {
      CertificateDetailsWindow details(request_.certificates[index]);
      details.RunModal();
    }
    return false;
  }

 private:
  const ZupoDialog& request_;
  platform::ListView* list_;
};

class PasswordWindow : public DialogBase {
 public:
  explicit PasswordWindow(const ZupoDialog& request)
      : DialogBase(Style::Card, request.title.empty() ? GetLocalizedString(kTextMasterPassword) : request.title) {
    SetIcon(LoadSkinBitmap("Dialog Password"));
    if (!request.message.empty()) Add<platform::Label>(request.message);
    password_ = &AddField<platform::Edit>(GetLocalizedString(kTextPassword));
    password_->SetPassword(true);
    password_->on_return = [this] { SendCommand(kCommandOk); };
    AddOkButton();
    AddCancelButton();
  }

  WideString Password() const { return WideString(password_->Text()); }

 protected:
  void OnActivate(bool active) override {
    DialogBase::OnActivate(active);
    if (active && password_->HasFocus()) platform::WindowManager::Get().ShowInputPanel();
  }

 private:
  platform::Edit* password_;
};

}  // namespace

std::optional<ZupoCredentials> AuthenticationDialog::Run(const ZupoAuthentication& request) {
  AuthenticationWindow dialog(request);
  if (dialog.RunModal() != kCommandOk) return std::nullopt;
  return dialog.Credentials();
}

ZupoAnswer CertificateWarningDialog::Run(const ZupoDialog& request) {
  CertificateWarningWindow dialog(request);
  switch (dialog.RunModal()) {
    case kCommandAccept: return ZupoAnswer::Ok;
    case kCommandAlwaysAccept: return ZupoAnswer::AcceptAndRemember;
    case kCommandNeverAccept: return ZupoAnswer::RejectAndRemember;
    case kCommandInstall: return ZupoAnswer::Install;
    default: return ZupoAnswer::Cancel;
  }
}

std::optional<size_t> ClientCertificateDialog::Run(const ZupoDialog& request) {
  ClientCertificateWindow dialog(request);
  if (dialog.RunModal() != kCommandOk) return std::nullopt;
  return dialog.Chosen();
}

std::optional<WideString> PasswordDialog::Run(const ZupoDialog& request) {
  PasswordWindow dialog(request);
  if (dialog.RunModal() != kCommandOk) return std::nullopt;
  return dialog.Password();
}

}  // namespace torvi
