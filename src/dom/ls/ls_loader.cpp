/*
 * Drives one URL load by messages and passes its headers, text and end to the client. Start
 * registers the callbacks and begins the load; each message then reaches HandleCallback, which
 * follows a move, ends the load or lets Feed drain the text that has arrived. The running_ flag
 * ties it together: Stop clears it, and it is checked again after client calls that may have
 * stopped the loader.
 */
#include "dom/ls/ls_loader.h"

#include <utility>

#include "browsing/frames_document.h"
#include "dom/dom_environment.h"
#include "foundation/core/status_condition.h"
#include "foundation/messages/message_handler.h"
#include "url/url_data_descriptor.h"
#include "url/url_messages.h"
#include "url/url_origin.h"

namespace torvi {

namespace {

/// The user hears of memory that ran out; the page only of the failed load.
LoadEnd EndOf(Status failure) {
  RecordStatusCondition(failure);
  return RanOutOfMemory(failure) ? LoadEnd::OutOfMemory : LoadEnd::Failed;
}

Tab* TabOf(const DomEnvironment& environment) {
  const FramesDocument* document = environment.GetFramesDocument();
  return document ? document->GetTab() : nullptr;
}

}  // namespace

LSLoader::LSLoader(LSLoaderClient& client, DomEnvironment& environment)
    : client_(client), environment_(environment), handler_(std::make_unique<MessageHandler>(TabOf(environment))) {}

LSLoader::~LSLoader() { Stop(); }

Status LSLoader::Start(const Url& url, const Url& referrer) {
  if (url.IsEmpty()) return STATUS_ERROR;
  url_ = url;
  // Text that names no charset of its own is read as UTF-8.
  url_.SetCharsetHint("utf-8");
  // Callbacks, running_ and the listing come before Load, so that messages sent during that call
  // are not lost; a refusal undoes them through Stop.
  ListenTo(url_.Id());
  running_ = true;
  environment_.AddLsLoader(*this);
  const bool stored = client_.MayUseStoredData() && url_.GetScheme() != SchemeType::File;
  const LoadOptions options{.policy = stored ? ReloadPolicy::CheckExpiry : ReloadPolicy::LoadAnew,
                            .same_origin_redirects_only = true};
  if (!url_.Load(handler_.get(), referrer, options)) {
    Stop();
    return STATUS_ERROR;
  }
  return STATUS_OK;
}

void LSLoader::Stop() {
  if (!running_) return;
  // Cleared first, which makes a second Stop, such as the destructor's after End, do nothing. The
  // callbacks go before StopLoading so that its messages are not heard.
  running_ = false;
  environment_.RemoveLsLoader(*this);
  handler_->UnsetCallBacks(this);
  descriptor_.reset();
  if (url_.IsLoading()) url_.StopLoading(handler_.get());
}

void LSLoader::ListenTo(UrlId id) {
  handler_->SetCallBackList(
      this, id, {MSG_HEADER_LOADED, MSG_URL_DATA_REUSED, MSG_URL_DATA_LOADED, MSG_URL_LOADING_FAILED, MSG_URL_MOVED});
}

void LSLoader::HandleCallback(MessageId message, MessageParam, MessageParam par2) {
  if (!running_) return;
  // A load that this one joined may have followed a redirect that this one would not have.
  if (const Url end = EndWithinOrigin(url_); end != url_.Final()) return EndAtRedirect(end);
  // Callbacks are registered by URL id, so the new id needs its own.
  if (message == MSG_URL_MOVED) return ListenTo(static_cast<UrlId>(par2));
  if (message == MSG_URL_LOADING_FAILED) return End(LoadEnd::Failed);
  Feed();
}

void LSLoader::Feed() {
  const Url final_url = url_.Final();
  if (!headers_told_) {
    headers_told_ = true;
    client_.OnResponseHeaders(final_url);
    if (!running_) return;
    if (client_.EndsAtHeaders()) return End(LoadEnd::Completed);
  }
  // Without a descriptor the loop is skipped, and a later message tries again.
  if (!descriptor_) descriptor_ = url_.GetDescriptor({});
  bool more = final_url.IsLoading();
  while (descriptor_) {
    const Status status = TrapFrame::Run([&] { descriptor_->RetrieveData(more); });
    if (IsError(status)) return End(EndOf(status));
    const WideView text = descriptor_->Text();
    if (text.empty()) break;
    // A response larger than the memory that the page has left fails, and the page goes on without it.
    const Status delivered = TrapFrame::Run([&] { client_.OnResponseText(final_url, text); });
    // This must precede any further use of descriptor_, which Stop has released if the client
    // stopped the load.
    if (!running_) return;
    if (IsError(delivered)) return End(EndOf(delivered));
    descriptor_->ConsumeText(text.size());
    if (!descriptor_->HasStoredData()) break;
  }
  if (final_url.IsLoading() || more) return;
  End(final_url.GetLoadStatus() == LoadStatus::Failed ? LoadEnd::Failed : LoadEnd::Completed);
}

void LSLoader::EndAtRedirect(const Url& redirect) {
  if (!std::exchange(headers_told_, true)) {
    client_.OnResponseHeaders(redirect);
    if (!running_) return;
  }
  Stop();
  client_.OnLoadEnded(redirect, LoadEnd::Completed);
}

void LSLoader::End(LoadEnd end) {
  // A local copy, because the client may delete the loader in OnLoadEnded; no member may be
  // touched after that call.
  const Url final_url = url_.Final();
  Stop();
  client_.OnLoadEnded(final_url, end);
}

}  // namespace torvi
