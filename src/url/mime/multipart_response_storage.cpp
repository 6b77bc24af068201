#include "url/mime/multipart_response_storage.h"

#include <algorithm>

#include "foundation/strings/ascii.h"
#include "network/headers/parameter_list.h"
#include "network/http/http_response_reader.h"
#include "network/names/scheme_table.h"
#include "network/url_errors.h"
#include "url/cookies/cookie_manager.h"
#include "url/mime/text_lines.h"
#include "url/storage/url_data_storage.h"
#include "url/url_api.h"
#include "url/url_manager.h"
#include "url/url_messages.h"
#include "url/url_rep.h"

namespace torvi {
namespace {

/// A line longer than this is data even without its end: no boundary line is that long.
constexpr size_t kLongLine = 1000;
/// Longer header blocks are taken as they are.
constexpr size_t kMaxHeaderBlock = 64 * 1024;
/// A server may push parts faster than they are read: beyond this many waiting, the oldest is passed over.
constexpr size_t kMostUnreadParts = 8;
/// Of a Content-Id, what names the part.
constexpr size_t kLongestContentId = 1000;

}  // namespace

MultipartResponseStorage::MultipartResponseStorage(UrlDataStorage& url_storage, std::string_view content_type,
                                                   std::string_view boundary)
    : url_storage_(url_storage),
      // Only a server's own response speaks for the server's URLs.
      mixed_(IsHttpScheme(url_storage.GetUrl().GetScheme()) &&
             TrimAsciiSpace(content_type.substr(0, content_type.find(';'))) == "multipart/mixed"),
      boundary_(boundary) {
  if (!mixed_) return;
  if ((mixed_server_ = url_storage.GetUrl().GetServerName()))
    mixed_server_->BeginMixedResponse(url_storage.GetUrl().Id());
  // The names that parts give themselves by Content-Id are this response's own: no other page finds them.
  UrlManager& urls = UrlManager::Get();
  content_id_context_ = urls.NewContextId(true);
  urls.BeginFillingContext(content_id_context_);
  url_storage.GetUrl().GetRep()->SetContentIdContextId(content_id_context_);
}

MultipartResponseStorage::~MultipartResponseStorage() {
  IgnoreStatus(TrapFrame::Run([this] {
    AbandonNamedPart();
    EndMixedResponse();
  }));
}

Status MultipartResponseStorage::StoreData(ByteView data) {
  RETURN_IF_ERROR(TrapFrame::Run([&] { pending_ += AsText(data); }));
  return Parse(false);
}

Status MultipartResponseStorage::SetFinished() {
  if (IsFinished()) return STATUS_OK;
  // The load ends this way too when the response was cut off or stopped, or could not be stored.
  const LoadStatus ending = url_storage_.GetStatus();
  const bool complete = ending != LoadStatus::Failed && ending != LoadStatus::Aborted;
  const auto abandon = [this] { IgnoreStatus(TrapFrame::Run([this] { AbandonNamedPart(); })); };
  // What was being written when the load broke off is incomplete, and nothing that follows fills a URL.
  if (!complete) {
    abandon();
    broken_ = true;
  }
  Status status = Parse(true);
  if (!complete) abandon();
  if (sink_ != Sink::None && IsOk(status)) status = TrapFrame::Run([this] { RaiseIfError(FinishPart()); });
  if (IsError(status)) abandon();
  IgnoreStatus(TrapFrame::Run([this] { EndMixedResponse(); }));
  const Status finished = CacheStorage::SetFinished();
  return IsError(status) ? status : finished;
}

Status MultipartResponseStorage::Parse(bool final) {
  std::string_view rest = pending_;
  Status status = STATUS_OK;
  while (!rest.empty() && IsOk(status)) {
    size_t length = LengthThroughLineFeed(rest);
    if (length == rest.npos) {
      const size_t wait_limit = scan_ == Scan::Body && !rest.starts_with("--") ? kLongLine : kMaxHeaderBlock;
      if (!final && rest.size() < wait_limit) break;
      length = rest.size();
    }
    // A line is taken once, even when handling it failed.
    const std::string_view line = rest.substr(0, length);
    status = TrapFrame::Run([&] { RaiseIfError(HandleLine(line)); });
    rest.remove_prefix(length);
  }
  pending_.erase(0, pending_.size() - rest.size());
  if (IsError(status)) {
    // The part that lost bytes is no copy of its URL's data, and nothing after the gap may fill one.
    broken_ = true;
    IgnoreStatus(TrapFrame::Run([this] { AbandonNamedPart(); }));
  }
  return status;
}

MultipartResponseStorage::LineKind MultipartResponseStorage::KindOf(std::string_view text) {
  if (!text.starts_with("--")) return LineKind::Other;
  if (boundary_.empty() && scan_ == Scan::Preamble) boundary_ = text.substr(2);
  // Some servers name the boundary together with the dashes that begin its lines.
  if (scan_ == Scan::Preamble && boundary_.starts_with("--") && text == boundary_) boundary_.erase(0, 2);
  if (boundary_.empty() || text.substr(2, boundary_.size()) != boundary_) return LineKind::Other;
  const std::string_view rest = text.substr(2 + boundary_.size());
  return rest.empty() ? LineKind::Boundary : rest == "--" ? LineKind::Final : LineKind::Other;
}

Status MultipartResponseStorage::HandleLine(std::string_view line) {
  const std::string_view text = WithoutLineFeed(line);
  if (const LineKind kind = KindOf(text); kind != LineKind::Other) {
    held_line_end_.clear();
    if (scan_ == Scan::Headers) RETURN_IF_ERROR(TrapFrame::Run([this] { StartPart(); }));
    scan_ = kind == LineKind::Final ? Scan::Epilogue : Scan::Headers;
    if (sink_ != Sink::None) RETURN_IF_ERROR(FinishPart());
    if (kind == LineKind::Final) RETURN_IF_ERROR(TrapFrame::Run([this] { EndMixedResponse(); }));
    header_block_.clear();
    return STATUS_OK;
  }
  switch (scan_) {
    case Scan::Preamble:
    case Scan::Epilogue: return STATUS_OK;
    case Scan::Headers:
      header_block_ += line;
      if (text.empty() || header_block_.size() > kMaxHeaderBlock) return TrapFrame::Run([this] { StartPart(); });
      return STATUS_OK;
    case Scan::Body: {
      NarrowString bytes = std::exchange(held_line_end_, NarrowString(line.substr(text.size())));
      bytes += text;
      return DeliverBody(bytes);
    }
  }
  return STATUS_OK;
}

void MultipartResponseStorage::StartPart() {
  const ParameterList headers = ParameterList::ParseHeaderBlock(header_block_);
  header_block_.clear();
  scan_ = Scan::Body;
  const std::string_view encoding = TrimAsciiSpace(headers.GetValue("Content-Transfer-Encoding"));
  // A response's parts are decoded for these two alone; a part in any other encoding is delivered as it came.
  const std::optional<TransferEncoding> transfer = TransferEncodingFromName(encoding);
  const bool decoded = transfer == TransferEncoding::QuotedPrintable || transfer == TransferEncoding::Base64;
  transfer_ = TransferDecoder(decoded ? *transfer : TransferEncoding::Binary);
  content_decoder_ = ContentDecoder::Create(TrimAsciiSpace(headers.GetValue("Content-Encoding")));

  const Url url = url_storage_.GetUrl();
  if (IsHttpScheme(url.GetScheme()))
    UrlManager::Get().Cookies().HandleSetCookieHeaders(url, headers, {.third_party = url_storage_.IsThirdPartyLoad()});
  const Url named = mixed_ ? NamedUrlOf(headers) : Url();
  Url content_id = mixed_ ? ContentIdUrlOf(headers) : Url();
  if (named.IsEmpty() && content_id.IsEmpty()) return StartListedPart(headers);
  sink_ = Sink::None;
  if (broken_) return;
  // What is there already, or on its way from elsewhere, stays.
  const auto may_fill = [](const Url& url) {
    const LoadStatus status = url.GetLoadStatus();
    const UrlDataStorage* storage = url.GetRep()->Storage();
    return (storage && storage->IsWaitingForParts()) || (status != LoadStatus::Loaded && status != LoadStatus::Loading);
  };
  const Url& part_url = named.IsEmpty() ? content_id : named;
  if (may_fill(part_url)) StartNamedPart(part_url, headers);
  // The part's other name leads to the address that it fills, or that keeps what it had.
  if (!named.IsEmpty() && !content_id.IsEmpty() && may_fill(content_id))
    content_id.GetRep()->EnsureDataStorage().RedirectToPart(named);
}

Url MultipartResponseStorage::ContentIdUrlOf(const ParameterList& headers) const {
  std::string_view id = TrimAsciiSpace(headers.GetValue("Content-Id"));
  if (id.starts_with('<')) id.remove_prefix(1);
  id = id.substr(0, std::min(id.find_first_of("> \r\n"), kLongestContentId));
  if (id.empty()) return {};
  std::optional<UrlName> name = UrlName::Resolve("cid:" + NarrowString(id), nullptr);
  return name ? UrlManager::Get().LocateInContext(std::move(*name), content_id_context_) : Url();
}

Url MultipartResponseStorage::NamedUrlOf(const ParameterList& headers) const {
  std::string_view location = TrimAsciiSpace(headers.GetValue("Content-Location"));
  location = location.substr(0, location.find('#'));
  if (location.empty()) return {};
  const Url response_url = url_storage_.GetUrl();
  const Url named = UrlApi::GetRelativeUrlNarrow(response_url, location);
  // One of another origin may not fill that origin's URLs.
  if (named.IsEmpty() || !named.IsSameOrigin(response_url)) return {};
  // A part under the response's own name goes to a new address of that name, so that the response's readers do not
  // take it for one of the response's own parts, nor does it replace the response's data.
  return named == response_url ? UrlApi::GetRelativeUrlNarrow(response_url, location, true) : named;
}

void MultipartResponseStorage::StartNamedPart(const Url& url, const ParameterList& headers) {
  const UrlResponse& outer = url_storage_.Response();
  const std::string_view type = TrimAsciiSpace(headers.GetValue("Content-Type"));
  UrlResponse response{
      .security = outer.security, .status = kHttpOk, .reason = "OK", .request_time = outer.request_time};
  // What the response says of its freshness holds for its parts; what describes its body does not.
  for (const ParameterElement& header : outer.headers)
    if (!StartsWithIgnoreCase(header.name, "Content-")) response.headers.Add(header.name, header.value);
  // The part's data are stored decoded, so its Content-Encoding no longer describes them.
  const bool decoded = content_decoder_ != nullptr;
  for (const ParameterElement& header : headers)
    if (!StartsWithIgnoreCase(header.name, "Set-Cookie") &&
        !(decoded && EqualsIgnoreCase(header.name, "Content-Encoding")))
      response.headers.Add(header.name, header.value);
  response.was_decoded = decoded;
  response.SetMimeType(type.empty() ? std::string_view("text/plain") : type);
  // A message inside a part is shown in place, never unpacked into yet more URLs.
  if (response.content_type == ContentType::Mime || response.content_type == ContentType::Multipart)
    return StartListedPart(headers);

  UrlDataStorage& storage = url.GetRep()->EnsureDataStorage();
  // Taken before the load begins, so that it is ended however the rest goes.
  named_url_ = url;
  sink_ = Sink::NamedUrl;
  storage.BeginLoadFromPart();
  storage.BeginResponse(std::move(response));
  // A page among the parts uses the others by their Content-Id.
  url.GetRep()->SetContentIdContextId(content_id_context_);
  if (storage.GetStatus() != LoadStatus::Loading) sink_ = Sink::None;
}

void MultipartResponseStorage::StartListedPart(const ParameterList& headers) {
  const std::string_view type = TrimAsciiSpace(headers.GetValue("Content-Type"));
  current_type_ = type.empty() ? std::string_view("text/plain") : type;
  current_ = std::make_shared<CacheStorage>();
  sink_ = Sink::Part;
  if (unread_.size() == kMostUnreadParts) unread_.pop_front();
  unread_.push_back({current_, current_type_});
  // The part that readers have takes its leave; this one follows it.
  if (part_count_++ > 0) url_storage_.NotifyHandlers(MSG_URL_NEXT_PART, 1);
  ShowTypeOfNextPart();
  url_storage_.NotifyHandlers(MSG_HEADER_LOADED);
}

std::shared_ptr<CacheStorage> MultipartResponseStorage::TakePartForReader() {
  if (unread_.empty()) return current_;
  std::shared_ptr<CacheStorage> part = std::move(unread_.front().data);
  unread_.pop_front();
  ShowTypeOfNextPart();
  return part;
}

void MultipartResponseStorage::ShowTypeOfNextPart() {
  url_storage_.Response().SetMimeType(unread_.empty() ? current_type_ : unread_.front().type);
}

Status MultipartResponseStorage::DeliverBody(std::string_view bytes) {
  if (sink_ == Sink::None) return STATUS_OK;
  NarrowString decoded;
  transfer_.Decode(bytes, false, decoded);
  if (!DecodeContent(decoded, false)) return STATUS_ERROR;
  if (sink_ == Sink::Part) return current_->StoreData(AsBytes(decoded));
  return TrapFrame::Run([&] {
    UrlDataStorage& storage = named_url_.GetRep()->EnsureDataStorage();
    storage.ReceiveData(AsBytes(decoded));
    if (storage.GetStatus() != LoadStatus::Loading) sink_ = Sink::None;
  });
}

bool MultipartResponseStorage::DecodeContent(NarrowString& bytes, bool ended) {
  if (!content_decoder_) return true;
  NarrowString content;
  const bool decodes = content_decoder_->Decode(AsBytes(bytes), [&content](ByteView piece) {
    content += AsText(piece);
    return true;
  });
  bytes = std::move(content);
  return decodes && (!ended || content_decoder_->IsComplete());
}

Status MultipartResponseStorage::FinishPart() {
  NarrowString decoded;
  transfer_.Decode({}, true, decoded);
  if (sink_ != Sink::None && !DecodeContent(decoded, true)) return STATUS_ERROR;
  const Sink sink = std::exchange(sink_, Sink::None);
  if (sink == Sink::NamedUrl) {
    const Url url = std::exchange(named_url_, {});
    UrlDataStorage& storage = url.GetRep()->EnsureDataStorage();
    const Status status = TrapFrame::Run([&] {
      if (!decoded.empty()) storage.ReceiveData(AsBytes(decoded));
      if (storage.GetStatus() == LoadStatus::Loading) storage.FinishLoading();
    });
    // Whatever went wrong, the URL's load ends, and not as a complete one.
    if (IsError(status) && storage.GetStatus() == LoadStatus::Loading)
      IgnoreStatus(TrapFrame::Run([&] { storage.FailLoading(UrlError::Internal); }));
    return status;
  }
  RETURN_IF_ERROR(current_->StoreData(AsBytes(decoded)));
  RETURN_IF_ERROR(current_->SetFinished());
  url_storage_.NotifyHandlers(MSG_URL_DATA_LOADED);
  return STATUS_OK;
}

void MultipartResponseStorage::EndMixedResponse() {
  if (const Ref<ServerName> server = std::exchange(mixed_server_, nullptr))
    server->EndMixedResponse(url_storage_.GetUrl().Id());
  if (UrlManager* urls = content_id_context_ ? UrlManager::TryGet() : nullptr)
    urls->EndFillingContext(content_id_context_);
}

void MultipartResponseStorage::AbandonNamedPart() {
  if (sink_ != Sink::NamedUrl) return;
  sink_ = Sink::None;
  const Url url = std::exchange(named_url_, {});
  if (UrlDataStorage* storage = url.IsEmpty() ? nullptr : url.GetRep()->Storage();
      storage && storage->GetStatus() == LoadStatus::Loading)
    storage->FailLoading(UrlError::IncompleteBody);
}

}  // namespace torvi
