#include "url/loaders/ftp_loader.h"

#include "foundation/core/status_condition.h"
#include "foundation/numbers/integer_text.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/format.h"
#include "foundation/time/calendar.h"
#include "foundation/time/clock.h"
#include "network/auth/credential_store.h"
#include "network/names/url_escape.h"
#include "network/server_name.h"
#include "prefs/language/language_manager.h"
#include "url/loaders/ftp_listing.h"
#include "url/pages/folder_listing_page.h"
#include "url/url_string_ids.h"

namespace torvi {
namespace {

/// A listing is held whole until it is written as a page.
constexpr size_t kMaxListingSize = 16 << 20;

/// RFC 1738 §3.2.2: ";type=a", ";type=i" or ";type=d" at the end of the path.
FtpTransferType TypeOf(std::string_view& path) {
  constexpr std::string_view kTypeParameter = ";type=";
  const size_t at = path.rfind(kTypeParameter);
  if (at == path.npos || at + kTypeParameter.size() + 1 != path.size()) return FtpTransferType::Unspecified;
  const char code = static_cast<char>(ToLowerAscii(path.back()));
  const FtpTransferType type = code == 'a'   ? FtpTransferType::Ascii
                               : code == 'i' ? FtpTransferType::Image
                               : code == 'd' ? FtpTransferType::Listing
                                             : FtpTransferType::Unspecified;
  if (type != FtpTransferType::Unspecified) path = path.substr(0, at);
  return type;
}

/// The "YYYYMMDDHHMMSS" of MDTM (RFC 3659 §3), in UTC.
int64_t SecondsOfModificationTime(std::string_view text) {
  if (text.size() < kFtpModificationTimeDigits) return 0;
  const auto number = [&](size_t at, size_t length) { return Atoi(text.substr(at, length)); };
  return SecondsFromGmTime({.second = number(12, 2),
                            .minute = number(10, 2),
                            .hour = number(8, 2),
                            .day = number(6, 2),
                            .month = number(4, 2) - 1,
                            .year = number(0, 4)});
}

NarrowString ModificationTimeOf(int64_t seconds) {
  if (seconds <= 0) return {};
  const CalendarTime time = GmTime(seconds);
  return Format("%04d%02d%02d%02d%02d%02d", time.year, time.month + 1, time.day, time.hour, time.minute, time.second);
}

AuthService ServiceOf(const Url& url) { return {SchemeType::Ftp, url.Port()}; }

}  // namespace

FtpLoader::FtpLoader(UrlDataStorage& storage) : UrlLoader(storage) {}

void FtpLoader::Load() {
  if (!url_.GetServerName()) return storage_->FailLoading(UrlError::IllegalAddress);
  std::string_view path = url_.Path();
  if (path.starts_with('/')) path.remove_prefix(1);
  type_ = TypeOf(path);
  listed_path_ = path;
  path_ = PercentDecode(path);
  CredentialStore& store = url_.GetServerName()->Credentials();
  if (!url_.UserName().empty()) {
    login_ = {PercentDecode(url_.UserName()),
              url_.HasPassword() ? std::optional(PercentDecode(url_.Password())) : std::nullopt};
  } else if ((credentials_ = store.FindByPath(ServiceOf(url_), path_))) {
    Authorization secret = credentials_->GetAuthorization(HttpMethod::Get, {}, nullptr);
    login_ = {credentials_->UserName(), secret.text};
    Wipe(secret.text);
    url_.SetMark(UrlMark::SentCredentials);
  }
  Start();
}

void FtpLoader::Start() {
  auto request = MakeComm<FtpRequest>(static_cast<FtpRequestListener&>(*this));
  // A line break in the path or the login would let the address send commands of its own.
  if (IsError(request->SetTarget(*url_.GetServerName(), url_.Port(), path_, login_, type_)))
    return storage_->FailLoading(UrlError::IllegalAddress);
  if (const uint64_t position = storage_->ResumePosition(); position > 0)
    request->SetResume(position, ModificationTimeOf(storage_->Response().last_modified));
  is_listing_ = false;
  listing_.clear();
  request_ = request.get();
  AttachLower(std::move(request));
  request_->Load();
}

void FtpLoader::Stop() {
  if (storage_) IgnoreStatus(TrapFrame::Run([this] { UrlHandOffList::Get().Remove(url_.Id()); }));
  UrlLoader::Stop();
}

void FtpLoader::OnTransferStarted(bool is_listing) {
  is_listing_ = is_listing;
  if (is_listing) return;
  const std::optional<uint64_t> size = request_->FileSize();
  if (request_->WasResumed()) return storage_->BeginResumedResponse(size ? size : storage_->Response().content_length);
  storage_->BeginResponse(
      {.content_length = size, .last_modified = SecondsOfModificationTime(request_->ModificationTime())});
}

void FtpLoader::OnTransferData(ByteView data) {
  if (!is_listing_) return storage_->ReceiveData(data);
  if (listing_.size() + data.size() > kMaxListingSize) return storage_->FailLoading(UrlError::Internal);
  listing_.append(AsText(data));
}

void FtpLoader::OnTransferFinished() {
  if (is_listing_) {
    std::vector<ListedFile> files = ParseFtpListing(listing_, ListingPrefix(), CurrentTimeSeconds());
    NarrowString message = request_->TakeServerMessage();
    if (message.ends_with('\n')) message.pop_back();
    return RaiseIfError(FolderListingPage(url_, std::move(files), FromUtf8OrLatin1(message)).Generate());
  }
  // In ASCII the line ends change on the way, so the server's size does not count.
  const std::optional<uint64_t> expected = storage_->Response().content_length;
  const auto data = storage_->Data();
  if (type_ != FtpTransferType::Ascii && expected && data && data->Size() < *expected)
    return storage_->FailLoading(UrlError::IncompleteBody);
  storage_->FinishLoading();
}

NarrowString FtpLoader::ListingPrefix() const {
  const std::string_view path = listed_path_;
  if (path.empty() || path.ends_with('/')) return {};
  return NarrowString(path.substr(path.rfind('/') + 1)) + "/";
}

void FtpLoader::OnRequestFailed(UrlError error) {
  if (request_ && request_->WasLoginRefused()) {
    if (credentials_) url_.GetServerName()->Credentials().Remove(*credentials_);
    if (AskForCredentials(error)) return;
  }
  storage_->FailLoading(error);
}

bool FtpLoader::AskForCredentials(UrlError refusal) {
  const bool may_ask = UrlHandOffList::Get().HasListener() && !url_.HasMark(UrlMark::NoAuthentication) &&
                       !url_.HasMark(UrlMark::PageIcon);
  if (!may_ask) return false;
  const bool tried_login = !login_.user_name.empty();
  DialogRequest request{
      .kind = tried_login ? DialogRequest::Kind::ServerRetry : DialogRequest::Kind::Server,
      .url = url_,
      .host_name = url_.GetServerName()->DisplayName(),
      .port = url_.Port(),
      .user_name = FromUtf8OrLatin1(login_.user_name),
      .realm = {},
      .message = GetLanguageString(tried_login ? kStringCredentialsRefused : kStringServerWantsCredentials),
      .handler = RequestingHandler()};
  request_ = nullptr;
  AttachLower(nullptr);
  SetProgressInformation(ProgressKind::WaitingForCredentials);
  UrlHandOffList::Get().Add(std::move(request), [this, refusal](const UrlHandOffList::Credentials* given, bool) {
    if (!given) return storage_->FailLoading(refusal);
    ApplyCredentials(*given);
  });
  return true;
}

void FtpLoader::ApplyCredentials(const UrlHandOffList::Credentials& given) {
  if (BreaksFtpCommandLine(given.user_name) || BreaksFtpCommandLine(given.password))
    return storage_->FailLoading(UrlError::IllegalAddress);
  const Status status = TrapFrame::Run([&] {
    login_ = {given.user_name, given.password};
    credentials_ = AuthCredentials::CreatePlain(given.user_name, given.password);
    CredentialStore& store = url_.GetServerName()->Credentials();
    // One login serves the whole server.
    store.Add(ServiceOf(url_), credentials_);
    store.AddPath(*credentials_, "");
    url_.SetMark(UrlMark::SentCredentials);
    Start();
  });
  RecordStatusCondition(status);
  if (IsError(status) && storage_) storage_->FailLoading(UrlError::Internal);
}

}  // namespace torvi
