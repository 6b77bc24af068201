// The handle, its name, marks and request. What has been loaded is in url_loading.cpp.
#include "url/url.h"

#include <algorithm>

#include "foundation/strings/ascii.h"
#include "foundation/strings/string_utilities.h"
#include "network/names/scheme_table.h"
#include "network/names/url_escape.h"
#include "network/upload/upload_element.h"
#include "url/url_api.h"
#include "url/url_manager.h"
#include "url/url_rep.h"

namespace torvi {
namespace {

// Gives an empty name for a null representation, which spares the accessors a test. It is static
// because they return views into it.
const UrlName& NameOf(const UrlRep* rep) {
  static const UrlName kNoName;
  return rep ? rep->Name() : kNoName;
}

}  // namespace

Url::Url(UrlRep* rep) : rep_(rep) {
  if (rep_) rep_->AddRef();
}

Url::Url(const Url& other) : Url(other.rep_) { fragment_ = other.fragment_; }

// Each handle owns one reference. The source is left null, so its destructor does not release the
// reference that moved here.
Url::Url(Url&& other) noexcept : rep_(std::exchange(other.rep_, nullptr)), fragment_(std::move(other.fragment_)) {}

// Taking the argument by value serves copying and moving alike. The old representation is released
// when `other` is destroyed, which makes self-assignment harmless.
Url& Url::operator=(Url other) noexcept {
  std::swap(rep_, other.rep_);
  std::swap(fragment_, other.fragment_);
  return *this;
}

Url::~Url() {
  if (rep_) rep_->Release();
}

Url Url::WithRelative(std::optional<WideView> fragment) const {
  Url url(rep_);
  if (fragment) url.fragment_ = std::make_shared<const WideString>(*fragment);
  return url;
}

UrlId Url::Id() const { return rep_ ? rep_->Id() : 0; }

NarrowString Url::Name(NameForm form) const {
  return form == NameForm::Display ? ToUtf8(UniName(form)) : NameOf(rep_).Compose(form);
}

WideString Url::UniName(NameForm form) const {
  const NarrowString text = NameOf(rep_).Compose(form);
  if (form != NameForm::Display || !GetServerName()) return FromUtf8(text);
  const size_t host_start = UserName().empty() ? text.find("//") + 2 : text.find('@') + 1;
  // Only the text after the host is unescaped for display; what precedes it is copied as it is,
  // and the host gives way to its display name.
  return FromLatin1(text.substr(0, host_start)) + GetServerName()->DisplayName() +
         PercentDecodeForDisplay(std::string_view(text).substr(host_start + HostName().size()));
}

NarrowString Url::NameWithRelative(NameForm form) const {
  return fragment_ ? Name(form) + '#' + ToUtf8(*fragment_) : Name(form);
}

WideString Url::UniNameWithRelative(NameForm form) const {
  return fragment_ ? UniName(form) + u'#' + *fragment_ : UniName(form);
}

SchemeType Url::GetScheme() const {
  const SchemeType type = NameOf(rep_).Type();
  return type == SchemeType::Unknown ? UrlManager::Get().FindDynamicScheme(SchemeName()) : type;
}

std::string_view Url::SchemeName() const { return NameOf(rep_).Scheme(); }
std::string_view Url::UserName() const { return NameOf(rep_).UserName(); }
std::string_view Url::Password() const { return NameOf(rep_).Password(); }
bool Url::HasPassword() const { return NameOf(rep_).HasPassword(); }
ServerName* Url::GetServerName() const { return rep_ ? rep_->Server() : nullptr; }
std::string_view Url::HostName() const { return NameOf(rep_).Host(); }
WideView Url::UniHostName() const { return GetServerName() ? WideView(GetServerName()->UniName()) : WideView(); }
uint16_t Url::ExplicitPort() const { return NameOf(rep_).ExplicitPort(); }
uint16_t Url::Port() const { return ExplicitPort() ? ExplicitPort() : DefaultPort(GetScheme()); }
std::string_view Url::Path() const { return NameOf(rep_).Path(); }
std::string_view Url::Query() const { return NameOf(rep_).Query(); }
std::string_view Url::PathAndQuery() const { return NameOf(rep_).PathAndQuery(); }

bool Url::IsSameOrigin(const Url& other) const {
  // Without a host there is nothing to compare, so only the very same resource matches. Two
  // different "data:" URLs are not of the same origin, nor are two empty URLs.
  if (!GetServerName()) return rep_ && rep_ == other.rep_;
  return GetServerName() == other.GetServerName() && SchemeName() == other.SchemeName() && Port() == other.Port();
}

bool Url::IsInternalPage(std::string_view page) const {
  return GetScheme() == SchemeType::Internal && EqualsIgnoreCase(Path(), page);
}

NarrowString Url::FileNameExtension() const {
  if (!Path().starts_with('/')) return {};
  const std::string_view segment = Path().substr(Path().rfind('/') + 1);
  // Path parameters are cut off first: "/a/Pic.PNG;v=1" gives "png". Without a semicolon the whole
  // segment is used.
  return ToLowerAscii(FileExtension(segment.substr(0, segment.find(';'))).value_or(""));
}

bool Url::HasMark(UrlMark mark) const { return rep_ && rep_->HasMark(mark); }

void Url::SetMark(UrlMark mark, bool on) const {
  // This mark is not a plain flag: setting it goes through UrlApi, and clearing it does nothing.
  if (mark == UrlMark::Unique) return on ? UrlApi::MakeUrlUnique(*this) : void();
  if (rep_) rep_->SetMark(mark, on);
}

uint32_t Url::ContextId() const { return rep_ ? rep_->ContextId() : 0; }

uint32_t Url::ContentContextId() const {
  if (!rep_) return 0;
  // The URL's own context wins; that of its parts counts only when its own is 0.
  return rep_->ContextId() != 0 ? rep_->ContextId() : rep_->PartsContextId();
}

bool Url::IsMessagePage() const { return rep_ && rep_->ContextId() == 0 && rep_->PartsContextId() != 0; }

void Url::MarkAccessed(bool stamp_fragment) const {
  // Names alone go into the visited links, so a request with another method, whose name does not
  // tell the whole of it, leaves no entry.
  if (!rep_ || HasMark(UrlMark::HasPassword) || GetHttpMethod() != HttpMethod::Get) return;
  if (GetScheme() == SchemeType::Data || GetScheme() == SchemeType::Javascript || GetScheme() == SchemeType::Internal)
    return;
  VisitedLinks& links = UrlManager::Get().Visited();
  links.Add(Name());
  // The name with its fragment is a second entry beside the plain one, and IsVisited looks up just
  // one of the two.
  if (stamp_fragment && !RelativeName().empty()) links.Add(NameWithRelative());
}

bool Url::IsVisited() const {
  // For "page#b" only an entry with "#b" counts, so a visit recorded without `stamp_fragment` does
  // not mark it. A bare "#" has an empty relative name and is looked up as the plain page.
  return rep_ && UrlManager::Get().Visited().Contains(RelativeName().empty() ? Name() : NameWithRelative());
}

HttpMethod Url::GetHttpMethod() const { return rep_ ? rep_->Request().method : HttpMethod::Get; }

void Url::SetHttpMethod(HttpMethod method) const {
  // Setting the method it already has must not make the URL unique.
  if (!rep_ || method == GetHttpMethod()) return;
  UrlApi::MakeUrlUnique(*this);
  // The request belongs to the shared representation, so other handles to it see the new method
  // too.
  rep_->EditRequest().method = method;
}

void Url::SetHttpData(NarrowString body) const {
  SetHttpUploadData(std::make_unique<UploadBinaryBuffer>(std::move(body)));
}

void Url::SetHttpUploadData(std::unique_ptr<UploadElement> body) const {
  UrlApi::MakeUrlUnique(*this);
  // On an empty URL the body is not taken over and is destroyed with the parameter.
  if (rep_) rep_->EditRequest().body = std::move(body);
}

void Url::SetRequestContentType(std::string_view content_type) const {
  if (rep_) rep_->EditRequest().content_type = content_type;
}

void Url::AddRequestHeader(std::string_view name, std::string_view value) const {
  UrlApi::MakeUrlUnique(*this);
  if (rep_) rep_->EditRequest().headers.AddValue(name, value);
}

void Url::SetMailData(WideView subject, WideView body) const {
  if (!rep_) return;
  rep_->EditRequest().mail_subject = subject;
  rep_->EditRequest().mail_body = body;
}

// Shares the one body slot of the request with the HTTP setters, so whichever is called last
// replaces the other's element. The text from SetMailData is kept apart from it.
void Url::SetMailUploadData(std::unique_ptr<UploadElement> body) const { SetHttpUploadData(std::move(body)); }
WideView Url::MailSubject() const { return rep_ ? WideView(rep_->Request().mail_subject) : WideView(); }
WideView Url::MailBody() const { return rep_ ? WideView(rep_->Request().mail_body) : WideView(); }

std::string_view Url::CharsetHint() const { return rep_ ? std::string_view(rep_->CharsetHint()) : ""; }

void Url::SetCharsetHint(std::string_view charset) const {
  if (rep_) rep_->SetCharsetHint(charset);
}

void UrlInUse::Set(const Url& url) {
  // The new URL's use is added before the old one's is removed, so setting the same URL again does
  // not let its use count drop to zero in between. `previous` also keeps the old representation
  // referenced until RemoveUse has run.
  Url previous = std::exchange(url_, Url(url));
  if (!url_.IsEmpty()) url_.GetRep()->AddUse();
  if (!previous.IsEmpty()) previous.GetRep()->RemoveUse();
}

// With an empty URL, Set only gives up the use held so far, and a second call does nothing.
void UrlInUse::Unset() { Set(Url()); }

}  // namespace torvi
