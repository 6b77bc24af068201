#include "shell/dialogs/security_dialogs.h"

#include "embedding/api/settings.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit.h"
#include "platform/controls/list_view.h"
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
constexpr uint32_t kTextValidity = 0x79CB339F;
constexpr uint32_t kTextDetails = 0x6A6E30FE;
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

/// What the engine knows of one certificate.
class CertificateDetailsWindow : public DialogBase {
 public:
  explicit CertificateDetailsWindow(const ZupoCertificateTexts& certificate)
      : DialogBase(Style::Page,
                   certificate.short_name.empty() ? GetLocalizedString(kTextCertificate) : certificate.short_name) {
    AddRow(kTextIssuedTo, certificate.full_name);
    AddRow(kTextIssuer, certificate.issuer);
    AddRow(kTextValidity, certificate.valid_from.empty() && certificate.valid_to.empty()
                              ? WideString()
                              : Concat(certificate.valid_from, u" \u2013 ", certificate.valid_to));
    AddRow(kTextDetails, certificate.details);
    // What may be done with the certificate is shown here; the certificate manager is where it is changed.
    Add<platform::CheckBox>(GetLocalizedString(kTextAllowConnections));
    Add<platform::CheckBox>(GetLocalizedString(kTextWarnBeforeUse));
    AddSoftKeys({kCommandOk});
  }

 private:
  void AddRow(uint32_t heading, WideView text) {
    if (text.empty()) return;
    Add<platform::Label>(GetLocalizedString(heading), platform::Label::Style::Caption);
    Add<platform::Label>(text);
  }
};

class CertificateWarningWindow : public DialogBase {
 public:
  explicit CertificateWarningWindow(const ZupoDialog& request)
      : DialogBase(Style::Page, request.title.empty() ? GetLocalizedString(kTextSecurityWarning) : request.title),
        request_(request) {
    // The engine's message is often just its comments, one a line: each is then said once, as a bullet.
    WideString comments_text;
    for (const WideString& comment : request.comments) comments_text += (comments_text.empty() ? u"" : u"\n") + comment;
    const bool message_is_comments = !request.comments.empty() && request.message == comments_text;
    if (!message_is_comments) Add<platform::Label>(request.message).SetIcon(LoadSkinBitmap("Dialog Warning"));
    for (const WideString& comment : request.comments) {
      auto& bullet = Add<platform::Label>(Concat(u"\u2022 ", comment));
      if (message_is_comments && &comment == &request.comments.front())
        bullet.SetIcon(LoadSkinBitmap("Dialog Warning"));
    }
    if (!request.certificates.empty()) {
      auto& list = Add<platform::ListView>();
      std::vector<platform::ListItem> items;
      for (const ZupoCertificateTexts& certificate : request.certificates)
        items.push_back({.text = certificate.short_name.empty() ? certificate.full_name : certificate.short_name,
                         .detail = certificate.issuer,
                         .mark = platform::ListItem::Mark::Collapsed});
      list.SetItems(std::move(items));
      list.SetFramed(true);
      list.SetActivatesOnTap(true);
      list.on_activate = [this](size_t row) { ShowDetails(row); };
      list_ = &list;
      AddButton(kCommandView, GetLocalizedString(kTextView));
    }
    if (request.has_ok) AddButton(kCommandAccept, GetLocalizedString(kTextAccept), platform::Button::Style::Critical);
    if (request.has_ok && request.may_remember) AddButton(kCommandAlwaysAccept, GetLocalizedString(kTextAlwaysAccept));
    if (request.may_install) AddButton(kCommandInstall, GetLocalizedString(kTextInstall));
    if (request.may_remember) AddButton(kCommandNeverAccept, GetLocalizedString(kTextNeverAccept));
    AddCancelButton();
  }

 protected:
  bool OnCommand(int command) override {
    switch (command) {
      case kCommandView: ShowDetails(list_ && list_->Selection() ? *list_->Selection() : 0); return false;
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
  void ShowDetails(size_t index) {
    if (index >= request_.certificates.size()) return;
    CertificateDetailsWindow details(request_.certificates[index]);
    details.RunModal();
  }

  const ZupoDialog& request_;
  platform::ListView* list_ = nullptr;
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
